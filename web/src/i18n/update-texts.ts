/** Texts of updates: the update dialogs and preferences, the updater window, About and Privacy. */

const en = {
  update: {
    title: 'Update available',
    noUpdate: "You're already on the latest version.",
    checkFailed: 'Failed to check for updates.',
    installFailed: 'Update failed. Please try again.',
    later: 'Later',
    updateNow: 'Update now',
    currentVersion: 'Current version',
    latestVersion: 'Latest version',
    releaseNotes: 'Release notes',
    noNotes: 'No release notes provided.',
    readyHint: 'Update downloaded. Click Install now to apply and restart.',
    downloading: 'Downloading...',
    installing: 'Installing...',
    installNow: 'Install now',
    cancelDownload: 'Cancel download',
    cancelling: 'Cancelling...',
    downloadInBackground: 'Download in background',
    packageManager: {
      title: 'Please upgrade via your package manager',
      portableTitle: 'Please download the new portable version',
      debHint: 'Morvessa was installed via apt (Debian/Ubuntu). Run this in a terminal to upgrade:',
      rpmHint: 'Morvessa was installed via dnf/yum (Fedora/RHEL). Run this in a terminal to upgrade:',
      portableHint:
        "You're running the portable build. It doesn't update in place — download the new portable zip from the release page and replace the executable (your data folder stays untouched).",
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: 'Copy command',
      copied: 'Copied',
      openReleasePage: 'Open release page',
      ok: 'Got it',
    },
  },
  updater: {
    window: {
      title: 'A new version of Morvessa is available!',
      subtitle:
        '{{app}} {{version}} is now available—you have {{currentVersion}}. Would you like to download it now?',
      readySubtitle: '{{app}} {{version}} has been downloaded and is ready to install.',
      skipThisVersion: 'Skip This Version',
      remindMeLater: 'Remind Me Later',
      downloadUpdate: 'Download Update',
      checking: 'Checking for the latest version…',
      autoUpdate: 'Automatically download updates in the future',
      upToDateTitle: "You're up to date!",
      upToDateBody: "You're already running the latest version of Morvessa.",
      close: 'Close',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: 'Version {{version}}',
        checkUpdate: 'Check for updates',
        checkingUpdate: 'Checking...',
        links: {
          privacyPolicy: 'Privacy Policy',
          termsOfService: 'Terms of Service',
          aboutMaintainers: 'About & Maintainers',
        },
        copyright: '© {{year}} The Morvessa maintainers. All rights reserved.',
        sponsors: {
          title: 'Sponsors',
          thanks: 'Thanks to these wonderful people whose sponsorship keeps Morvessa moving forward.',
          goldBadge: 'Gold',
          becomeSponsor: 'Become a sponsor →',
          githubStar: 'Star on GitHub →',
        },
        updatesTitle: 'Updates',
        autoCheckUpdate: {
          label: 'Auto-check for updates',
          description: 'Automatically check for new versions when the app starts',
        },
        autoDownloadUpdate: {
          label: 'Download updates in background',
          description: 'Pre-fetch the installer when a new version is detected, so installing is instant.',
          disabledHint: 'Enable "Auto-check for updates" first',
        },
        updateChannel: {
          label: 'Update Channel',
          description: 'Choose which release channel to receive updates from',
          auto: 'Auto-detect',
          stable: 'Stable',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: 'Release Candidate',
          alphaWarning: {
            title: 'Switch to Alpha?',
            description:
              'Alpha builds may include features and regressions that have not been fully validated. Morvessa will check the alpha channel immediately after switching.',
            cancel: 'Cancel',
            confirm: 'Switch',
          },
        },
      },
      general: {
        telemetry: {
          title: 'Privacy',
          diagnostics: {
            label: 'Send diagnostics',
            description: 'Send crashes, errors, and anonymous logs. Clipboard content is never collected.',
          },
          usageAnalytics: {
            label: 'Send usage analytics',
            description:
              'Send anonymous feature usage statistics to improve the product. Clipboard content is never collected.',
          },
          notice: {
            title: 'Help improve Morvessa',
            body: 'Morvessa collects anonymous diagnostics and usage data to help improve the app. Your clipboard content is never collected or transmitted. You can change these choices anytime in Settings > General > Privacy.',
            accept: 'OK',
            optOut: 'Disable',
          },
        },
      },
    },
  },
};

