import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';
import enUS from './locales/en-US';
import jaJP from './locales/ja-JP';
import ptBR from './locales/pt-BR';
import ruRU from './locales/ru-RU';
import zhCN from './locales/zh-CN';
import zhTW from './locales/zh-TW';
import { FALLBACK_LANGUAGE, getInitialLanguage, persistLanguage } from './languages';
import { deviceTexts } from './device-texts';
import { historyTexts } from './history-texts';
import { setupTexts } from './setup-texts';
import { shortcutTexts } from './shortcut-texts';
import { upgradeProgressTexts } from './upgrade-progress';

export * from './languages';

type Tree = { [key: string]: string | Tree };

/** Later trees win key by key; nested sections are merged, not replaced. */
export function mergeTexts(...trees: object[]): Tree {
  const out: Tree = {};
  for (const tree of trees as Tree[]) {
    for (const [key, value] of Object.entries(tree)) {
      const existing = out[key];
      out[key] =
        typeof value === 'object' && typeof existing === 'object' ? mergeTexts(existing, value) : value;
    }
  }
  return out;
}

// Feature texts come first so each language's own translations override them.
const zhCNTexts = mergeTexts(
  setupTexts.zh,
  upgradeProgressTexts.zh,
  deviceTexts.zh,
  historyTexts.zh,
  shortcutTexts.zh,
  zhCN,
);
const resources = {
  'zh-CN': { translation: zhCNTexts },
  // The Traditional Chinese interface shows the Simplified Chinese start-up and upgrade texts.
  'zh-TW': {
    translation: mergeTexts(
      setupTexts.zhTW,
      upgradeProgressTexts.zh,
      deviceTexts.zhTW,
      historyTexts.zhTW,
      shortcutTexts.zhTW,
      zhTW,
      {
        upgradeProgress: zhCNTexts.upgradeProgress as Tree,
      },
    ),
  },
  'en-US': {
    translation: mergeTexts(
      setupTexts.en,
      upgradeProgressTexts.en,
      deviceTexts.en,
      historyTexts.en,
      shortcutTexts.en,
      enUS,
    ),
  },
  'ja-JP': {
    translation: mergeTexts(
      setupTexts.ja,
      upgradeProgressTexts.ja,
      deviceTexts.ja,
      historyTexts.ja,
      shortcutTexts.ja,
      jaJP,
    ),
  },
  'ru-RU': {
    translation: mergeTexts(
      setupTexts.ru,
      upgradeProgressTexts.ru,
      deviceTexts.ru,
      historyTexts.ru,
      shortcutTexts.ru,
      ruRU,
    ),
  },
  'pt-BR': {
    translation: mergeTexts(
      setupTexts.pt,
      upgradeProgressTexts.pt,
      deviceTexts.pt,
      historyTexts.pt,
      shortcutTexts.pt,
      ptBR,
    ),
  },
};

const initialLanguage = getInitialLanguage();

void i18n.use(initReactI18next).init({
  resources,
  lng: initialLanguage,
  fallbackLng: FALLBACK_LANGUAGE,
  interpolation: { escapeValue: false },
  returnNull: false,
  initAsync: false,
});

persistLanguage(initialLanguage);

export default i18n;
