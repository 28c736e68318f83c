/** Texts of the in-page shortcuts: the action labels and the conflict messages. */
const en = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: 'Increase window size',
          quickPanelWindowDecrease: 'Decrease window size',
          quickPanelTextIncrease: 'Increase text size',
          quickPanelTextDecrease: 'Decrease text size',
          goSettings: 'Go to settings',
          toggleQuickPanel: 'Toggle quick panel',
          zoomIn: 'Zoom in',
          zoomOut: 'Zoom out',
          favoriteClipboardItem: 'Favorite current clipboard item',
          searchHistory: 'Search history',
        },
        issues: {
          sameScope: 'Shortcut conflict in same scope: {{key}}',
          sameLayer: 'Same key used in another scope on this layer: {{key}}',
          shadowedByHigher: 'Will be shadowed when a higher layer is active: {{key}}',
          shadowsLower: 'Will shadow shortcuts on lower layers: {{key}}',
        },
      },
    },
  },
};

type Texts = typeof en;

const zh: Texts = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: '增大窗口',
          quickPanelWindowDecrease: '缩小窗口',
          quickPanelTextIncrease: '增大文字',
          quickPanelTextDecrease: '缩小文字',
          goSettings: '前往设置',
          toggleQuickPanel: '切换快捷面板',
          zoomIn: '放大',
          zoomOut: '缩小',
          favoriteClipboardItem: '收藏当前剪贴板条目',
          searchHistory: '搜索历史',
        },
        issues: {
          sameScope: '同一作用域中的快捷键冲突：{{key}}',
          sameLayer: '同一层级的其他作用域已使用此按键：{{key}}',
          shadowedByHigher: '更高层级激活时将被遮蔽：{{key}}',
          shadowsLower: '将遮蔽较低层级的快捷键：{{key}}',
        },
      },
    },
  },
};

const zhTW: Texts = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: '放大視窗',
          quickPanelWindowDecrease: '縮小視窗',
          quickPanelTextIncrease: '放大文字',
          quickPanelTextDecrease: '縮小文字',
          goSettings: '前往設定',
          toggleQuickPanel: '切換快速面板',
          zoomIn: '放大',
          zoomOut: '縮小',
          favoriteClipboardItem: '收藏目前的剪貼簿項目',
          searchHistory: '搜尋歷史',
        },
        issues: {
          sameScope: '同一作用域中的快捷鍵衝突：{{key}}',
          sameLayer: '同一層級的其他作用域已使用此按鍵：{{key}}',
          shadowedByHigher: '較高層級啟用時將被遮蔽：{{key}}',
          shadowsLower: '將遮蔽較低層級的快捷鍵：{{key}}',
        },
      },
    },
  },
};

const ja: Texts = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: 'ウィンドウを大きく',
          quickPanelWindowDecrease: 'ウィンドウを小さく',
          quickPanelTextIncrease: '文字を大きく',
          quickPanelTextDecrease: '文字を小さく',
          goSettings: '設定を開く',
          toggleQuickPanel: 'クイックパネルの切り替え',
          zoomIn: '拡大',
          zoomOut: '縮小',
          favoriteClipboardItem: '現在のクリップボード項目をお気に入りに追加',
          searchHistory: '履歴を検索',
        },
        issues: {
          sameScope: '同じスコープ内でショートカットが競合しています: {{key}}',
          sameLayer: '同じレイヤーの別のスコープで使用されているキーです: {{key}}',
          shadowedByHigher: '上位のレイヤーが有効なときは無効になります: {{key}}',
          shadowsLower: '下位のレイヤーのショートカットを隠します: {{key}}',
        },
      },
    },
  },
};

const ru: Texts = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: 'Увеличить окно',
          quickPanelWindowDecrease: 'Уменьшить окно',
          quickPanelTextIncrease: 'Увеличить текст',
          quickPanelTextDecrease: 'Уменьшить текст',
          goSettings: 'Открыть настройки',
          toggleQuickPanel: 'Показать или скрыть быструю панель',
          zoomIn: 'Увеличить масштаб',
          zoomOut: 'Уменьшить масштаб',
          favoriteClipboardItem: 'Добавить текущую запись в избранное',
          searchHistory: 'Поиск по истории',
        },
        issues: {
          sameScope: 'Конфликт сочетаний в одной области: {{key}}',
          sameLayer: 'Эта клавиша уже используется в другой области этого уровня: {{key}}',
          shadowedByHigher: 'Будет перекрыто, когда активен более высокий уровень: {{key}}',
          shadowsLower: 'Перекроет сочетания более низких уровней: {{key}}',
        },
      },
    },
  },
};

const pt: Texts = {
  settings: {
    sections: {
      shortcuts: {
        actions: {
          quickPanelWindowIncrease: 'Aumentar a janela',
          quickPanelWindowDecrease: 'Diminuir a janela',
          quickPanelTextIncrease: 'Aumentar o texto',
          quickPanelTextDecrease: 'Diminuir o texto',
          goSettings: 'Ir para as configurações',
          toggleQuickPanel: 'Alternar painel rápido',
          zoomIn: 'Aumentar zoom',
          zoomOut: 'Diminuir zoom',
          favoriteClipboardItem: 'Favoritar o item atual da área de transferência',
          searchHistory: 'Pesquisar no histórico',
        },
        issues: {
          sameScope: 'Conflito de atalho no mesmo escopo: {{key}}',
          sameLayer: 'A mesma tecla é usada em outro escopo desta camada: {{key}}',
          shadowedByHigher: 'Será encoberto quando uma camada superior estiver ativa: {{key}}',
          shadowsLower: 'Encobrirá atalhos de camadas inferiores: {{key}}',
        },
      },
    },
  },
};

export const shortcutTexts = { en, zh, zhTW, ja, ru, pt };
