/** Texts of the storage settings: usage, data, retention and the search index. */

const en = {
  common: { retry: 'Retry', refresh: 'Refresh' },
  clipboard: { cancelLabel: 'Cancel' },
  settings: {
    sectionHeadings: { historyRetention: 'History retention' },
    sections: {
      security: {
        autoUnlock: { label: 'Auto unlock', description: 'Automatically unlock from keychain on startup' },
        loadError: 'Failed to load settings:',
      },
      storage: {
        loadError: 'Failed to load storage settings:',
        storageUsage: {
          label: 'Storage usage',
          total: 'Total',
          database: 'Database',
          blobVault: 'Blob vault',
          cache: 'Cache',
          logs: 'Logs',
        },
        dataDirectory: {
          label: 'Data directory',
          description: 'Open the folder where application data is stored',
          button: 'Open in file manager',
        },
        confirmBeforeDelete: {
          label: 'Confirm before deleting',
          description: 'Ask for confirmation before deleting a single history item',
        },
        clearCache: {
          label: 'Clear cache',
          description: 'Remove cached thumbnails and temporary files',
          button: 'Clear cache',
          clearing: 'Clearing...',
        },
        clearHistory: {
          label: 'Clear history',
          description: 'Delete all clipboard history and free up storage space',
          button: 'Clear all',
          clearing: 'Clearing...',
          dialogTitle: 'Confirm clear history',
          dialogDescription: 'This will delete all clipboard history and cannot be undone.',
          dialogConfirm: 'Clear history',
        },
        autoClearHistory: {
          label: 'Auto-clear history',
          description: 'Automatically clean up old clipboard entries based on retention rules',
        },
        historyRetention: {
          label: 'History retention',
          description: 'Maximum retention time for clipboard history',
          days: '{{days}} days',
        },
        maxHistoryItems: {
          label: 'Max history items',
          description: 'Maximum number of clipboard entries to keep',
          items: '{{count}} items',
          unlimited: 'Unlimited',
        },
        skipPinned: {
          label: 'Skip pinned items',
          description: 'Pinned items are excluded from automatic cleanup',
        },
        searchIndex: {
          label: 'Search index',
          status: 'Index status',
          statusDescription: 'Current state of the full-text search index',
          ready: 'Ready',
          rebuilding: 'Rebuilding…',
          unavailable: 'Unavailable',
          lastRebuilt: 'Last rebuilt',
          lastRebuiltDescription: 'Time of the last successful index rebuild',
          never: 'Never',
          rebuild: 'Rebuild index',
          rebuildDescription: 'Manually trigger a full rebuild of the search index',
          rebuildButton: 'Rebuild',
          rebuildingButton: 'Rebuilding…',
        },
      },
    },
  },
};

type Texts = typeof en;

const zh: Texts = {
  common: { retry: '重试', refresh: '刷新' },
  clipboard: { cancelLabel: '取消' },
  settings: {
    sectionHeadings: { historyRetention: '历史保留' },
    sections: {
      security: {
        autoUnlock: { label: '自动解锁', description: '启动时自动从钥匙串解锁' },
        loadError: '加载设置失败：',
      },
      storage: {
        loadError: '加载存储设置失败：',
        storageUsage: {
          label: '存储占用',
          total: '总计',
          database: '数据库',
          blobVault: '文件库',
          cache: '缓存',
          logs: '日志',
        },
        dataDirectory: {
          label: '数据目录',
          description: '打开存放应用数据的文件夹',
          button: '在文件管理器中打开',
        },
        confirmBeforeDelete: { label: '删除前确认', description: '删除单条历史记录前请求确认' },
        clearCache: {
          label: '清除缓存',
          description: '移除缓存的缩略图和临时文件',
          button: '清除缓存',
          clearing: '正在清除...',
        },
        clearHistory: {
          label: '清除历史',
          description: '删除全部剪贴板历史并释放存储空间',
          button: '全部清除',
          clearing: '正在清除...',
          dialogTitle: '确认清除历史',
          dialogDescription: '这将删除全部剪贴板历史，且无法撤销。',
          dialogConfirm: '清除历史',
        },
        autoClearHistory: { label: '自动清理历史', description: '根据保留规则自动清理旧的剪贴板条目' },
        historyRetention: {
          label: '历史保留时间',
          description: '剪贴板历史的最长保留时间',
          days: '{{days}} 天',
        },
        maxHistoryItems: {
          label: '最多历史条目',
          description: '最多保留的剪贴板条目数',
          items: '{{count}} 条',
          unlimited: '不限',
        },
        skipPinned: { label: '跳过置顶条目', description: '置顶条目不参与自动清理' },
        searchIndex: {
          label: '搜索索引',
          status: '索引状态',
          statusDescription: '全文搜索索引的当前状态',
          ready: '就绪',
          rebuilding: '正在重建…',
          unavailable: '不可用',
          lastRebuilt: '上次重建',
          lastRebuiltDescription: '上次成功重建索引的时间',
          never: '从未',
          rebuild: '重建索引',
          rebuildDescription: '手动完整重建搜索索引',
          rebuildButton: '重建',
          rebuildingButton: '正在重建…',
        },
      },
    },
  },
};

