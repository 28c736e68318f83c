/** Texts of the General section's Logs group. */

const en = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: 'Logs',
          label: 'Log directory',
          description: 'Open the folder where application logs are stored',
          button: 'Open in file manager',
        },
        logs: {
          debug: {
            label: 'Debug mode',
            description: 'Increase local diagnostic log detail after the app and daemon are restarted.',
            confirmTitle: 'Enable Debug mode?',
            confirmDescription:
              'Debug mode increases local log volume and may include more runtime context. Clipboard content should still not be actively logged. Confirming will immediately restart the app and daemon to apply the change. Turn it off when no longer needed and restart the app or daemon to return fully to normal logging.',
            confirm: 'Enable & Restart',
            cancel: 'Cancel',
            restartingTitle: 'Restarting…',
            restartingDescription:
              'Restarting the app and background daemon to apply Debug mode. Please wait and do not close this window.',
            restartToast: 'Restart the app or daemon for the logging change to fully take effect.',
            error: 'Failed to change Debug mode',
          },
          capture: {
            label: 'Capture detailed logs',
            loading: 'Checking log recording status…',
            standard: 'Record detailed logs temporarily. Stops automatically after 10 minutes.',
            active: 'Recording detailed logs. Stops automatically in about {{minutes}} minutes.',
            tooltip: 'About {{minutes}} minutes remaining. You can turn this off manually.',
            unavailable: 'Background service diagnostics are unavailable.',
            error: 'Failed to change detailed capture',
          },
          export: {
            label: 'Export logs',
            description:
              'Create a ZIP with recent app and Engine diagnostics plus a coverage report in Downloads.',
            button: 'Export logs',
            exporting: 'Exporting...',
            success: 'Logs exported',
            offlineSuccess:
              'The background service was unavailable. Existing logs were exported without a live flush confirmation.',
            partialSuccess:
              'The package was exported with incomplete refresh or file coverage. See its manifest for details.',
            error: 'Failed to export logs',
            copyPath: 'Copy path',
            copySuccess: 'Export path copied',
            copyError: 'Failed to copy export path',
          },
        },
      },
    },
  },
};

type Texts = typeof en;

const zh: Texts = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: '日志',
          label: '日志目录',
          description: '打开存放应用日志的文件夹',
          button: '在文件管理器中打开',
        },
        logs: {
          debug: {
            label: '调试模式',
            description: '在应用和守护进程重启后提高本地诊断日志的详细程度。',
            confirmTitle: '启用调试模式？',
            confirmDescription:
              '调试模式会增加本地日志量，并可能包含更多运行时上下文。剪贴板内容仍不会被主动记录。确认后将立即重启应用和守护进程以应用更改。不再需要时请关闭它，并重启应用或守护进程以完全恢复正常日志。',
            confirm: '启用并重启',
            cancel: '取消',
            restartingTitle: '正在重启…',
            restartingDescription: '正在重启应用和后台守护进程以应用调试模式。请稍候，不要关闭此窗口。',
            restartToast: '请重启应用或守护进程，使日志更改完全生效。',
            error: '更改调试模式失败',
          },
          capture: {
            label: '记录详细日志',
            loading: '正在检查日志记录状态…',
            standard: '临时记录详细日志，10 分钟后自动停止。',
            active: '正在记录详细日志，约 {{minutes}} 分钟后自动停止。',
            tooltip: '约剩 {{minutes}} 分钟。你也可以手动关闭。',
            unavailable: '后台服务诊断不可用。',
            error: '更改详细记录失败',
          },
          export: {
            label: '导出日志',
            description: '在“下载”中创建包含近期应用和引擎诊断信息及覆盖报告的 ZIP。',
            button: '导出日志',
            exporting: '正在导出...',
            success: '日志已导出',
            offlineSuccess: '后台服务不可用。已导出现有日志，但未确认实时刷新。',
            partialSuccess: '导出的包刷新或文件覆盖不完整。详情请查看其清单。',
            error: '导出日志失败',
            copyPath: '复制路径',
            copySuccess: '已复制导出路径',
            copyError: '复制导出路径失败',
          },
        },
      },
    },
  },
};