type Texts = typeof en;

const zh: Texts = {
  update: {
    title: '有可用更新',
    noUpdate: '已是最新版本。',
    checkFailed: '检查更新失败。',
    installFailed: '更新失败，请重试。',
    later: '稍后',
    updateNow: '立即更新',
    currentVersion: '当前版本',
    latestVersion: '最新版本',
    releaseNotes: '更新说明',
    noNotes: '未提供更新说明。',
    readyHint: '更新已下载。点击“立即安装”以应用并重启。',
    downloading: '正在下载...',
    installing: '正在安装...',
    installNow: '立即安装',
    cancelDownload: '取消下载',
    cancelling: '正在取消...',
    downloadInBackground: '后台下载',
    packageManager: {
      title: '请通过包管理器升级',
      portableTitle: '请下载新的便携版',
      debHint: 'Morvessa 是通过 apt（Debian/Ubuntu）安装的。请在终端中运行以下命令升级：',
      rpmHint: 'Morvessa 是通过 dnf/yum（Fedora/RHEL）安装的。请在终端中运行以下命令升级：',
      portableHint:
        '你正在使用便携版，它无法原地更新——请从发布页下载新的便携版压缩包并替换可执行文件（数据文件夹保持不变）。',
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: '复制命令',
      copied: '已复制',
      openReleasePage: '打开发布页',
      ok: '知道了',
    },
  },
  updater: {
    window: {
      title: 'Morvessa 有新版本可用！',
      subtitle: '{{app}} {{version}} 现已推出——你当前的版本是 {{currentVersion}}。要现在下载吗？',
      readySubtitle: '{{app}} {{version}} 已下载完成，可以安装。',
      skipThisVersion: '跳过此版本',
      remindMeLater: '稍后提醒我',
      downloadUpdate: '下载更新',
      checking: '正在检查最新版本…',
      autoUpdate: '以后自动下载更新',
      upToDateTitle: '已是最新版本！',
      upToDateBody: '你正在使用最新版本的 Morvessa。',
      close: '关闭',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: '版本 {{version}}',
        checkUpdate: '检查更新',
        checkingUpdate: '正在检查...',
        links: {
          privacyPolicy: '隐私政策',
          termsOfService: '服务条款',
          aboutMaintainers: '关于与维护者',
        },
        copyright: '© {{year}} Morvessa 维护者。保留所有权利。',
        sponsors: {
          title: '赞助者',
          thanks: '感谢这些出色的朋友，他们的赞助让 Morvessa 不断前进。',
          goldBadge: '金牌',
          becomeSponsor: '成为赞助者 →',
          githubStar: '在 GitHub 上加星 →',
        },
        updatesTitle: '更新',
        autoCheckUpdate: {
          label: '自动检查更新',
          description: '应用启动时自动检查新版本',
        },
        autoDownloadUpdate: {
          label: '后台下载更新',
          description: '发现新版本时预先下载安装包，安装即刻完成。',
          disabledHint: '请先启用“自动检查更新”',
        },
        updateChannel: {
          label: '更新通道',
          description: '选择接收更新的发布通道',
          auto: '自动检测',
          stable: '稳定版',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: '候选发布版',
          alphaWarning: {
            title: '切换到 Alpha？',
            description:
              'Alpha 版本可能包含尚未充分验证的功能和问题。切换后 Morvessa 会立即检查 Alpha 通道。',
            cancel: '取消',
            confirm: '切换',
          },
        },
      },
      general: {
        telemetry: {
          title: '隐私',
          diagnostics: {
            label: '发送诊断信息',
            description: '发送崩溃、错误和匿名日志。绝不收集剪贴板内容。',
          },
          usageAnalytics: {
            label: '发送使用统计',
            description: '发送匿名的功能使用统计以改进产品。绝不收集剪贴板内容。',
          },
          notice: {
            title: '帮助改进 Morvessa',
            body: 'Morvessa 会收集匿名的诊断和使用数据来帮助改进应用。你的剪贴板内容绝不会被收集或传输。你可以随时在“设置 > 通用 > 隐私”中更改这些选择。',
            accept: '好的',
            optOut: '停用',
          },
        },
      },
    },
  },
};

