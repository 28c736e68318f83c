/** Texts of the appearance section, the smooth-mode setting and the language and start-up rows. */

const LANGUAGE_NAMES = {
  'zh-CN': '简体中文',
  'zh-TW': '繁體中文',
  'en-US': 'English',
  'ja-JP': '日本語',
  'ru-RU': 'Русский',
  'pt-BR': 'Português (Brasil)',
};

interface Texts {
  omarchy: [title: string, description: string];
  layout: {
    theme: string;
    themeHelp: { system: string; light: string; dark: string };
    palette: string;
    lightPalette: string;
    darkPalette: string;
    customColors: string;
    saveFailed: string;
    scaleHelp: string;
    zoomOut: string;
    zoomIn: string;
    effectsHelp: string;
  };
  preview: { followSystem: string; lightLabel: string; darkLabel: string };
  tokens: { accent: string; background: string; foreground: string; border: string };
  picker: { reset: string; hexInputLabel: string };
  zoom: { title: string; reset: string };
  windowFrame: {
    title: string;
    description: string;
    auto: string;
    custom: string;
    system: string;
    none: string;
  };
  general: {
    language: { title: string; label: string; description: string };
    startupTitle: string;
    autoStart: { label: string; description: string };
    startupMode: {
      label: string;
      options: { normal: string; silent: string; lightweight: string };
      summaries: { normal: string; silent: string; lightweight: string };
    };
    restoreLastEntryOnStartup: { label: string; description: string };
    saveError: string;
  };
  smoothMode: {
    title: string;
    auto: string;
    effects: string;
    smooth: string;
    currentSmooth: string;
    currentEffects: string;
    notSaved: string;
    unavailable: string;
    reason: {
      manual: string;
      system: string;
      platform_default: string;
      hardware: string;
      unknown: string;
      runtime: string;
    };
  };
}

function tree(x: Texts): object {
  const { effectsHelp, ...layout } = x.layout;
  return {
    omarchyTheme: { title: x.omarchy[0], description: x.omarchy[1] },
    appearanceLayout: { ...layout, effectsHelp },
    language: LANGUAGE_NAMES,
    smoothMode: x.smoothMode,
    settings: {
      sections: {
        appearance: {
          themePreview: x.preview,
          lightTheme: x.tokens,
          darkTheme: x.tokens,
          tokenPicker: x.picker,
          zoom: x.zoom,
          windowFrame: x.windowFrame,
        },
        general: x.general,
      },
    },
  };
}

const en: Texts = {
  omarchy: ['Follow Omarchy theme', 'Omarchy controls light and dark mode and theme colors.'],
  layout: {
    theme: 'Theme',
    themeHelp: {
      system: 'Automatically switch between light and dark with your system.',
      light: 'Always use a light appearance.',
      dark: 'Always use a dark appearance.',
    },
    palette: 'Colors',
    lightPalette: 'Light colors',
    darkPalette: 'Dark colors',
    customColors: 'Custom colors',
    saveFailed: 'Could not save the change. Please try again.',
    scaleHelp: 'Adjust the size of text and interface elements.',
    zoomOut: 'Zoom out',
    zoomIn: 'Zoom in',
    effectsHelp: 'Balance visual effects and performance.',
  },
  preview: { followSystem: 'Follow system', lightLabel: 'Light', darkLabel: 'Dark' },
  tokens: { accent: 'Accent', background: 'Background', foreground: 'Foreground', border: 'Border' },
  picker: { reset: 'Reset to preset', hexInputLabel: 'Hex color value' },
  zoom: { title: 'Interface Scale', reset: 'Reset to 100%' },
  windowFrame: {
    title: 'Window title bar',
    description:
      'Automatic hides the title bar on niri and Hyprland. Your selection applies to this device, including during startup.',
    auto: 'Automatic',
    custom: 'App title bar',
    system: 'System title bar',
    none: 'No title bar',
  },
  general: {
    language: { title: 'Language', label: 'UI language', description: 'Takes effect immediately' },
    startupTitle: 'Startup',
    autoStart: { label: 'Launch at startup', description: 'Start Morvessa when the system boots' },
    startupMode: {
      label: 'Startup mode',
      options: { normal: 'Normal', silent: 'Silent', lightweight: 'Lightweight' },
      summaries: {
        normal: 'Show the app window on startup.',
        silent: 'Run in the background without opening a window.',
        lightweight: 'On login, keep only background sync running. Reopen the interface when needed.',
      },
    },
    restoreLastEntryOnStartup: {
      label: 'Restore clipboard on startup',
      description: 'Put the most recent history entry back on the clipboard.',
    },
    saveError: 'Failed to save setting',
  },
  smoothMode: {
    title: 'Smooth Mode',
    auto: 'Auto',
    effects: 'Effects first',
    smooth: 'Smooth first',
    currentSmooth: 'Currently using reduced effects',
    currentEffects: 'Currently prioritizing effects',
    notSaved: 'Applied for this session, but could not save. Restarting may restore the previous choice.',
    unavailable: 'Unable to read or save appearance preferences. Please try again.',
    reason: {
      manual: 'Using your selection.',
      system: 'Respecting reduced motion, including when the system preference is unavailable.',
      platform_default: 'Auto uses reduced effects on Linux.',
      hardware: 'Selected for this device.',
      unknown: 'Device capability is unconfirmed; using reduced effects.',
      runtime: 'Selected from previous runtime performance.',
    },
  },
};

