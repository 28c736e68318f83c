import { act, render, screen } from '@testing-library/react';
import { useTranslation } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OWN_TEXTS } from './resources';

beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('en-US');
});
afterEach(() => vi.resetModules());

function HistoryTitle() {
  const { t } = useTranslation();
  return <h1>{t('nav.history')}</h1>;
}

/** Every text the heading showed, from now on. */
function watchHeading(): string[] {
  const shown = [screen.getByRole('heading').textContent ?? ''];
  const observer = new MutationObserver(() => shown.push(screen.queryByRole('heading')?.textContent ?? ''));
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  return shown;
}

describe('language loading', () => {
  it('starts with only the chosen language loaded', async () => {
    const { default: i18n, languageReady, SUPPORTED_LANGUAGES } = await import('./index');
    await languageReady;
    expect(SUPPORTED_LANGUAGES.filter((language) => i18n.hasResourceBundle(language, 'translation'))).toEqual(
      ['en-US'],
    );
    expect(i18n.t('nav.history')).toBe('History');
  });

  it.each(['ja-JP', 'ru-RU', 'zh-TW'] as const)(
    'switching to %s, not loaded yet, shows its texts once they are in and never a key',
    async (language) => {
      const { default: i18n, languageReady } = await import('./index');
      await languageReady;
      render(<HistoryTitle />);
      const shown = watchHeading();
      expect(i18n.hasResourceBundle(language, 'translation')).toBe(false);

      await act(() => i18n.changeLanguage(language));

      const expected = (OWN_TEXTS[language].nav as { history: string }).history;
      expect(screen.getByRole('heading')).toHaveTextContent(expected);
      expect(i18n.language).toBe(language);
      expect(shown.filter((text) => text !== 'History' && text !== expected)).toEqual([]);
    },
  );

  it('a code outside the six shows Simplified Chinese', async () => {
    const { default: i18n, languageReady } = await import('./index');
    await languageReady;
    await i18n.changeLanguage('fr-FR');
    expect(i18n.t('nav.history')).toBe((OWN_TEXTS['zh-CN'].nav as { history: string }).history);
  });
});
