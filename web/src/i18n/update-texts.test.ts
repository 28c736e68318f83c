import { beforeAll, describe, expect, it } from 'vitest';
import i18n from './index';
import { SUPPORTED_LANGUAGES } from './languages';

// Pages load one language; these tests read all six.
beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));

describe('update texts', () => {
  it.each(SUPPORTED_LANGUAGES)('%s keeps every placeholder of the updater window and About', (language) => {
    const t = i18n.getFixedT(language);
    const subtitle = t('updater.window.subtitle', { app: 'APP', version: '9.9.9', currentVersion: '1.1.1' });
    expect(subtitle).toContain('APP');
    expect(subtitle).toContain('9.9.9');
    expect(subtitle).toContain('1.1.1');
    expect(t('updater.window.readySubtitle', { app: 'APP', version: '9.9.9' })).toMatch(
      /APP.*9\.9\.9|9\.9\.9.*APP/,
    );
    expect(t('settings.sections.about.version', { version: '9.9.9' })).toContain('9.9.9');
    expect(t('settings.sections.about.copyright', { year: 2031 })).toContain('2031');
    // The commands are the same everywhere: they are typed into a terminal.
    expect(t('update.packageManager.debCommand')).toBe(
      'sudo apt update && sudo apt install --only-upgrade morvessa',
    );
    expect(t('update.packageManager.rpmCommand')).toBe('sudo dnf upgrade morvessa');
  });
});