const zh: Texts = {
  omarchy: ['跟随 Omarchy 主题', '由 Omarchy 控制浅色、深色模式和主题颜色。'],
  layout: {
    theme: '主题',
    themeHelp: {
      system: '跟随系统自动切换浅色和深色。',
      light: '始终使用浅色外观。',
      dark: '始终使用深色外观。',
    },
    palette: '配色',
    lightPalette: '浅色配色',
    darkPalette: '深色配色',
    customColors: '自定义颜色',
    saveFailed: '无法保存更改，请重试。',
    scaleHelp: '调整文字和界面元素的大小。',
    zoomOut: '缩小',
    zoomIn: '放大',
    effectsHelp: '在视觉效果与性能之间取得平衡。',
  },
  preview: { followSystem: '跟随系统', lightLabel: '浅色', darkLabel: '深色' },
  tokens: { accent: '强调色', background: '背景', foreground: '前景', border: '边框' },
  picker: { reset: '恢复为预设', hexInputLabel: '十六进制颜色值' },
  zoom: { title: '界面缩放', reset: '重置为 100%' },
  windowFrame: {
    title: '窗口标题栏',
    description: '“自动”会在 niri 和 Hyprland 上隐藏标题栏。你的选择仅适用于本设备，包括启动期间。',
    auto: '自动',
    custom: '应用标题栏',
    system: '系统标题栏',
    none: '无标题栏',
  },
  general: {
    language: { title: '语言', label: '界面语言', description: '立即生效' },
    startupTitle: '启动',
    autoStart: { label: '开机自动启动', description: '系统启动时启动 Morvessa' },
    startupMode: {
      label: '启动模式',
      options: { normal: '正常', silent: '静默', lightweight: '轻量' },
      summaries: {
        normal: '启动时显示应用窗口。',
        silent: '在后台运行，不打开窗口。',
        lightweight: '登录时只保留后台同步运行，需要时再打开界面。',
      },
    },
    restoreLastEntryOnStartup: {
      label: '启动时恢复剪贴板',
      description: '将最近一条历史记录放回剪贴板。',
    },
    saveError: '保存设置失败',
  },
  smoothMode: {
    title: '流畅模式',
    auto: '自动',
    effects: '效果优先',
    smooth: '流畅优先',
    currentSmooth: '当前使用精简效果',
    currentEffects: '当前优先显示效果',
    notSaved: '已在本次运行中生效，但无法保存。重启后可能恢复之前的选择。',
    unavailable: '无法读取或保存外观偏好，请重试。',
    reason: {
      manual: '使用你的选择。',
      system: '遵循减少动态效果的设置，包括无法获取系统偏好时。',
      platform_default: '在 Linux 上，自动模式使用精简效果。',
      hardware: '根据本设备选择。',
      unknown: '尚未确认设备性能，使用精简效果。',
      runtime: '根据之前的运行表现选择。',
    },
  },
};

