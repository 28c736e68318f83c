export default {
  nav: { history: '履歴', devices: 'デバイス', settings: '設定' },
  windowControls: { minimize: '最小化', maximize: '最大化', restore: '元に戻す', close: '閉じる' },
  common: {
    notifications: '通知',
    dismissNotification: '通知を閉じる',
    unknownSize: 'サイズ不明',
    zeroBytes: '0 バイト',
    close: '閉じる',
  },
  clipboard: {
    time: {
      justNow: 'たった今',
      minutesAgo: '{{minutes}}分前',
      hoursAgo: '{{hours}}時間前',
      daysAgo: '{{days}}日前',
    },
  },
  settings: {
    title: '設定',
    sections: {
      general: {
        sound: {
          title: 'サウンド',
          label: '操作音フィードバック',
          description: '状態の変化、メニューの選択、操作の成功時に軽い効果音を鳴らします',
        },
      },
    },
  },
  setup: { title: 'Morvessa のセットアップ' },
  upgradeProgress: {
    preparing: 'アプリを起動しています',
    startupFailed: 'アプリを起動できませんでした',
    startupReady: 'アプリの準備ができました',
    startupCategory: '起動中',
    startingDescription: 'バックグラウンドサービスに接続しています。準備ができるとアプリが開きます。',
    membershipRecovering: 'スペースを復元しています',
    membershipRecoveringDescription:
      'メンバーデータを復元しています。ペアリング済みのデバイスを1台以上オンラインにしてください。',
    category: 'ローカルデータのアップグレード',
    title: 'データをアップグレードしています',
    description: '履歴が多い場合は数分かかることがあります。準備ができるとアプリが自動で開きます。',
    retry: 'アップグレードを再試行',
    export: '診断情報をエクスポート',
  },
  startupFailure: {
    unavailable: '起動が中断されました',
    title: '現在起動できません',
    description: 'バックグラウンドサービスに接続できませんでした。アプリは一時的に利用できません。',
    retry: '再試行',
    details: 'エラーの詳細',
  },
};