const zhTW: Texts = {
  common: { retry: '重試', refresh: '重新整理' },
  clipboard: { cancelLabel: '取消' },
  settings: {
    sectionHeadings: { historyRetention: '歷史保留' },
    sections: {
      security: {
        autoUnlock: { label: '自動解鎖', description: '啟動時自動從鑰匙圈解鎖' },
        loadError: '載入設定失敗：',
      },
      storage: {
        loadError: '載入儲存空間設定失敗：',
        storageUsage: {
          label: '儲存空間使用量',
          total: '總計',
          database: '資料庫',
          blobVault: '檔案庫',
          cache: '快取',
          logs: '記錄',
        },
        dataDirectory: {
          label: '資料資料夾',
          description: '開啟存放應用程式資料的資料夾',
          button: '在檔案管理員中開啟',
        },
        confirmBeforeDelete: { label: '刪除前確認', description: '刪除單筆歷史項目前先確認' },
        clearCache: {
          label: '清除快取',
          description: '移除快取的縮圖與暫存檔',
          button: '清除快取',
          clearing: '正在清除...',
        },
        clearHistory: {
          label: '清除歷史',
          description: '刪除所有剪貼簿歷史並釋放儲存空間',
          button: '全部清除',
          clearing: '正在清除...',
          dialogTitle: '確認清除歷史',
          dialogDescription: '這將刪除所有剪貼簿歷史，且無法復原。',
          dialogConfirm: '清除歷史',
        },
        autoClearHistory: { label: '自動清除歷史', description: '依保留規則自動清理舊的剪貼簿項目' },
        historyRetention: {
          label: '歷史保留時間',
          description: '剪貼簿歷史的最長保留時間',
          days: '{{days}} 天',
        },
        maxHistoryItems: {
          label: '最多歷史項目',
          description: '最多保留的剪貼簿項目數',
          items: '{{count}} 筆',
          unlimited: '不限',
        },
        skipPinned: { label: '略過釘選項目', description: '釘選項目不參與自動清理' },
        searchIndex: {
          label: '搜尋索引',
          status: '索引狀態',
          statusDescription: '全文搜尋索引目前的狀態',
          ready: '就緒',
          rebuilding: '正在重建…',
          unavailable: '無法使用',
          lastRebuilt: '上次重建',
          lastRebuiltDescription: '上次成功重建索引的時間',
          never: '從未',
          rebuild: '重建索引',
          rebuildDescription: '手動完整重建搜尋索引',
          rebuildButton: '重建',
          rebuildingButton: '正在重建…',
        },
      },
    },
  },
};