const zhTW: Texts = {
  omarchy: ['跟隨 Omarchy 主題', '由 Omarchy 控制淺色、深色模式和主題顏色。'],
  layout: {
    theme: '主題',
    themeHelp: {
      system: '跟隨系統自動切換淺色和深色。',
      light: '一律使用淺色外觀。',
      dark: '一律使用深色外觀。',
    },
    palette: '配色',
    lightPalette: '淺色配色',
    darkPalette: '深色配色',
    customColors: '自訂顏色',
    saveFailed: '無法儲存變更，請再試一次。',
    scaleHelp: '調整文字和介面元素的大小。',
    zoomOut: '縮小',
    zoomIn: '放大',
    effectsHelp: '在視覺效果與效能之間取得平衡。',
  },
  preview: { followSystem: '跟隨系統', lightLabel: '淺色', darkLabel: '深色' },
  tokens: { accent: '強調色', background: '背景', foreground: '前景', border: '邊框' },
  picker: { reset: '還原為預設', hexInputLabel: '十六進位色碼' },
  zoom: { title: '介面縮放', reset: '重設為 100%' },
  windowFrame: {
    title: '視窗標題列',
    description: '「自動」會在 niri 和 Hyprland 上隱藏標題列。你的選擇僅適用於此裝置，包括啟動期間。',
    auto: '自動',
    custom: '應用程式標題列',
    system: '系統標題列',
    none: '無標題列',
  },
  general: {
    language: { title: '語言', label: '介面語言', description: '立即生效' },
    startupTitle: '啟動',
    autoStart: { label: '開機時啟動', description: '系統啟動時啟動 Morvessa' },
    startupMode: {
      label: '啟動模式',
      options: { normal: '一般', silent: '靜默', lightweight: '輕量' },
      summaries: {
        normal: '啟動時顯示應用程式視窗。',
        silent: '在背景執行，不開啟視窗。',
        lightweight: '登入時只保留背景同步執行，需要時再開啟介面。',
      },
    },
    restoreLastEntryOnStartup: {
      label: '啟動時還原剪貼簿',
      description: '將最近一筆歷史紀錄放回剪貼簿。',
    },
    saveError: '儲存設定失敗',
  },
  smoothMode: {
    title: '流暢模式',
    auto: '自動',
    effects: '效果優先',
    smooth: '流暢優先',
    currentSmooth: '目前使用精簡效果',
    currentEffects: '目前優先顯示效果',
    notSaved: '已在本次執行中生效，但無法儲存。重新啟動後可能還原先前的選擇。',
    unavailable: '無法讀取或儲存外觀偏好，請再試一次。',
    reason: {
      manual: '使用你的選擇。',
      system: '遵循減少動態效果的設定，包括無法取得系統偏好時。',
      platform_default: '在 Linux 上，自動模式使用精簡效果。',
      hardware: '依此裝置選擇。',
      unknown: '尚未確認裝置效能，使用精簡效果。',
      runtime: '依先前的執行表現選擇。',
    },
  },
};

const ja: Texts = {
  omarchy: ['Omarchy のテーマに従う', 'ライト／ダークモードとテーマカラーを Omarchy が管理します。'],
  layout: {
    theme: 'テーマ',
    themeHelp: {
      system: 'システムに合わせてライトとダークを自動で切り替えます。',
      light: '常にライトの外観を使用します。',
      dark: '常にダークの外観を使用します。',
    },
    palette: 'カラー',
    lightPalette: 'ライトのカラー',
    darkPalette: 'ダークのカラー',
    customColors: 'カスタムカラー',
    saveFailed: '変更を保存できませんでした。もう一度お試しください。',
    scaleHelp: '文字やインターフェース要素の大きさを調整します。',
    zoomOut: '縮小',
    zoomIn: '拡大',
    effectsHelp: '視覚効果とパフォーマンスのバランスを取ります。',
  },
  preview: { followSystem: 'システムに従う', lightLabel: 'ライト', darkLabel: 'ダーク' },
  tokens: { accent: 'アクセント', background: '背景', foreground: '前景', border: '枠線' },
  picker: { reset: 'プリセットに戻す', hexInputLabel: '16 進カラー値' },
  zoom: { title: 'インターフェースの拡大率', reset: '100% に戻す' },
  windowFrame: {
    title: 'ウィンドウのタイトルバー',
    description:
      '「自動」では niri と Hyprland でタイトルバーを隠します。選択はこのデバイスに適用され、起動中にも使われます。',
    auto: '自動',
    custom: 'アプリのタイトルバー',
    system: 'システムのタイトルバー',
    none: 'タイトルバーなし',
  },
  general: {
    language: { title: '言語', label: '表示言語', description: 'すぐに反映されます' },
    startupTitle: '起動',
    autoStart: { label: 'ログイン時に起動', description: 'システムの起動時に Morvessa を起動します' },
    startupMode: {
      label: '起動モード',
      options: { normal: '通常', silent: 'サイレント', lightweight: '軽量' },
      summaries: {
        normal: '起動時にアプリのウィンドウを表示します。',
        silent: 'ウィンドウを開かずにバックグラウンドで実行します。',
        lightweight:
          'ログイン時はバックグラウンド同期だけを動かします。必要なときにインターフェースを開き直してください。',
      },
    },
    restoreLastEntryOnStartup: {
      label: '起動時にクリップボードを復元',
      description: '最新の履歴項目をクリップボードに戻します。',
    },
    saveError: '設定を保存できませんでした',
  },
  smoothMode: {
    title: 'スムーズモード',
    auto: '自動',
    effects: '効果を優先',
    smooth: 'なめらかさを優先',
    currentSmooth: '現在は効果を抑えています',
    currentEffects: '現在は効果を優先しています',
    notSaved:
      'このセッションには適用されましたが、保存できませんでした。再起動すると以前の選択に戻る場合があります。',
    unavailable: '外観の設定を読み込みまたは保存できません。もう一度お試しください。',
    reason: {
      manual: '選択した設定を使用しています。',
      system: '動きを減らす設定に従っています（システムの設定を取得できない場合も含みます）。',
      platform_default: 'Linux では自動で効果を抑えます。',
      hardware: 'このデバイスに合わせて選択しました。',
      unknown: 'デバイスの性能が未確認のため、効果を抑えています。',
      runtime: '以前の動作状況から選択しました。',
    },
  },
};