const zhTW: Texts = {
  update: {
    title: '有可用的更新',
    noUpdate: '已是最新版本。',
    checkFailed: '檢查更新失敗。',
    installFailed: '更新失敗，請再試一次。',
    later: '稍後',
    updateNow: '立即更新',
    currentVersion: '目前版本',
    latestVersion: '最新版本',
    releaseNotes: '版本說明',
    noNotes: '未提供版本說明。',
    readyHint: '更新已下載。按一下「立即安裝」以套用並重新啟動。',
    downloading: '正在下載...',
    installing: '正在安裝...',
    installNow: '立即安裝',
    cancelDownload: '取消下載',
    cancelling: '正在取消...',
    downloadInBackground: '在背景下載',
    packageManager: {
      title: '請透過套件管理員升級',
      portableTitle: '請下載新的可攜版',
      debHint: 'Morvessa 是透過 apt（Debian/Ubuntu）安裝的。請在終端機中執行以下指令升級：',
      rpmHint: 'Morvessa 是透過 dnf/yum（Fedora/RHEL）安裝的。請在終端機中執行以下指令升級：',
      portableHint:
        '你正在使用可攜版，它無法就地更新——請從發布頁面下載新的可攜版壓縮檔並取代執行檔（資料資料夾不受影響）。',
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: '複製指令',
      copied: '已複製',
      openReleasePage: '開啟發布頁面',
      ok: '我知道了',
    },
  },
  updater: {
    window: {
      title: 'Morvessa 有新版本可用！',
      subtitle: '{{app}} {{version}} 現已推出——你目前的版本是 {{currentVersion}}。要立即下載嗎？',
      readySubtitle: '{{app}} {{version}} 已下載完成，可以安裝。',
      skipThisVersion: '略過此版本',
      remindMeLater: '稍後提醒我',
      downloadUpdate: '下載更新',
      checking: '正在檢查最新版本…',
      autoUpdate: '日後自動下載更新',
      upToDateTitle: '已是最新版本！',
      upToDateBody: '你正在使用最新版本的 Morvessa。',
      close: '關閉',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: '版本 {{version}}',
        checkUpdate: '檢查更新',
        checkingUpdate: '正在檢查...',
        links: {
          privacyPolicy: '隱私權政策',
          termsOfService: '服務條款',
          aboutMaintainers: '關於與維護者',
        },
        copyright: '© {{year}} Morvessa 維護者。保留一切權利。',
        sponsors: {
          title: '贊助者',
          thanks: '感謝這些出色的朋友，他們的贊助讓 Morvessa 持續前進。',
          goldBadge: '金級',
          becomeSponsor: '成為贊助者 →',
          githubStar: '在 GitHub 上加星 →',
        },
        updatesTitle: '更新',
        autoCheckUpdate: {
          label: '自動檢查更新',
          description: '應用程式啟動時自動檢查新版本',
        },
        autoDownloadUpdate: {
          label: '在背景下載更新',
          description: '偵測到新版本時預先下載安裝檔，安裝即刻完成。',
          disabledHint: '請先啟用「自動檢查更新」',
        },
        updateChannel: {
          label: '更新頻道',
          description: '選擇接收更新的發布頻道',
          auto: '自動偵測',
          stable: '穩定版',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: '候選發布版',
          alphaWarning: {
            title: '切換到 Alpha？',
            description:
              'Alpha 版本可能包含尚未完整驗證的功能與問題。切換後 Morvessa 會立即檢查 Alpha 頻道。',
            cancel: '取消',
            confirm: '切換',
          },
        },
      },
      general: {
        telemetry: {
          title: '隱私',
          diagnostics: {
            label: '傳送診斷資訊',
            description: '傳送當機、錯誤與匿名記錄。絕不收集剪貼簿內容。',
          },
          usageAnalytics: {
            label: '傳送使用統計',
            description: '傳送匿名的功能使用統計以改善產品。絕不收集剪貼簿內容。',
          },
          notice: {
            title: '協助改善 Morvessa',
            body: 'Morvessa 會收集匿名的診斷與使用資料以協助改善應用程式。你的剪貼簿內容絕不會被收集或傳送。你可以隨時在「設定 > 一般 > 隱私」中變更這些選擇。',
            accept: '好',
            optOut: '停用',
          },
        },
      },
    },
  },
};

