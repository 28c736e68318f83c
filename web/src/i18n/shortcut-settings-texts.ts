/**
 * Texts of the Shortcuts and Quick Panel settings: the key recorder, the quick panel's switch,
 * placement and double tap, and the file storage folder row of the file-sync group.
 */
const en = {
  settings: {
    restartBanner: {
      errorMessage:
        'Automatic restart failed. Please quit the app manually and reopen it to apply the change.',
    },
    sections: {
      shortcuts: {
        scope: { global: 'Global', clipboard: 'Clipboard', quickPanel: 'Quick Panel' },
        resetAll: 'Reset All Shortcuts',
        modified: 'Modified',
        edit: 'Edit',
        reset: 'Reset to default',
        recording: 'Press keys...',
        chordHint:
          'Press another combo for a second step (press the same combo twice for a "double tap"), or confirm',
        rerecord: 'Re-record',
        cancel: 'Cancel',
        save: 'Save',
        confirmOverride: 'Apply anyway (clears conflict)',
      },
      quickPanel: {
        featureTitle: 'Feature',
        shortcutTitle: 'Shortcut',
        restartHint: 'Quick panel is now off. Restart the app to fully release the background processes.',
        enable: {
          label: 'Enable quick panel',
          description:
            'Registers a global shortcut and creates the quick panel window in the background. Disabling unregisters the shortcut immediately.',
        },
        position: {
          label: 'Position',
          description: 'Choose where the quick panel appears when you press the shortcut.',
          center: 'Screen center',
          followCursor: 'Follow cursor',
        },
        doubleTap: {
          label: 'Double-tap modifier',
          checking: 'Checking whether this desktop session supports modifier double-tap.',
          permissionRequired:
            'macOS Accessibility permission is required. Grant access in System Settings, then return to Morvessa.',
          description:
            'Open the quick panel by tapping a modifier key twice. The recorded shortcut remains active.',
          unsupported:
            'Modifier double-tap is unavailable in this display session, including Wayland sessions. The recorded shortcut remains active.',
          openSettings: 'Open Accessibility settings',
          openSettingsError:
            'Could not open Accessibility settings. Open System Settings > Privacy & Security > Accessibility manually.',
          disabled: 'Off',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts:
          'Wayland activation shortcuts are managed by your desktop. Bind the following command in your compositor settings.',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description:
              'Set a custom directory for storing files. When unset, they stay in managed storage.',
            managed: 'Managed storage (default)',
            choose: 'Choose folder',
            clear: 'Reset to default',
          },
        },
      },
    },
  },
};

type Texts = typeof en;

const zh: Texts = {
  settings: {
    restartBanner: { errorMessage: '自动重启失败。请手动退出并重新打开应用以应用更改。' },
    sections: {
      shortcuts: {
        scope: { global: '全局', clipboard: '剪贴板', quickPanel: '快捷面板' },
        resetAll: '重置所有快捷键',
        modified: '已修改',
        edit: '编辑',
        reset: '恢复默认',
        recording: '请按下按键...',
        chordHint: '再按一组组合键作为第二步（连按同一组合键即为“双击”），或直接确认',
        rerecord: '重新录制',
        cancel: '取消',
        save: '保存',
        confirmOverride: '仍然应用（清除冲突）',
      },
      quickPanel: {
        featureTitle: '功能',
        shortcutTitle: '快捷键',
        restartHint: '快捷面板已关闭。重启应用以完全释放后台进程。',
        enable: {
          label: '启用快捷面板',
          description: '注册全局快捷键并在后台创建快捷面板窗口。关闭后会立即注销快捷键。',
        },
        position: {
          label: '位置',
          description: '选择按下快捷键时快捷面板出现的位置。',
          center: '屏幕中央',
          followCursor: '跟随光标',
        },
        doubleTap: {
          label: '双击修饰键',
          checking: '正在检查当前桌面会话是否支持双击修饰键。',
          permissionRequired: '需要 macOS 辅助功能权限。请在系统设置中授权，然后返回 Morvessa。',
          description: '连按两次修饰键打开快捷面板。已录制的快捷键仍然有效。',
          unsupported: '当前显示会话（包括 Wayland 会话）不支持双击修饰键。已录制的快捷键仍然有效。',
          openSettings: '打开辅助功能设置',
          openSettingsError: '无法打开辅助功能设置。请手动打开“系统设置 > 隐私与安全性 > 辅助功能”。',
          disabled: '关闭',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts: 'Wayland 激活快捷键由桌面环境管理。请在合成器设置中绑定以下命令。',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description: '设置用于存储文件的自定义目录。未设置时，文件保存在托管存储中。',
            managed: '托管存储（默认）',
            choose: '选择文件夹',
            clear: '恢复默认',
          },
        },
      },
    },
  },
};