const ja: Texts = {
  common: { retry: '再試行', refresh: '更新' },
  clipboard: { cancelLabel: 'キャンセル' },
  settings: {
    sectionHeadings: { historyRetention: '履歴の保持' },
    sections: {
      security: {
        autoUnlock: {
          label: '自動ロック解除',
          description: '起動時にキーチェーンから自動でロックを解除します',
        },
        loadError: '設定を読み込めませんでした：',
      },
      storage: {
        loadError: 'ストレージ設定を読み込めませんでした：',
        storageUsage: {
          label: 'ストレージ使用量',
          total: '合計',
          database: 'データベース',
          blobVault: 'ファイル保管庫',
          cache: 'キャッシュ',
          logs: 'ログ',
        },
        dataDirectory: {
          label: 'データフォルダー',
          description: 'アプリのデータが保存されているフォルダーを開きます',
          button: 'ファイルマネージャーで開く',
        },
        confirmBeforeDelete: { label: '削除前に確認', description: '履歴を 1 件削除する前に確認します' },
        clearCache: {
          label: 'キャッシュを消去',
          description: 'キャッシュされたサムネイルと一時ファイルを削除します',
          button: 'キャッシュを消去',
          clearing: '消去中...',
        },
        clearHistory: {
          label: '履歴を消去',
          description: 'クリップボード履歴をすべて削除して空き容量を増やします',
          button: 'すべて消去',
          clearing: '消去中...',
          dialogTitle: '履歴の消去の確認',
          dialogDescription: 'クリップボード履歴がすべて削除されます。元に戻せません。',
          dialogConfirm: '履歴を消去',
        },
        autoClearHistory: {
          label: '履歴を自動消去',
          description: '保持ルールに基づいて古いクリップボード項目を自動で整理します',
        },
        historyRetention: {
          label: '履歴の保持期間',
          description: 'クリップボード履歴を保持する最長期間',
          days: '{{days}} 日',
        },
        maxHistoryItems: {
          label: '履歴の最大件数',
          description: '保持するクリップボード項目の最大数',
          items: '{{count}} 件',
          unlimited: '無制限',
        },
        skipPinned: { label: 'ピン留めを除外', description: 'ピン留めした項目は自動消去の対象外です' },
        searchIndex: {
          label: '検索インデックス',
          status: 'インデックスの状態',
          statusDescription: '全文検索インデックスの現在の状態',
          ready: '準備完了',
          rebuilding: '再構築中…',
          unavailable: '利用不可',
          lastRebuilt: '最終再構築',
          lastRebuiltDescription: '最後にインデックスの再構築に成功した日時',
          never: 'なし',
          rebuild: 'インデックスを再構築',
          rebuildDescription: '検索インデックスを手動で完全に再構築します',
          rebuildButton: '再構築',
          rebuildingButton: '再構築中…',
        },
      },
    },
  },
};

const ru: Texts = {
  common: { retry: 'Повторить', refresh: 'Обновить' },
  clipboard: { cancelLabel: 'Отмена' },
  settings: {
    sectionHeadings: { historyRetention: 'Хранение истории' },
    sections: {
      security: {
        autoUnlock: {
          label: 'Автоматическая разблокировка',
          description: 'Автоматически разблокировать из связки ключей при запуске',
        },
        loadError: 'Не удалось загрузить настройки:',
      },
      storage: {
        loadError: 'Не удалось загрузить настройки хранилища:',
        storageUsage: {
          label: 'Использование хранилища',
          total: 'Всего',
          database: 'База данных',
          blobVault: 'Хранилище файлов',
          cache: 'Кэш',
          logs: 'Журналы',
        },
        dataDirectory: {
          label: 'Папка данных',
          description: 'Открыть папку, где хранятся данные приложения',
          button: 'Открыть в файловом менеджере',
        },
        confirmBeforeDelete: {
          label: 'Подтверждать удаление',
          description: 'Спрашивать подтверждение перед удалением одного элемента истории',
        },
        clearCache: {
          label: 'Очистить кэш',
          description: 'Удалить кэшированные миниатюры и временные файлы',
          button: 'Очистить кэш',
          clearing: 'Очистка...',
        },
        clearHistory: {
          label: 'Очистить историю',
          description: 'Удалить всю историю буфера обмена и освободить место',
          button: 'Очистить всё',
          clearing: 'Очистка...',
          dialogTitle: 'Подтвердите очистку истории',
          dialogDescription: 'Вся история буфера обмена будет удалена без возможности восстановления.',
          dialogConfirm: 'Очистить историю',
        },
        autoClearHistory: {
          label: 'Автоочистка истории',
          description: 'Автоматически удалять старые записи буфера обмена по правилам хранения',
        },
        historyRetention: {
          label: 'Срок хранения истории',
          description: 'Максимальный срок хранения истории буфера обмена',
          days: '{{days}} дн.',
        },
        maxHistoryItems: {
          label: 'Максимум записей',
          description: 'Максимальное число хранимых записей буфера обмена',
          items: '{{count}} записей',
          unlimited: 'Без ограничений',
        },
        skipPinned: {
          label: 'Не трогать закреплённые',
          description: 'Закреплённые записи не удаляются автоматически',
        },
        searchIndex: {
          label: 'Поисковый индекс',
          status: 'Состояние индекса',
          statusDescription: 'Текущее состояние полнотекстового поискового индекса',
          ready: 'Готов',
          rebuilding: 'Перестраивается…',
          unavailable: 'Недоступен',
          lastRebuilt: 'Последняя перестройка',
          lastRebuiltDescription: 'Время последней успешной перестройки индекса',
          never: 'Никогда',
          rebuild: 'Перестроить индекс',
          rebuildDescription: 'Вручную запустить полную перестройку поискового индекса',
          rebuildButton: 'Перестроить',
          rebuildingButton: 'Перестраивается…',
        },
      },
    },
  },
};