const ja: Texts = {
  update: {
    title: 'アップデートがあります',
    noUpdate: 'すでに最新バージョンです。',
    checkFailed: 'アップデートの確認に失敗しました。',
    installFailed: 'アップデートに失敗しました。もう一度お試しください。',
    later: '後で',
    updateNow: '今すぐアップデート',
    currentVersion: '現在のバージョン',
    latestVersion: '最新バージョン',
    releaseNotes: 'リリースノート',
    noNotes: 'リリースノートはありません。',
    readyHint:
      'アップデートをダウンロードしました。「今すぐインストール」をクリックすると適用して再起動します。',
    downloading: 'ダウンロード中...',
    installing: 'インストール中...',
    installNow: '今すぐインストール',
    cancelDownload: 'ダウンロードをキャンセル',
    cancelling: 'キャンセル中...',
    downloadInBackground: 'バックグラウンドでダウンロード',
    packageManager: {
      title: 'パッケージマネージャーでアップグレードしてください',
      portableTitle: '新しいポータブル版をダウンロードしてください',
      debHint:
        'Morvessa は apt（Debian/Ubuntu）でインストールされています。ターミナルで次のコマンドを実行してアップグレードしてください：',
      rpmHint:
        'Morvessa は dnf/yum（Fedora/RHEL）でインストールされています。ターミナルで次のコマンドを実行してアップグレードしてください：',
      portableHint:
        'ポータブル版を実行しています。その場では更新されません — リリースページから新しいポータブル版の zip をダウンロードし、実行ファイルを置き換えてください（データフォルダーはそのまま残ります）。',
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: 'コマンドをコピー',
      copied: 'コピーしました',
      openReleasePage: 'リリースページを開く',
      ok: 'OK',
    },
  },
  updater: {
    window: {
      title: 'Morvessa の新しいバージョンがあります！',
      subtitle:
        '{{app}} {{version}} が利用可能です（現在のバージョンは {{currentVersion}}）。今すぐダウンロードしますか？',
      readySubtitle: '{{app}} {{version}} のダウンロードが完了し、インストールの準備ができました。',
      skipThisVersion: 'このバージョンをスキップ',
      remindMeLater: '後で通知',
      downloadUpdate: 'アップデートをダウンロード',
      checking: '最新バージョンを確認しています…',
      autoUpdate: '今後はアップデートを自動でダウンロードする',
      upToDateTitle: '最新の状態です！',
      upToDateBody: 'Morvessa の最新バージョンを使用しています。',
      close: '閉じる',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: 'バージョン {{version}}',
        checkUpdate: 'アップデートを確認',
        checkingUpdate: '確認中...',
        links: {
          privacyPolicy: 'プライバシーポリシー',
          termsOfService: '利用規約',
          aboutMaintainers: '概要とメンテナー',
        },
        copyright: '© {{year}} Morvessa メンテナー。All rights reserved.',
        sponsors: {
          title: 'スポンサー',
          thanks: 'Morvessa の歩みを支えてくださる素晴らしいスポンサーの皆さまに感謝します。',
          goldBadge: 'ゴールド',
          becomeSponsor: 'スポンサーになる →',
          githubStar: 'GitHub でスターを付ける →',
        },
        updatesTitle: 'アップデート',
        autoCheckUpdate: {
          label: 'アップデートを自動確認',
          description: 'アプリの起動時に新しいバージョンを自動で確認します',
        },
        autoDownloadUpdate: {
          label: 'バックグラウンドでアップデートをダウンロード',
          description:
            '新しいバージョンが見つかったらインストーラーを先に取得し、すぐにインストールできるようにします。',
          disabledHint: '先に「アップデートを自動確認」を有効にしてください',
        },
        updateChannel: {
          label: 'アップデートチャンネル',
          description: 'アップデートを受け取るリリースチャンネルを選択します',
          auto: '自動検出',
          stable: '安定版',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: 'リリース候補',
          alphaWarning: {
            title: 'Alpha に切り替えますか？',
            description:
              'Alpha ビルドには十分に検証されていない機能や不具合が含まれる可能性があります。切り替え後、Morvessa はすぐに Alpha チャンネルを確認します。',
            cancel: 'キャンセル',
            confirm: '切り替える',
          },
        },
      },
      general: {
        telemetry: {
          title: 'プライバシー',
          diagnostics: {
            label: '診断情報を送信',
            description: 'クラッシュ、エラー、匿名のログを送信します。クリップボードの内容は収集しません。',
          },
          usageAnalytics: {
            label: '利用状況の統計を送信',
            description:
              '製品改善のため、匿名の機能利用統計を送信します。クリップボードの内容は収集しません。',
          },
          notice: {
            title: 'Morvessa の改善にご協力ください',
            body: 'Morvessa はアプリ改善のため、匿名の診断データと利用データを収集します。クリップボードの内容が収集・送信されることはありません。これらの設定は「設定 > 一般 > プライバシー」でいつでも変更できます。',
            accept: 'OK',
            optOut: '無効にする',
          },
        },
      },
    },
  },
};

