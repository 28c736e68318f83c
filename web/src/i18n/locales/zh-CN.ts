export default {
  nav: { history: '历史', devices: '设备', settings: '设置' },
  windowControls: { minimize: '最小化', maximize: '最大化', restore: '还原', close: '关闭' },
  common: {
    notifications: '通知',
    dismissNotification: '关闭通知',
    unknownSize: '未知大小',
    zeroBytes: '0 字节',
    close: '关闭',
  },
  clipboard: {
    time: {
      justNow: '刚刚',
      minutesAgo: '{{minutes}} 分钟前',
      hoursAgo: '{{hours}} 小时前',
      daysAgo: '{{days}} 天前',
    },
  },
  settings: {
    title: '设置',
    sections: {
      general: {
        sound: {
          title: '声音',
          label: '交互音效反馈',
          description: '在状态变化、菜单选择和操作成功时播放轻提示音',
        },
      },
    },
  },
  setup: { title: '设置 Morvessa' },
  upgradeProgress: {
    preparing: '正在启动应用',
    startupFailed: '应用无法启动',
    startupReady: '应用已就绪',
    startupCategory: '启动中',
    startingDescription: '正在连接后台服务，就绪后应用将自动打开。',
    membershipRecovering: '正在恢复你的空间',
    membershipRecoveringDescription: '正在恢复成员数据。请保持至少一台已配对设备在线。',
    category: '本地数据升级',
    title: '正在升级你的数据',
    description: '历史记录较多时可能需要几分钟，就绪后应用将自动打开。',
    retry: '重试升级',
    export: '导出诊断信息',
  },
  startupFailure: {
    unavailable: '启动中断',
    title: '暂时无法启动',
    description: '无法连接后台服务，应用暂时不可用。',
    retry: '重试',
    details: '错误详情',
  },
};