const zhTW: Texts = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: '記錄',
          label: '記錄資料夾',
          description: '開啟存放應用程式記錄的資料夾',
          button: '在檔案管理員中開啟',
        },
        logs: {
          debug: {
            label: '偵錯模式',
            description: '在應用程式與常駐程式重新啟動後提高本機診斷記錄的詳細程度。',
            confirmTitle: '啟用偵錯模式？',
            confirmDescription:
              '偵錯模式會增加本機記錄量，並可能包含更多執行期間的內容。剪貼簿內容仍不會被主動記錄。確認後將立即重新啟動應用程式與常駐程式以套用變更。不再需要時請關閉，並重新啟動應用程式或常駐程式以完全恢復一般記錄。',
            confirm: '啟用並重新啟動',
            cancel: '取消',
            restartingTitle: '正在重新啟動…',
            restartingDescription:
              '正在重新啟動應用程式與背景常駐程式以套用偵錯模式。請稍候，不要關閉此視窗。',
            restartToast: '請重新啟動應用程式或常駐程式，讓記錄變更完全生效。',
            error: '變更偵錯模式失敗',
          },
          capture: {
            label: '擷取詳細記錄',
            loading: '正在檢查記錄狀態…',
            standard: '暫時記錄詳細記錄，10 分鐘後自動停止。',
            active: '正在記錄詳細記錄，約 {{minutes}} 分鐘後自動停止。',
            tooltip: '約剩 {{minutes}} 分鐘。你也可以手動關閉。',
            unavailable: '背景服務診斷無法使用。',
            error: '變更詳細擷取失敗',
          },
          export: {
            label: '匯出記錄',
            description: '在「下載」中建立包含近期應用程式與引擎診斷資訊及涵蓋報告的 ZIP。',
            button: '匯出記錄',
            exporting: '正在匯出...',
            success: '記錄已匯出',
            offlineSuccess: '背景服務無法使用。已匯出現有記錄，但未確認即時寫入。',
            partialSuccess: '匯出的封裝寫入或檔案涵蓋不完整。詳情請見其清單。',
            error: '匯出記錄失敗',
            copyPath: '複製路徑',
            copySuccess: '已複製匯出路徑',
            copyError: '複製匯出路徑失敗',
          },
        },
      },
    },
  },
};

const ja: Texts = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: 'ログ',
          label: 'ログフォルダー',
          description: 'アプリのログが保存されているフォルダーを開きます',
          button: 'ファイルマネージャーで開く',
        },
        logs: {
          debug: {
            label: 'デバッグモード',
            description: 'アプリとデーモンの再起動後、ローカル診断ログの詳細度を上げます。',
            confirmTitle: 'デバッグモードを有効にしますか？',
            confirmDescription:
              'デバッグモードではローカルのログ量が増え、より多くの実行時の情報が含まれることがあります。クリップボードの内容が積極的に記録されることはありません。確定するとすぐにアプリとデーモンを再起動して変更を適用します。不要になったらオフにし、アプリかデーモンを再起動して通常のログに戻してください。',
            confirm: '有効にして再起動',
            cancel: 'キャンセル',
            restartingTitle: '再起動中…',
            restartingDescription:
              'デバッグモードを適用するためにアプリとバックグラウンドデーモンを再起動しています。このウィンドウを閉じずにお待ちください。',
            restartToast: 'ログの変更を完全に反映するには、アプリかデーモンを再起動してください。',
            error: 'デバッグモードを変更できませんでした',
          },
          capture: {
            label: '詳細ログを記録',
            loading: 'ログの記録状態を確認しています…',
            standard: '詳細ログを一時的に記録します。10 分後に自動で停止します。',
            active: '詳細ログを記録中です。約 {{minutes}} 分後に自動で停止します。',
            tooltip: '残り約 {{minutes}} 分です。手動でオフにもできます。',
            unavailable: 'バックグラウンドサービスの診断は利用できません。',
            error: '詳細記録を変更できませんでした',
          },
          export: {
            label: 'ログをエクスポート',
            description:
              '最近のアプリとエンジンの診断情報とカバレッジレポートを含む ZIP をダウンロードに作成します。',
            button: 'ログをエクスポート',
            exporting: 'エクスポート中...',
            success: 'ログをエクスポートしました',
            offlineSuccess:
              'バックグラウンドサービスが利用できませんでした。既存のログを、最新の書き出しの確認なしでエクスポートしました。',
            partialSuccess:
              '更新またはファイルの範囲が不完全なままエクスポートされました。詳細はマニフェストを参照してください。',
            error: 'ログをエクスポートできませんでした',
            copyPath: 'パスをコピー',
            copySuccess: 'エクスポート先のパスをコピーしました',
            copyError: 'エクスポート先のパスをコピーできませんでした',
          },
        },
      },
    },
  },
};