const ru: Texts = {
  update: {
    title: 'Доступно обновление',
    noUpdate: 'У вас уже последняя версия.',
    checkFailed: 'Не удалось проверить обновления.',
    installFailed: 'Не удалось обновить. Попробуйте ещё раз.',
    later: 'Позже',
    updateNow: 'Обновить сейчас',
    currentVersion: 'Текущая версия',
    latestVersion: 'Последняя версия',
    releaseNotes: 'Примечания к выпуску',
    noNotes: 'Примечания к выпуску отсутствуют.',
    readyHint:
      'Обновление загружено. Нажмите «Установить сейчас», чтобы применить его и перезапустить приложение.',
    downloading: 'Загрузка...',
    installing: 'Установка...',
    installNow: 'Установить сейчас',
    cancelDownload: 'Отменить загрузку',
    cancelling: 'Отмена...',
    downloadInBackground: 'Загружать в фоне',
    packageManager: {
      title: 'Обновите программу через менеджер пакетов',
      portableTitle: 'Скачайте новую портативную версию',
      debHint: 'Morvessa установлена через apt (Debian/Ubuntu). Для обновления выполните в терминале:',
      rpmHint: 'Morvessa установлена через dnf/yum (Fedora/RHEL). Для обновления выполните в терминале:',
      portableHint:
        'Вы используете портативную сборку. Она не обновляется на месте — скачайте новый портативный zip со страницы выпуска и замените исполняемый файл (папка с данными останется нетронутой).',
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: 'Скопировать команду',
      copied: 'Скопировано',
      openReleasePage: 'Открыть страницу выпуска',
      ok: 'Понятно',
    },
  },
  updater: {
    window: {
      title: 'Доступна новая версия Morvessa!',
      subtitle: 'Доступна {{app}} {{version}} — у вас {{currentVersion}}. Скачать её сейчас?',
      readySubtitle: '{{app}} {{version}} загружена и готова к установке.',
      skipThisVersion: 'Пропустить эту версию',
      remindMeLater: 'Напомнить позже',
      downloadUpdate: 'Скачать обновление',
      checking: 'Проверяем последнюю версию…',
      autoUpdate: 'Автоматически загружать обновления в будущем',
      upToDateTitle: 'У вас последняя версия!',
      upToDateBody: 'Вы уже используете последнюю версию Morvessa.',
      close: 'Закрыть',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: 'Версия {{version}}',
        checkUpdate: 'Проверить обновления',
        checkingUpdate: 'Проверка...',
        links: {
          privacyPolicy: 'Политика конфиденциальности',
          termsOfService: 'Условия использования',
          aboutMaintainers: 'О проекте и сопровождающих',
        },
        copyright: '© {{year}} Сопровождающие Morvessa. Все права защищены.',
        sponsors: {
          title: 'Спонсоры',
          thanks: 'Спасибо замечательным людям, чья поддержка помогает Morvessa двигаться вперёд.',
          goldBadge: 'Золото',
          becomeSponsor: 'Стать спонсором →',
          githubStar: 'Звезда на GitHub →',
        },
        updatesTitle: 'Обновления',
        autoCheckUpdate: {
          label: 'Автоматически проверять обновления',
          description: 'Проверять наличие новых версий при запуске приложения',
        },
        autoDownloadUpdate: {
          label: 'Загружать обновления в фоне',
          description:
            'Заранее загружать установщик при обнаружении новой версии, чтобы установка была мгновенной.',
          disabledHint: 'Сначала включите «Автоматически проверять обновления»',
        },
        updateChannel: {
          label: 'Канал обновлений',
          description: 'Выберите канал выпусков, из которого получать обновления',
          auto: 'Автоопределение',
          stable: 'Стабильный',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: 'Кандидат в релиз',
          alphaWarning: {
            title: 'Перейти на Alpha?',
            description:
              'Сборки Alpha могут содержать непроверенные функции и ошибки. Сразу после переключения Morvessa проверит канал Alpha.',
            cancel: 'Отмена',
            confirm: 'Переключить',
          },
        },
      },
      general: {
        telemetry: {
          title: 'Конфиденциальность',
          diagnostics: {
            label: 'Отправлять диагностику',
            description:
              'Отправлять сбои, ошибки и анонимные журналы. Содержимое буфера обмена никогда не собирается.',
          },
          usageAnalytics: {
            label: 'Отправлять статистику использования',
            description:
              'Отправлять анонимную статистику использования функций для улучшения продукта. Содержимое буфера обмена никогда не собирается.',
          },
          notice: {
            title: 'Помогите улучшить Morvessa',
            body: 'Morvessa собирает анонимные диагностические данные и данные об использовании, чтобы улучшать приложение. Содержимое буфера обмена никогда не собирается и не передаётся. Изменить этот выбор можно в любой момент в разделе «Настройки > Общие > Конфиденциальность».',
            accept: 'OK',
            optOut: 'Отключить',
          },
        },
      },
    },
  },
};

