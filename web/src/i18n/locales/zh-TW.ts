export default {
  nav: { history: '歷史', devices: '裝置', settings: '設定' },
  windowControls: { minimize: '最小化', maximize: '最大化', restore: '還原', close: '關閉' },
  common: {
    notifications: '通知',
    dismissNotification: '關閉通知',
    unknownSize: '未知大小',
    zeroBytes: '0 位元組',
    close: '關閉',
  },
  clipboard: {
    time: {
      justNow: '剛剛',
      minutesAgo: '{{minutes}} 分鐘前',
      hoursAgo: '{{hours}} 小時前',
      daysAgo: '{{days}} 天前',
    },
  },
  settings: {
    title: '設定',
    sections: {
      general: {
        sound: {
          title: '聲音',
          label: '互動音效回饋',
          description: '在狀態變化、選單選擇和操作成功時播放輕提示音',
        },
      },
    },
  },
  setup: { title: '設定 Morvessa' },
  startupFailure: {
    unavailable: '啟動中斷',
    title: '暫時無法啟動',
    description: '無法連線背景服務，應用程式暫時無法使用。',
    retry: '重試',
    details: '錯誤詳情',
  },
};
