/** Texts of the quick panel page. */
const en = {
  quickPanel: {
    loading: 'Connecting clipboard history...',
    unavailable: 'Clipboard history is unavailable right now.',
    history: {
      locked: {
        title: 'Clipboard is locked',
        description: 'Unlock to access your clipboard history',
        action: 'Unlock',
        unlocking: 'Unlocking...',
        openFailed: 'Could not open the unlock window. Try again from the main window.',
      },
      status: {
        close: 'esc close',
      },
    },
    list: {
      loading: 'Loading…',
      searching: 'Searching…',
      noResults: 'No results found',
      noResultsHint: 'Try different keywords or filters',
      label: 'Clipboard history items',
      empty: '(empty)',
    },
    tags: {
      expand: 'Expand',
      collapse: 'Collapse',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ delete',
  },
};

type Texts = typeof en;

const zh: Texts = {
  quickPanel: {
    loading: '正在连接剪贴板历史...',
    unavailable: '剪贴板历史暂时不可用。',
    history: {
      locked: {
        title: '剪贴板已锁定',
        description: '解锁以访问剪贴板历史',
        action: '解锁',
        unlocking: '正在解锁...',
        openFailed: '无法打开解锁窗口，请在主窗口中重试。',
      },
      status: {
        close: 'esc 关闭',
      },
    },
    list: {
      loading: '加载中…',
      searching: '搜索中…',
      noResults: '未找到结果',
      noResultsHint: '请尝试其他关键词或筛选条件',
      label: '剪贴板历史条目',
      empty: '（空）',
    },
    tags: {
      expand: '展开',
      collapse: '收起',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ 删除',
  },
};

const zhTW: Texts = {
  quickPanel: {
    loading: '正在連線剪貼簿歷史...',
    unavailable: '剪貼簿歷史暫時無法使用。',
    history: {
      locked: {
        title: '剪貼簿已鎖定',
        description: '解鎖以存取剪貼簿歷史',
        action: '解鎖',
        unlocking: '正在解鎖...',
        openFailed: '無法開啟解鎖視窗，請從主視窗再試一次。',
      },
      status: {
        close: 'esc 關閉',
      },
    },
    list: {
      loading: '載入中…',
      searching: '搜尋中…',
      noResults: '找不到結果',
      noResultsHint: '請嘗試其他關鍵字或篩選條件',
      label: '剪貼簿歷史項目',
      empty: '（空）',
    },
    tags: {
      expand: '展開',
      collapse: '收合',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ 刪除',
  },
};

const ja: Texts = {
  quickPanel: {
    loading: 'クリップボード履歴に接続しています...',
    unavailable: '現在クリップボード履歴を利用できません。',
    history: {
      locked: {
        title: 'クリップボードはロックされています',
        description: 'ロックを解除してクリップボード履歴にアクセス',
        action: 'ロック解除',
        unlocking: 'ロック解除中...',
        openFailed: 'ロック解除ウィンドウを開けませんでした。メインウィンドウからもう一度お試しください。',
      },
      status: {
        close: 'esc 閉じる',
      },
    },
    list: {
      loading: '読み込み中…',
      searching: '検索中…',
      noResults: '結果が見つかりません',
      noResultsHint: '別のキーワードやフィルターをお試しください',
      label: 'クリップボード履歴の項目',
      empty: '（空）',
    },
    tags: {
      expand: '展開',
      collapse: '折りたたむ',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ 削除',
  },
};

const ru: Texts = {
  quickPanel: {
    loading: 'Подключение к истории буфера обмена...',
    unavailable: 'История буфера обмена сейчас недоступна.',
    history: {
      locked: {
        title: 'Буфер обмена заблокирован',
        description: 'Разблокируйте, чтобы открыть историю буфера обмена',
        action: 'Разблокировать',
        unlocking: 'Разблокировка...',
        openFailed: 'Не удалось открыть окно разблокировки. Попробуйте снова из главного окна.',
      },
      status: {
        close: 'esc закрыть',
      },
    },
    list: {
      loading: 'Загрузка…',
      searching: 'Поиск…',
      noResults: 'Ничего не найдено',
      noResultsHint: 'Попробуйте другие слова или фильтры',
      label: 'Элементы истории буфера обмена',
      empty: '(пусто)',
    },
    tags: {
      expand: 'Развернуть',
      collapse: 'Свернуть',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ удалить',
  },
};

const pt: Texts = {
  quickPanel: {
    loading: 'Conectando ao histórico da área de transferência...',
    unavailable: 'O histórico da área de transferência não está disponível agora.',
    history: {
      locked: {
        title: 'A área de transferência está bloqueada',
        description: 'Desbloqueie para acessar o histórico da área de transferência',
        action: 'Desbloquear',
        unlocking: 'Desbloqueando...',
        openFailed: 'Não foi possível abrir a janela de desbloqueio. Tente novamente pela janela principal.',
      },
      status: {
        close: 'esc fechar',
      },
    },
    list: {
      loading: 'Carregando…',
      searching: 'Pesquisando…',
      noResults: 'Nenhum resultado encontrado',
      noResultsHint: 'Tente outras palavras-chave ou filtros',
      label: 'Itens do histórico da área de transferência',
      empty: '(vazio)',
    },
    tags: {
      expand: 'Expandir',
      collapse: 'Recolher',
    },
  },
  previewPanel: {
    deleteHint: '{{modifier}}⌫ excluir',
  },
};

export const quickPanelTexts = { en, zh, zhTW, ja, ru, pt };