const pt: Texts = {
  common: { retry: 'Tentar novamente', refresh: 'Atualizar' },
  clipboard: { cancelLabel: 'Cancelar' },
  settings: {
    sectionHeadings: { historyRetention: 'Retenção do histórico' },
    sections: {
      security: {
        autoUnlock: {
          label: 'Desbloqueio automático',
          description: 'Desbloquear automaticamente pelo chaveiro ao iniciar',
        },
        loadError: 'Falha ao carregar as configurações:',
      },
      storage: {
        loadError: 'Falha ao carregar as configurações de armazenamento:',
        storageUsage: {
          label: 'Uso de armazenamento',
          total: 'Total',
          database: 'Banco de dados',
          blobVault: 'Cofre de arquivos',
          cache: 'Cache',
          logs: 'Registros',
        },
        dataDirectory: {
          label: 'Pasta de dados',
          description: 'Abrir a pasta onde os dados do aplicativo ficam guardados',
          button: 'Abrir no gerenciador de arquivos',
        },
        confirmBeforeDelete: {
          label: 'Confirmar antes de excluir',
          description: 'Pedir confirmação antes de excluir um item do histórico',
        },
        clearCache: {
          label: 'Limpar cache',
          description: 'Remover miniaturas em cache e arquivos temporários',
          button: 'Limpar cache',
          clearing: 'Limpando...',
        },
        clearHistory: {
          label: 'Limpar histórico',
          description: 'Excluir todo o histórico da área de transferência e liberar espaço',
          button: 'Limpar tudo',
          clearing: 'Limpando...',
          dialogTitle: 'Confirmar limpeza do histórico',
          dialogDescription:
            'Isto excluirá todo o histórico da área de transferência e não pode ser desfeito.',
          dialogConfirm: 'Limpar histórico',
        },
        autoClearHistory: {
          label: 'Limpar histórico automaticamente',
          description: 'Limpar itens antigos da área de transferência conforme as regras de retenção',
        },
        historyRetention: {
          label: 'Retenção do histórico',
          description: 'Tempo máximo de retenção do histórico',
          days: '{{days}} dias',
        },
        maxHistoryItems: {
          label: 'Máximo de itens',
          description: 'Número máximo de itens da área de transferência a manter',
          items: '{{count}} itens',
          unlimited: 'Ilimitado',
        },
        skipPinned: {
          label: 'Ignorar itens fixados',
          description: 'Itens fixados ficam fora da limpeza automática',
        },
        searchIndex: {
          label: 'Índice de busca',
          status: 'Estado do índice',
          statusDescription: 'Estado atual do índice de busca de texto completo',
          ready: 'Pronto',
          rebuilding: 'Reconstruindo…',
          unavailable: 'Indisponível',
          lastRebuilt: 'Última reconstrução',
          lastRebuiltDescription: 'Horário da última reconstrução bem-sucedida do índice',
          never: 'Nunca',
          rebuild: 'Reconstruir índice',
          rebuildDescription: 'Iniciar manualmente uma reconstrução completa do índice de busca',
          rebuildButton: 'Reconstruir',
          rebuildingButton: 'Reconstruindo…',
        },
      },
    },
  },
};

export const storageTexts = { en, zh, zhTW, ja, ru, pt };