const zhTW: Texts = {
  settings: {
    restartBanner: { errorMessage: '自動重新啟動失敗。請手動結束並重新開啟應用程式以套用變更。' },
    sections: {
      shortcuts: {
        scope: { global: '全域', clipboard: '剪貼簿', quickPanel: '快速面板' },
        resetAll: '重設所有快捷鍵',
        modified: '已修改',
        edit: '編輯',
        reset: '還原預設',
        recording: '請按下按鍵...',
        chordHint: '再按一組組合鍵作為第二步（連按同一組合鍵即為「雙擊」），或直接確認',
        rerecord: '重新錄製',
        cancel: '取消',
        save: '儲存',
        confirmOverride: '仍然套用（清除衝突）',
      },
      quickPanel: {
        featureTitle: '功能',
        shortcutTitle: '快捷鍵',
        restartHint: '快速面板已關閉。重新啟動應用程式以完全釋放背景程序。',
        enable: {
          label: '啟用快速面板',
          description: '註冊全域快捷鍵並在背景建立快速面板視窗。關閉後會立即取消註冊快捷鍵。',
        },
        position: {
          label: '位置',
          description: '選擇按下快捷鍵時快速面板出現的位置。',
          center: '螢幕中央',
          followCursor: '跟隨游標',
        },
        doubleTap: {
          label: '雙擊輔助鍵',
          checking: '正在檢查目前的桌面工作階段是否支援雙擊輔助鍵。',
          permissionRequired: '需要 macOS 輔助使用權限。請在系統設定中授權，然後返回 Morvessa。',
          description: '連按兩次輔助鍵開啟快速面板。已錄製的快捷鍵仍然有效。',
          unsupported: '目前的顯示工作階段（包括 Wayland）不支援雙擊輔助鍵。已錄製的快捷鍵仍然有效。',
          openSettings: '開啟輔助使用設定',
          openSettingsError: '無法開啟輔助使用設定。請手動開啟「系統設定 > 隱私權與安全性 > 輔助使用」。',
          disabled: '關閉',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts: 'Wayland 啟動快捷鍵由桌面環境管理。請在合成器設定中綁定以下指令。',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description: '設定用於儲存檔案的自訂目錄。未設定時，檔案保存在託管儲存空間中。',
            managed: '託管儲存空間（預設）',
            choose: '選擇資料夾',
            clear: '還原預設',
          },
        },
      },
    },
  },
};

