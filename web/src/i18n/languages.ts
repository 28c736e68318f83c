export const SUPPORTED_LANGUAGES = ['zh-CN', 'zh-TW', 'en-US', 'ja-JP', 'ru-RU', 'pt-BR'] as const;
export type SupportedLanguage = (typeof SUPPORTED_LANGUAGES)[number];
export const FALLBACK_LANGUAGE: SupportedLanguage = 'zh-CN';
export const LANGUAGE_STORAGE_KEY = 'morvessa.language';

export function isSupportedLanguage(value: unknown): value is SupportedLanguage {
  return typeof value === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(value);
}

function systemLanguage(): string {
  return typeof navigator !== 'undefined' ? (navigator.language ?? '') : '';
}

const TRADITIONAL_CHINESE_SUBTAGS = new Set(['hant', 'tw', 'hk', 'mo']);

export function normalizeLanguage(tag?: string | null): SupportedLanguage {
  const source = tag && tag.length > 0 ? tag : systemLanguage();
  const [primary = '', ...rest] = source.toLowerCase().split(/[-_]/);
  if (primary === 'zh') {
    return rest.some((part) => TRADITIONAL_CHINESE_SUBTAGS.has(part)) ? 'zh-TW' : 'zh-CN';
  }
  if (primary === 'ja') return 'ja-JP';
  if (primary === 'ru') return 'ru-RU';
  if (primary === 'pt') return 'pt-BR';
  return 'en-US';
}

export function getInitialLanguage(): SupportedLanguage {
  const stored = window.localStorage.getItem(LANGUAGE_STORAGE_KEY);
  return isSupportedLanguage(stored) ? stored : normalizeLanguage(systemLanguage());
}

export function persistLanguage(language: SupportedLanguage): void {
  window.localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
}
