/**
 * Every feature's texts in every language. Nothing the pages run imports this module: the build
 * turns it into one small module per language (vite/language-texts.ts), and a page loads only the
 * language it shows.
 */
import enUS from './locales/en-US';
import jaJP from './locales/ja-JP';
import ptBR from './locales/pt-BR';
import ruRU from './locales/ru-RU';
import zhCN from './locales/zh-CN';
import zhTW from './locales/zh-TW';
import { diagnosticsTexts } from './diagnostics-texts';
import { backupTexts } from './backup-texts';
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
import { FALLBACK_LANGUAGE, type SupportedLanguage } from './languages';

export type Tree = { [key: string]: string | Tree };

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

/** Every language's own texts, as the translators wrote them. */
export const OWN_TEXTS: Record<SupportedLanguage, Tree> = {
  'zh-CN': zhCNTexts,
  // The Traditional Chinese interface shows the Simplified Chinese start-up and upgrade texts.
  'zh-TW': mergeTexts(...textsOf('zhTW'), zhTW, { upgradeProgress: zhCNTexts.upgradeProgress as Tree }),
  'en-US': mergeTexts(...textsOf('en'), enUS),
  'ja-JP': mergeTexts(...textsOf('ja'), jaJP),
  'ru-RU': mergeTexts(...textsOf('ru'), ruRU),
  'pt-BR': mergeTexts(...textsOf('pt'), ptBR),
};

const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const familyOf = (key: string) => key.replace(PLURAL_SUFFIX, '');

/**
 * `own` with every text it lacks taken from `fallback`, as a lookup that falls back key by key
 * would show it. A plural family the language has in any form stays its own: its forms differ
 * between languages, and mixing them would show a foreign form for some counts.
 */
export function withFallback(own: Tree, fallback: Tree): Tree {
  const out: Tree = { ...own };
  const families = new Set(Object.keys(own).map(familyOf));
  for (const [key, value] of Object.entries(fallback)) {
    const mine = own[key];
    if (typeof value === 'object') {
      if (mine === undefined) out[key] = value;
      else if (typeof mine === 'object') out[key] = withFallback(mine, value);
    } else if (mine === undefined && !families.has(familyOf(key))) {
      out[key] = value;
    }
  }
  return out;
}

/** The texts one language's pages show: its own, and Simplified Chinese where it has none. */
export function languageTexts(language: SupportedLanguage): Tree {
  const own = OWN_TEXTS[language];
  return language === FALLBACK_LANGUAGE ? own : withFallback(own, OWN_TEXTS[FALLBACK_LANGUAGE]);
}