const ru: Texts = {
  omarchy: ['Следовать теме Omarchy', 'Omarchy управляет светлым и тёмным режимом и цветами темы.'],
  layout: {
    theme: 'Тема',
    themeHelp: {
      system: 'Автоматически переключаться между светлой и тёмной темой вместе с системой.',
      light: 'Всегда использовать светлое оформление.',
      dark: 'Всегда использовать тёмное оформление.',
    },
    palette: 'Цвета',
    lightPalette: 'Цвета светлой темы',
    darkPalette: 'Цвета тёмной темы',
    customColors: 'Свои цвета',
    saveFailed: 'Не удалось сохранить изменение. Попробуйте ещё раз.',
    scaleHelp: 'Настройте размер текста и элементов интерфейса.',
    zoomOut: 'Уменьшить',
    zoomIn: 'Увеличить',
    effectsHelp: 'Баланс между визуальными эффектами и производительностью.',
  },
  preview: { followSystem: 'Как в системе', lightLabel: 'Светлая', darkLabel: 'Тёмная' },
  tokens: { accent: 'Акцент', background: 'Фон', foreground: 'Текст', border: 'Граница' },
  picker: { reset: 'Вернуть цвет набора', hexInputLabel: 'Шестнадцатеричный код цвета' },
  zoom: { title: 'Масштаб интерфейса', reset: 'Сбросить до 100%' },
  windowFrame: {
    title: 'Заголовок окна',
    description:
      'В режиме «Автоматически» заголовок скрыт в niri и Hyprland. Выбор действует на этом устройстве, в том числе при запуске.',
    auto: 'Автоматически',
    custom: 'Заголовок приложения',
    system: 'Системный заголовок',
    none: 'Без заголовка',
  },
  general: {
    language: { title: 'Язык', label: 'Язык интерфейса', description: 'Применяется сразу' },
    startupTitle: 'Запуск',
    autoStart: {
      label: 'Запускать при входе в систему',
      description: 'Запускать Morvessa при загрузке системы',
    },
    startupMode: {
      label: 'Режим запуска',
      options: { normal: 'Обычный', silent: 'Тихий', lightweight: 'Облегчённый' },
      summaries: {
        normal: 'Показывать окно приложения при запуске.',
        silent: 'Работать в фоне, не открывая окно.',
        lightweight:
          'При входе оставлять только фоновую синхронизацию. Интерфейс можно открыть при необходимости.',
      },
    },
    restoreLastEntryOnStartup: {
      label: 'Восстанавливать буфер обмена при запуске',
      description: 'Вернуть в буфер обмена последнюю запись истории.',
    },
    saveError: 'Не удалось сохранить настройку',
  },
  smoothMode: {
    title: 'Плавный режим',
    auto: 'Авто',
    effects: 'Сначала эффекты',
    smooth: 'Сначала плавность',
    currentSmooth: 'Сейчас эффекты упрощены',
    currentEffects: 'Сейчас в приоритете эффекты',
    notSaved:
      'Применено для этого сеанса, но сохранить не удалось. После перезапуска может вернуться прежний выбор.',
    unavailable: 'Не удалось прочитать или сохранить настройки оформления. Попробуйте ещё раз.',
    reason: {
      manual: 'Используется ваш выбор.',
      system: 'Учитывается уменьшение движения, в том числе когда системная настройка недоступна.',
      platform_default: 'В Linux автоматический режим упрощает эффекты.',
      hardware: 'Выбрано для этого устройства.',
      unknown: 'Возможности устройства не подтверждены; эффекты упрощены.',
      runtime: 'Выбрано по прошлой производительности.',
    },
  },
};

