import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  getInitialLanguage,
  isSupportedLanguage,
  LANGUAGE_STORAGE_KEY,
  normalizeLanguage,
  SUPPORTED_LANGUAGES,
} from './languages';

function withSystemLanguage(tag: string) {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
}

beforeEach(() => window.localStorage.clear());
afterEach(() => vi.resetModules());

describe('normalizeLanguage', () => {
  it.each([
    ['zh-Hant-CN', 'zh-TW'],
    ['zh-SG', 'zh-CN'],
    ['zh_HK', 'zh-TW'],
    ['zh-mo', 'zh-TW'],
    ['zh', 'zh-CN'],
    ['ja', 'ja-JP'],
    ['ru-UA', 'ru-RU'],
    ['pt-PT', 'pt-BR'],
    ['en-GB', 'en-US'],
    ['fr-FR', 'en-US'],
    ['EN', 'en-US'],
  ])('%s gives %s', (tag, expected) => {
    expect(normalizeLanguage(tag)).toBe(expected);
  });

  it('uses the system language for an empty or missing tag', () => {
    withSystemLanguage('ja-JP');
    expect(normalizeLanguage('')).toBe('ja-JP');
    expect(normalizeLanguage(undefined)).toBe('ja-JP');
  });
});

describe('supported languages', () => {
  it('lists the six codes in their fixed order', () => {
    expect(SUPPORTED_LANGUAGES).toEqual(['zh-CN', 'zh-TW', 'en-US', 'ja-JP', 'ru-RU', 'pt-BR']);
  });

  it('matches exactly and case-sensitively', () => {
    expect(isSupportedLanguage('en-US')).toBe(true);
    expect(isSupportedLanguage('en-us')).toBe(false);
    expect(isSupportedLanguage('en')).toBe(false);
  });
});

describe('initial language', () => {
  it('keeps a supported stored value', () => {
    withSystemLanguage('en-US');
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'ru-RU');
    expect(getInitialLanguage()).toBe('ru-RU');
  });

  it('ignores a stored value that is not an exact code', () => {
    withSystemLanguage('pt-BR');
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    expect(getInitialLanguage()).toBe('pt-BR');
  });

  it('starts in English for en-GB and stores en-US on first load', async () => {
    withSystemLanguage('en-GB');
    const { default: i18n, languageReady } = await import('./index');
    await languageReady;
    expect(i18n.language).toBe('en-US');
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('en-US');
    expect(i18n.t('nav.history')).toBe('History');
  });

  it('replaces an unsupported stored value with the detected language', async () => {
    withSystemLanguage('zh_HK');
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    const { default: i18n, languageReady } = await import('./index');
    await languageReady;
    expect(i18n.language).toBe('zh-TW');
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('zh-TW');
  });
});

describe('texts', () => {
  it('falls back to Simplified Chinese, then to the key itself', async () => {
    const { withFallback } = await import('./resources');
    const zh = {
      only: { inChinese: '仅中文' },
      shared: '共享',
      section: { a: '甲', b: '乙' },
      items_other: '{{count}} 项',
      files_other: '{{count}} 个文件',
    };
    const en = { shared: 'Shared', section: { a: 'A' }, items_one: '{{count}} item', files: 'Files' };
    expect(withFallback(en, zh)).toEqual({
      only: { inChinese: '仅中文' },
      shared: 'Shared',
      section: { a: 'A', b: '乙' },
      // A plural family the language has in any form is not mixed with another language's forms.
      items_one: '{{count}} item',
      files: 'Files',
    });
    withSystemLanguage('en-US');
    const { default: i18n, languageReady } = await import('./index');
    await languageReady;
    expect(i18n.t('missing.everywhere')).toBe('missing.everywhere');
  });

  it('gives Traditional Chinese the Simplified Chinese start-up texts and interpolates without escaping', async () => {
    withSystemLanguage('zh-TW');
    const { default: i18n, languageReady } = await import('./index');
    await languageReady;
    expect(i18n.t('upgradeProgress.preparing')).toBe('正在启动应用');
    await i18n.changeLanguage('en-US');
    expect(i18n.t('clipboard.time.minutesAgo', { minutes: '<b>2</b>' })).toBe('<b>2</b>m ago');
  });

  it('has the same keys in every language as in Simplified Chinese', async () => {
    const locales = await Promise.all(
      ['en-US', 'ja-JP', 'ru-RU', 'pt-BR'].map((code) => import(`./locales/${code}.ts`)),
    );
    const zh = (await import('./locales/zh-CN')).default;
    const keys = (value: unknown, prefix = ''): string[] =>
      typeof value === 'object' && value !== null
        ? Object.entries(value).flatMap(([k, v]) => keys(v, `${prefix}${k}.`))
        : [prefix.slice(0, -1)];
    for (const locale of locales) expect(keys(locale.default).sort()).toEqual(keys(zh).sort());
  });
});