const ru: Texts = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: 'Журналы',
          label: 'Папка журналов',
          description: 'Открыть папку, где хранятся журналы приложения',
          button: 'Открыть в файловом менеджере',
        },
        logs: {
          debug: {
            label: 'Режим отладки',
            description:
              'Повышает подробность локальных диагностических журналов после перезапуска приложения и службы.',
            confirmTitle: 'Включить режим отладки?',
            confirmDescription:
              'Режим отладки увеличивает объём локальных журналов и может добавлять больше сведений о работе. Содержимое буфера обмена по-прежнему не записывается намеренно. После подтверждения приложение и служба сразу перезапустятся, чтобы применить изменение. Выключите режим, когда он не нужен, и перезапустите приложение или службу, чтобы полностью вернуться к обычным журналам.',
            confirm: 'Включить и перезапустить',
            cancel: 'Отмена',
            restartingTitle: 'Перезапуск…',
            restartingDescription:
              'Приложение и фоновая служба перезапускаются, чтобы применить режим отладки. Подождите и не закрывайте это окно.',
            restartToast:
              'Перезапустите приложение или службу, чтобы изменение журналов полностью вступило в силу.',
            error: 'Не удалось изменить режим отладки',
          },
          capture: {
            label: 'Подробные журналы',
            loading: 'Проверка состояния записи журналов…',
            standard: 'Временно записывать подробные журналы. Запись остановится сама через 10 минут.',
            active: 'Идёт запись подробных журналов. Остановится примерно через {{minutes}} мин.',
            tooltip: 'Осталось примерно {{minutes}} мин. Можно выключить вручную.',
            unavailable: 'Диагностика фоновой службы недоступна.',
            error: 'Не удалось изменить запись подробных журналов',
          },
          export: {
            label: 'Экспорт журналов',
            description:
              'Создать в «Загрузках» ZIP с недавней диагностикой приложения и движка и отчётом о полноте.',
            button: 'Экспортировать журналы',
            exporting: 'Экспорт...',
            success: 'Журналы экспортированы',
            offlineSuccess:
              'Фоновая служба была недоступна. Имеющиеся журналы экспортированы без подтверждения их сброса на диск.',
            partialSuccess:
              'Пакет экспортирован с неполным обновлением или охватом файлов. Подробности в его манифесте.',
            error: 'Не удалось экспортировать журналы',
            copyPath: 'Копировать путь',
            copySuccess: 'Путь экспорта скопирован',
            copyError: 'Не удалось скопировать путь экспорта',
          },
        },
      },
    },
  },
};

const pt: Texts = {
  settings: {
    sections: {
      general: {
        logsDirectory: {
          title: 'Registros',
          label: 'Pasta de registros',
          description: 'Abrir a pasta onde os registros do aplicativo ficam guardados',
          button: 'Abrir no gerenciador de arquivos',
        },
        logs: {
          debug: {
            label: 'Modo de depuração',
            description:
              'Aumenta o detalhe dos registros de diagnóstico locais depois que o app e o daemon reiniciam.',
            confirmTitle: 'Ativar o modo de depuração?',
            confirmDescription:
              'O modo de depuração aumenta o volume de registros locais e pode incluir mais contexto de execução. O conteúdo da área de transferência continua sem ser registrado ativamente. Ao confirmar, o app e o daemon reiniciam na hora para aplicar a mudança. Desative quando não precisar mais e reinicie o app ou o daemon para voltar totalmente aos registros normais.',
            confirm: 'Ativar e reiniciar',
            cancel: 'Cancelar',
            restartingTitle: 'Reiniciando…',
            restartingDescription:
              'Reiniciando o app e o daemon em segundo plano para aplicar o modo de depuração. Aguarde e não feche esta janela.',
            restartToast:
              'Reinicie o app ou o daemon para que a mudança nos registros tenha efeito completo.',
            error: 'Falha ao mudar o modo de depuração',
          },
          capture: {
            label: 'Gravar registros detalhados',
            loading: 'Verificando o estado da gravação de registros…',
            standard: 'Gravar registros detalhados temporariamente. Para sozinho após 10 minutos.',
            active: 'Gravando registros detalhados. Para sozinho em cerca de {{minutes}} minutos.',
            tooltip: 'Cerca de {{minutes}} minutos restantes. Você pode desativar manualmente.',
            unavailable: 'O diagnóstico do serviço em segundo plano não está disponível.',
            error: 'Falha ao mudar a gravação detalhada',
          },
          export: {
            label: 'Exportar registros',
            description:
              'Criar em Downloads um ZIP com diagnósticos recentes do app e do motor e um relatório de cobertura.',
            button: 'Exportar registros',
            exporting: 'Exportando...',
            success: 'Registros exportados',
            offlineSuccess:
              'O serviço em segundo plano estava indisponível. Os registros existentes foram exportados sem confirmação de gravação ao vivo.',
            partialSuccess:
              'O pacote foi exportado com atualização ou cobertura de arquivos incompleta. Veja o manifesto para detalhes.',
            error: 'Falha ao exportar registros',
            copyPath: 'Copiar caminho',
            copySuccess: 'Caminho da exportação copiado',
            copyError: 'Falha ao copiar o caminho da exportação',
          },
        },
      },
    },
  },
};

export const diagnosticsTexts = { en, zh, zhTW, ja, ru, pt };
