import i18n, { type BackendModule, type ResourceKey } from 'i18next';
import { initReactI18next } from 'react-i18next';
import {
  FALLBACK_LANGUAGE,
  getInitialLanguage,
  isSupportedLanguage,
  normalizeLanguage,
  persistLanguage,
  type SupportedLanguage,
} from './languages';

export * from './languages';

// One module per language, made at build time from the feature text modules registered in
// resources.ts. A page parses only the language it shows; another loads when the language changes.
const LOADERS: Record<SupportedLanguage, () => Promise<{ default: ResourceKey }>> = {
  'zh-CN': () => import('virtual:language-texts/zh-CN'),
  'zh-TW': () => import('virtual:language-texts/zh-TW'),
  'en-US': () => import('virtual:language-texts/en-US'),
  'ja-JP': () => import('virtual:language-texts/ja-JP'),
  'ru-RU': () => import('virtual:language-texts/ru-RU'),
  'pt-BR': () => import('virtual:language-texts/pt-BR'),
};

/** Loads a language's texts on first use; a code outside the six shows Simplified Chinese. */
const languageTextsBackend: BackendModule = {
  type: 'backend',
  init() {},
  read(language, _namespace, callback) {
    LOADERS[isSupportedLanguage(language) ? language : FALLBACK_LANGUAGE]().then(
      (texts) => callback(null, texts.default),
      (error: unknown) => callback(error instanceof Error ? error : new Error(String(error)), false),
    );
  },
};

const initialLanguage = getInitialLanguage();

/**
 * Settles once the first language's texts are in. Pages render after it, so no first paint shows
 * a key; `changeLanguage` switches only once the next language's texts are in.
 */
export const languageReady: Promise<void> = i18n
  .use(languageTextsBackend)
  .use(initReactI18next)
  .init({
    lng: initialLanguage,
    // Each language's module already carries Simplified Chinese where it has no text of its own.
    fallbackLng: false,
    // `en-US` loads `en-US`, not also `en`.
    load: 'currentOnly',
    interpolation: { escapeValue: false },
    returnNull: false,
    initAsync: false,
  })
  .then(
    () => undefined,
    (error: unknown) => console.error('[i18n] the first language failed to load:', error),
  );

persistLanguage(initialLanguage);

/**
 * Shows this page in the language the daemon's `general.language` setting names (the system's
 * when it names none) and keeps it for the next load; resolves once the texts are in.
 */
export async function applyLanguageSetting(language: string | null | undefined): Promise<SupportedLanguage> {
  const next = normalizeLanguage(language && language.length > 0 ? language : undefined);
  if (i18n.language !== next) await i18n.changeLanguage(next);
  persistLanguage(next);
  return next;
}

export default i18n;