const ja: Texts = {
  settings: {
    restartBanner: {
      errorMessage:
        '自動再起動に失敗しました。変更を適用するには、アプリを手動で終了して再度開いてください。',
    },
    sections: {
      shortcuts: {
        scope: { global: 'グローバル', clipboard: 'クリップボード', quickPanel: 'クイックパネル' },
        resetAll: 'すべてのショートカットをリセット',
        modified: '変更済み',
        edit: '編集',
        reset: 'デフォルトに戻す',
        recording: 'キーを押してください...',
        chordHint:
          '2 段目として別の組み合わせを押すか（同じ組み合わせを 2 回押すと「ダブルタップ」）、確定してください',
        rerecord: '記録し直す',
        cancel: 'キャンセル',
        save: '保存',
        confirmOverride: 'それでも適用（競合を解除）',
      },
      quickPanel: {
        featureTitle: '機能',
        shortcutTitle: 'ショートカット',
        restartHint:
          'クイックパネルをオフにしました。バックグラウンドのプロセスを完全に解放するにはアプリを再起動してください。',
        enable: {
          label: 'クイックパネルを有効にする',
          description:
            'グローバルショートカットを登録し、クイックパネルのウィンドウをバックグラウンドで作成します。無効にするとショートカットはすぐに解除されます。',
        },
        position: {
          label: '位置',
          description: 'ショートカットを押したときにクイックパネルを表示する位置を選択します。',
          center: '画面の中央',
          followCursor: 'カーソルの位置',
        },
        doubleTap: {
          label: '修飾キーのダブルタップ',
          checking: 'このデスクトップセッションが修飾キーのダブルタップに対応しているか確認しています。',
          permissionRequired:
            'macOS のアクセシビリティ権限が必要です。システム設定で許可してから Morvessa に戻ってください。',
          description:
            '修飾キーを 2 回押してクイックパネルを開きます。記録したショートカットも引き続き有効です。',
          unsupported:
            'この表示セッション（Wayland セッションを含む）では修飾キーのダブルタップを使用できません。記録したショートカットは引き続き有効です。',
          openSettings: 'アクセシビリティ設定を開く',
          openSettingsError:
            'アクセシビリティ設定を開けませんでした。「システム設定 > プライバシーとセキュリティ > アクセシビリティ」を手動で開いてください。',
          disabled: 'オフ',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts:
          'Wayland の起動ショートカットはデスクトップが管理します。コンポジターの設定で次のコマンドを割り当ててください。',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description:
              'ファイルを保存するフォルダーを指定します。未設定の場合は管理された保存場所に保存されます。',
            managed: '管理された保存場所（デフォルト）',
            choose: 'フォルダーを選択',
            clear: 'デフォルトに戻す',
          },
        },
      },
    },
  },
};

const ru: Texts = {
  settings: {
    restartBanner: {
      errorMessage:
        'Не удалось перезапустить автоматически. Закройте приложение вручную и откройте снова, чтобы применить изменение.',
    },
    sections: {
      shortcuts: {
        scope: { global: 'Глобальные', clipboard: 'Буфер обмена', quickPanel: 'Быстрая панель' },
        resetAll: 'Сбросить все сочетания',
        modified: 'Изменено',
        edit: 'Изменить',
        reset: 'Вернуть по умолчанию',
        recording: 'Нажмите клавиши...',
        chordHint:
          'Нажмите ещё одно сочетание для второго шага (то же сочетание дважды — «двойное нажатие») или подтвердите',
        rerecord: 'Записать заново',
        cancel: 'Отмена',
        save: 'Сохранить',
        confirmOverride: 'Всё равно применить (снять конфликт)',
      },
      quickPanel: {
        featureTitle: 'Функция',
        shortcutTitle: 'Сочетание клавиш',
        restartHint:
          'Быстрая панель выключена. Перезапустите приложение, чтобы полностью освободить фоновые процессы.',
        enable: {
          label: 'Включить быструю панель',
          description:
            'Регистрирует глобальное сочетание клавиш и создаёт окно быстрой панели в фоне. При выключении сочетание сразу снимается.',
        },
        position: {
          label: 'Положение',
          description: 'Где появляется быстрая панель, когда вы нажимаете сочетание.',
          center: 'В центре экрана',
          followCursor: 'У курсора',
        },
        doubleTap: {
          label: 'Двойное нажатие модификатора',
          checking: 'Проверяем, поддерживает ли этот сеанс рабочего стола двойное нажатие модификатора.',
          permissionRequired:
            'Нужно разрешение универсального доступа macOS. Дайте доступ в Системных настройках и вернитесь в Morvessa.',
          description:
            'Открывайте быструю панель двойным нажатием клавиши-модификатора. Записанное сочетание тоже продолжает работать.',
          unsupported:
            'Двойное нажатие модификатора недоступно в этом сеансе дисплея, в том числе в сеансах Wayland. Записанное сочетание продолжает работать.',
          openSettings: 'Открыть настройки универсального доступа',
          openSettingsError:
            'Не удалось открыть настройки универсального доступа. Откройте вручную «Системные настройки > Конфиденциальность и безопасность > Универсальный доступ».',
          disabled: 'Выкл.',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts:
          'Сочетаниями активации в Wayland управляет ваше окружение рабочего стола. Назначьте следующую команду в настройках композитора.',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description:
              'Укажите свою папку для хранения файлов. Если она не задана, файлы остаются в управляемом хранилище.',
            managed: 'Управляемое хранилище (по умолчанию)',
            choose: 'Выбрать папку',
            clear: 'Вернуть по умолчанию',
          },
        },
      },
    },
  },
};

