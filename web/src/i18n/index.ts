import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';
import enUS from './locales/en-US';
import jaJP from './locales/ja-JP';
import ptBR from './locales/pt-BR';
import ruRU from './locales/ru-RU';
import zhCN from './locales/zh-CN';
import zhTW from './locales/zh-TW';
import { diagnosticsTexts } from './diagnostics-texts';
import { backupTexts } from './backup-texts';
import { FALLBACK_LANGUAGE, getInitialLanguage, persistLanguage } from './languages';
import { deviceTexts } from './device-texts';
import { devicesPageTexts } from './devices-page-texts';
import { appearanceTexts } from './appearance-texts';
import { historyTexts } from './history-texts';
import { setupTexts } from './setup-texts';
import { settingsTextsEn } from './settings-texts';
import { settingsTextsJa } from './settings-texts.ja';
import { settingsTextsPt } from './settings-texts.pt';
import { settingsTextsRu } from './settings-texts.ru';
import { settingsTextsZh } from './settings-texts.zh';
import { settingsTextsZhTW } from './settings-texts.zh-TW';
import { quickPanelTexts } from './quick-panel-texts';
import { shortcutTexts } from './shortcut-texts';
import { shortcutSettingsTexts } from './shortcut-settings-texts';
import { storageTexts } from './storage-texts';
import { unlockTexts } from './unlock-texts';
import { updateTexts } from './update-texts';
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

/** One feature's texts per language; a feature without Traditional Chinese shows its Simplified. */
interface FeatureTexts {
  en: object;
  zh: object;
  zhTW?: object;
  ja: object;
  ru: object;
  pt: object;
}

const settingsTexts: FeatureTexts = {
  en: settingsTextsEn,
  zh: settingsTextsZh,
  zhTW: settingsTextsZhTW,
  ja: settingsTextsJa,
  ru: settingsTextsRu,
  pt: settingsTextsPt,
};

// Each feature keeps its texts in its own module; adding one is one line here.
const FEATURES: readonly FeatureTexts[] = [
  deviceTexts,
  setupTexts,
  upgradeProgressTexts,
  unlockTexts,
  shortcutTexts,
  shortcutSettingsTexts,
  settingsTexts,
  diagnosticsTexts,
  storageTexts,
  backupTexts,
  appearanceTexts,
  updateTexts,
  historyTexts,
  devicesPageTexts,
  quickPanelTexts,
];

const textsOf = (language: keyof FeatureTexts) =>
  FEATURES.map((feature) => feature[language] ?? (language === 'zhTW' ? feature.zh : {}));

// Feature texts come first so each language's own translations override them.
const zhCNTexts = mergeTexts(...textsOf('zh'), zhCN);
const resources = {
  'zh-CN': { translation: zhCNTexts },
  // The Traditional Chinese interface shows the Simplified Chinese start-up and upgrade texts.
  'zh-TW': {
    translation: mergeTexts(...textsOf('zhTW'), zhTW, {
      upgradeProgress: zhCNTexts.upgradeProgress as Tree,
    }),
  },
  'en-US': { translation: mergeTexts(...textsOf('en'), enUS) },
  'ja-JP': { translation: mergeTexts(...textsOf('ja'), jaJP) },
  'ru-RU': { translation: mergeTexts(...textsOf('ru'), ruRU) },
  'pt-BR': { translation: mergeTexts(...textsOf('pt'), ptBR) },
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
