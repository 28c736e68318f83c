import { beforeAll, describe, expect, it } from 'vitest';
import i18n from './index';
import { hasOwnText } from '@/test/own-texts';
import { appearanceTexts } from './appearance-texts';
import { SUPPORTED_LANGUAGES } from './languages';

// Pages load one language; these tests read all six.
beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));

function leafKeys(tree: object, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'object' && value !== null ? leafKeys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

describe('appearance texts', () => {
  const keys = leafKeys(appearanceTexts.en);

  it.each(SUPPORTED_LANGUAGES)('%s has a text for every key', (language) => {
    const missing = keys.filter((key) => !hasOwnText(language, key));
    expect(missing).toEqual([]);
  });

  it.each(['zh-CN', 'zh-TW', 'ja-JP', 'ru-RU', 'pt-BR'])('%s says it in its own words', (language) => {
    const t = i18n.getFixedT(language);
    const en = i18n.getFixedT('en-US');
    const same = keys.filter((key) => !key.startsWith('language.') && t(key) === en(key));
    // Product and preset names and a few short words may match English; whole sentences never do.
    expect(same.filter((key) => en(key).includes(' ') && !/Omarchy|Morvessa/.test(en(key)))).toEqual([]);
  });

  it('language names are the same in every language', () => {
    for (const language of SUPPORTED_LANGUAGES) {
      expect(i18n.getFixedT(language)('language.ru-RU')).toBe('Русский');
    }
    expect(i18n.getFixedT('en-US')('settings.sections.general.saveError')).toBe('Failed to save setting');
  });
});