const pt: Texts = {
  settings: {
    restartBanner: {
      errorMessage:
        'A reinicialização automática falhou. Feche o aplicativo manualmente e abra-o de novo para aplicar a alteração.',
    },
    sections: {
      shortcuts: {
        scope: { global: 'Global', clipboard: 'Área de transferência', quickPanel: 'Painel rápido' },
        resetAll: 'Redefinir todos os atalhos',
        modified: 'Modificado',
        edit: 'Editar',
        reset: 'Restaurar padrão',
        recording: 'Pressione as teclas...',
        chordHint:
          'Pressione outra combinação como segundo passo (a mesma combinação duas vezes é um "toque duplo") ou confirme',
        rerecord: 'Gravar de novo',
        cancel: 'Cancelar',
        save: 'Salvar',
        confirmOverride: 'Aplicar mesmo assim (remove o conflito)',
      },
      quickPanel: {
        featureTitle: 'Recurso',
        shortcutTitle: 'Atalho',
        restartHint:
          'O painel rápido foi desativado. Reinicie o aplicativo para liberar totalmente os processos em segundo plano.',
        enable: {
          label: 'Ativar painel rápido',
          description:
            'Registra um atalho global e cria a janela do painel rápido em segundo plano. Ao desativar, o atalho é removido imediatamente.',
        },
        position: {
          label: 'Posição',
          description: 'Escolha onde o painel rápido aparece ao pressionar o atalho.',
          center: 'Centro da tela',
          followCursor: 'Seguir o cursor',
        },
        doubleTap: {
          label: 'Toque duplo no modificador',
          checking: 'Verificando se esta sessão da área de trabalho permite o toque duplo no modificador.',
          permissionRequired:
            'É necessária a permissão de Acessibilidade do macOS. Conceda o acesso nos Ajustes do Sistema e volte ao Morvessa.',
          description:
            'Abra o painel rápido tocando duas vezes em uma tecla modificadora. O atalho gravado continua ativo.',
          unsupported:
            'O toque duplo no modificador não está disponível nesta sessão de exibição, incluindo sessões Wayland. O atalho gravado continua ativo.',
          openSettings: 'Abrir ajustes de Acessibilidade',
          openSettingsError:
            'Não foi possível abrir os ajustes de Acessibilidade. Abra manualmente Ajustes do Sistema > Privacidade e Segurança > Acessibilidade.',
          disabled: 'Desligado',
          option: 'Option',
          alt: 'Alt',
          control: 'Control',
          command: 'Command',
          windows: 'Windows',
          super: 'Super',
        },
        compositorShortcuts:
          'Os atalhos de ativação no Wayland são gerenciados pela sua área de trabalho. Associe o comando a seguir nas configurações do compositor.',
      },
      sync: {
        fileSync: {
          autoSaveDir: {
            description:
              'Defina uma pasta própria para guardar arquivos. Sem ela, os arquivos ficam no armazenamento gerenciado.',
            managed: 'Armazenamento gerenciado (padrão)',
            choose: 'Escolher pasta',
            clear: 'Restaurar padrão',
          },
        },
      },
    },
  },
};

export const shortcutSettingsTexts = { en, zh, zhTW, ja, ru, pt };
