import { beforeAll, describe, expect, it } from 'vitest';
import i18n from './index';
import { hasOwnText } from '@/test/own-texts';
import { SUPPORTED_LANGUAGES } from './languages';
import { setupTexts } from './setup-texts';
import { upgradeProgressTexts } from './upgrade-progress';

// Pages load one language; these tests read all six.
beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));

function leafKeys(tree: object, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'object' && value !== null ? leafKeys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

const keys = [...leafKeys(setupTexts.en), ...leafKeys(upgradeProgressTexts.en)].filter(
  // Plural forms are looked up by their base key.
  (key) => !/_(zero|one|other)$/.test(key),
);

describe('start-up and setup texts', () => {
  it.each(SUPPORTED_LANGUAGES)('%s has a text for every key', (language) => {
    const t = i18n.getFixedT(language);
    const missing = keys.filter((key) => !hasOwnText(language, key));
    expect(missing).toEqual([]);
    expect(t('upgradeProgress.elapsed', { time: '1:05' })).toContain('1:05');
  });

  it('the Traditional Chinese interface shows the Simplified Chinese upgrade texts', () => {
    expect(i18n.getFixedT('zh-TW')('upgradeProgress.title')).toBe(
      i18n.getFixedT('zh-CN')('upgradeProgress.title'),
    );
  });
});
