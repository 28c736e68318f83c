import { OWN_TEXTS, type Tree } from '@/i18n/resources';
import type { SupportedLanguage } from '@/i18n/languages';

/**
 * Whether `language` has a text of its own under the dotted `key`. A page's language module also
 * carries Simplified Chinese where a language has none, so the loaded texts cannot tell.
 */
export function hasOwnText(language: SupportedLanguage, key: string): boolean {
  let node: string | Tree | undefined = OWN_TEXTS[language];
  for (const part of key.split('.')) {
    if (typeof node !== 'object') return false;
    node = node[part];
  }
  return typeof node === 'string';
}