const pt: Texts = {
  omarchy: ['Seguir o tema do Omarchy', 'O Omarchy controla os modos claro e escuro e as cores do tema.'],
  layout: {
    theme: 'Tema',
    themeHelp: {
      system: 'Alternar automaticamente entre claro e escuro com o sistema.',
      light: 'Usar sempre a aparência clara.',
      dark: 'Usar sempre a aparência escura.',
    },
    palette: 'Cores',
    lightPalette: 'Cores do tema claro',
    darkPalette: 'Cores do tema escuro',
    customColors: 'Cores personalizadas',
    saveFailed: 'Não foi possível salvar a alteração. Tente novamente.',
    scaleHelp: 'Ajuste o tamanho do texto e dos elementos da interface.',
    zoomOut: 'Diminuir zoom',
    zoomIn: 'Aumentar zoom',
    effectsHelp: 'Equilibre efeitos visuais e desempenho.',
  },
  preview: { followSystem: 'Seguir o sistema', lightLabel: 'Claro', darkLabel: 'Escuro' },
  tokens: { accent: 'Destaque', background: 'Fundo', foreground: 'Texto', border: 'Borda' },
  picker: { reset: 'Restaurar predefinição', hexInputLabel: 'Valor hexadecimal da cor' },
  zoom: { title: 'Escala da interface', reset: 'Redefinir para 100%' },
  windowFrame: {
    title: 'Barra de título da janela',
    description:
      'Automático oculta a barra de título no niri e no Hyprland. Sua escolha vale para este dispositivo, inclusive durante a inicialização.',
    auto: 'Automático',
    custom: 'Barra de título do app',
    system: 'Barra de título do sistema',
    none: 'Sem barra de título',
  },
  general: {
    language: { title: 'Idioma', label: 'Idioma da interface', description: 'Entra em vigor imediatamente' },
    startupTitle: 'Inicialização',
    autoStart: { label: 'Abrir ao iniciar', description: 'Iniciar o Morvessa quando o sistema ligar' },
    startupMode: {
      label: 'Modo de inicialização',
      options: { normal: 'Normal', silent: 'Silencioso', lightweight: 'Leve' },
      summaries: {
        normal: 'Mostrar a janela do app ao iniciar.',
        silent: 'Executar em segundo plano sem abrir uma janela.',
        lightweight:
          'Ao entrar, manter apenas a sincronização em segundo plano. Reabra a interface quando precisar.',
      },
    },
    restoreLastEntryOnStartup: {
      label: 'Restaurar a área de transferência ao iniciar',
      description: 'Colocar o item mais recente do histórico de volta na área de transferência.',
    },
    saveError: 'Falha ao salvar a configuração',
  },
  smoothMode: {
    title: 'Modo suave',
    auto: 'Automático',
    effects: 'Efeitos primeiro',
    smooth: 'Fluidez primeiro',
    currentSmooth: 'Usando efeitos reduzidos no momento',
    currentEffects: 'Priorizando efeitos no momento',
    notSaved:
      'Aplicado nesta sessão, mas não foi possível salvar. Reiniciar pode restaurar a escolha anterior.',
    unavailable: 'Não foi possível ler ou salvar as preferências de aparência. Tente novamente.',
    reason: {
      manual: 'Usando sua escolha.',
      system:
        'Respeitando a redução de movimento, inclusive quando a preferência do sistema não está disponível.',
      platform_default: 'No Linux, o modo automático usa efeitos reduzidos.',
      hardware: 'Selecionado para este dispositivo.',
      unknown: 'A capacidade do dispositivo não foi confirmada; usando efeitos reduzidos.',
      runtime: 'Selecionado com base no desempenho anterior.',
    },
  },
};

export const appearanceTexts = {
  en: tree(en),
  zh: tree(zh),
  zhTW: tree(zhTW),
  ja: tree(ja),
  ru: tree(ru),
  pt: tree(pt),
};