const pt: Texts = {
  update: {
    title: 'Atualização disponível',
    noUpdate: 'Você já está na versão mais recente.',
    checkFailed: 'Falha ao verificar atualizações.',
    installFailed: 'A atualização falhou. Tente novamente.',
    later: 'Depois',
    updateNow: 'Atualizar agora',
    currentVersion: 'Versão atual',
    latestVersion: 'Versão mais recente',
    releaseNotes: 'Notas da versão',
    noNotes: 'Nenhuma nota da versão fornecida.',
    readyHint: 'Atualização baixada. Clique em Instalar agora para aplicar e reiniciar.',
    downloading: 'Baixando...',
    installing: 'Instalando...',
    installNow: 'Instalar agora',
    cancelDownload: 'Cancelar download',
    cancelling: 'Cancelando...',
    downloadInBackground: 'Baixar em segundo plano',
    packageManager: {
      title: 'Atualize pelo seu gerenciador de pacotes',
      portableTitle: 'Baixe a nova versão portátil',
      debHint:
        'O Morvessa foi instalado via apt (Debian/Ubuntu). Execute isto em um terminal para atualizar:',
      rpmHint:
        'O Morvessa foi instalado via dnf/yum (Fedora/RHEL). Execute isto em um terminal para atualizar:',
      portableHint:
        'Você está usando a versão portátil. Ela não se atualiza no lugar — baixe o novo zip portátil na página da versão e substitua o executável (sua pasta de dados permanece intacta).',
      debCommand: 'sudo apt update && sudo apt install --only-upgrade morvessa',
      rpmCommand: 'sudo dnf upgrade morvessa',
      copyCommand: 'Copiar comando',
      copied: 'Copiado',
      openReleasePage: 'Abrir página da versão',
      ok: 'Entendi',
    },
  },
  updater: {
    window: {
      title: 'Uma nova versão do Morvessa está disponível!',
      subtitle:
        '{{app}} {{version}} já está disponível — você tem a {{currentVersion}}. Deseja baixá-la agora?',
      readySubtitle: '{{app}} {{version}} foi baixado e está pronto para instalar.',
      skipThisVersion: 'Pular esta versão',
      remindMeLater: 'Lembrar depois',
      downloadUpdate: 'Baixar atualização',
      checking: 'Verificando a versão mais recente…',
      autoUpdate: 'Baixar atualizações automaticamente no futuro',
      upToDateTitle: 'Você está atualizado!',
      upToDateBody: 'Você já está usando a versão mais recente do Morvessa.',
      close: 'Fechar',
    },
  },
  settings: {
    sections: {
      about: {
        appName: 'Morvessa',
        version: 'Versão {{version}}',
        checkUpdate: 'Verificar atualizações',
        checkingUpdate: 'Verificando...',
        links: {
          privacyPolicy: 'Política de Privacidade',
          termsOfService: 'Termos de Serviço',
          aboutMaintainers: 'Sobre e mantenedores',
        },
        copyright: '© {{year}} Os mantenedores do Morvessa. Todos os direitos reservados.',
        sponsors: {
          title: 'Patrocinadores',
          thanks: 'Obrigado a estas pessoas incríveis cujo patrocínio mantém o Morvessa avançando.',
          goldBadge: 'Ouro',
          becomeSponsor: 'Seja um patrocinador →',
          githubStar: 'Dê uma estrela no GitHub →',
        },
        updatesTitle: 'Atualizações',
        autoCheckUpdate: {
          label: 'Verificar atualizações automaticamente',
          description: 'Verificar novas versões automaticamente quando o app inicia',
        },
        autoDownloadUpdate: {
          label: 'Baixar atualizações em segundo plano',
          description:
            'Baixar o instalador antecipadamente quando uma nova versão for detectada, para que a instalação seja instantânea.',
          disabledHint: 'Ative "Verificar atualizações automaticamente" primeiro',
        },
        updateChannel: {
          label: 'Canal de atualização',
          description: 'Escolha de qual canal de lançamento receber atualizações',
          auto: 'Detectar automaticamente',
          stable: 'Estável',
          alpha: 'Alpha',
          beta: 'Beta',
          rc: 'Release Candidate',
          alphaWarning: {
            title: 'Mudar para Alpha?',
            description:
              'Versões Alpha podem incluir recursos e regressões que não foram totalmente validados. O Morvessa verificará o canal Alpha imediatamente após a troca.',
            cancel: 'Cancelar',
            confirm: 'Mudar',
          },
        },
      },
      general: {
        telemetry: {
          title: 'Privacidade',
          diagnostics: {
            label: 'Enviar diagnósticos',
            description:
              'Enviar falhas, erros e registros anônimos. O conteúdo da área de transferência nunca é coletado.',
          },
          usageAnalytics: {
            label: 'Enviar estatísticas de uso',
            description:
              'Enviar estatísticas anônimas de uso de recursos para melhorar o produto. O conteúdo da área de transferência nunca é coletado.',
          },
          notice: {
            title: 'Ajude a melhorar o Morvessa',
            body: 'O Morvessa coleta dados anônimos de diagnóstico e uso para ajudar a melhorar o app. O conteúdo da sua área de transferência nunca é coletado nem transmitido. Você pode alterar essas opções a qualquer momento em Configurações > Geral > Privacidade.',
            accept: 'OK',
            optOut: 'Desativar',
          },
        },
      },
    },
  },
};

export const updateTexts = { en, zh, zhTW, ja, ru, pt };
