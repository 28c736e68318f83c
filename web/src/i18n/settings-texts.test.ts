import { beforeAll, describe, expect, it } from 'vitest';
import i18n from './index';
import { hasOwnText } from '@/test/own-texts';
import { SUPPORTED_LANGUAGES } from './languages';
import { settingsTextsEn } from './settings-texts';
import { shortcutSettingsTexts } from './shortcut-settings-texts';
import { shortcutTexts } from './shortcut-texts';

// Pages load one language; these tests read all six.
beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));

function leafKeys(tree: object, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'object' && value !== null ? leafKeys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

const keys = [
  ...leafKeys(settingsTextsEn),
  ...leafKeys(shortcutTexts.en),
  ...leafKeys(shortcutSettingsTexts.en),
];

describe('settings and shortcut texts', () => {
  it.each(SUPPORTED_LANGUAGES)('%s has its own text for every key', (language) => {
    const missing = keys.filter((key) => !hasOwnText(language, key));
    expect(missing).toEqual([]);
  });

  it.each(SUPPORTED_LANGUAGES)('%s keeps the placeholders of %s', (language) => {
    const t = i18n.getFixedT(language);
    expect(t('settings.sections.network.customRelays.duplicateUrl', { url: 'https://r/' })).toContain(
      'https://r/',
    );
    expect(t('settings.sections.network.customRelays.testSuccess', { latencyMs: 42 })).toContain('42');
    expect(t('settings.sections.shortcuts.issues.sameScope', { key: 'ctrl+k' })).toContain('ctrl+k');
  });
});
