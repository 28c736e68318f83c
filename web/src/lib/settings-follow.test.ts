import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n, { LANGUAGE_STORAGE_KEY } from '@/i18n';
import { applyLoadedSettings } from './settings-follow';
import { telemetryEnabled } from './telemetry-gate';
import { freshPageServices } from '@/test/services';

let calls: { cmd: string; args: Record<string, unknown> }[];

beforeEach(async () => {
  calls = [];
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      calls.push(JSON.parse(json));
      return JSON.stringify({ ok: true, payload: null });
    },
  };
  window.localStorage.clear();
  freshPageServices();
  await i18n.changeLanguage('zh-CN');
});
afterEach(() => {
  delete window.__ZQ_IPC__;
  vi.restoreAllMocks();
});

describe('following the daemon settings', () => {
  it.each([
    ['fr-FR', 'en-US'],
    ['ja', 'ja-JP'],
    ['zh-Hant', 'zh-TW'],
  ])('a language setting of %s shows %s, stores it and tells the tray', async (setting, language) => {
    await applyLoadedSettings({ general: { language: setting } });
    expect(i18n.language).toBe(language);
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe(language);
    expect(calls.find((c) => c.cmd === 'set_tray_language')?.args.language).toBe(language);
  });

  it('follows the system language when the setting is empty', async () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('ru-RU');
    await applyLoadedSettings({ general: { language: '' } });
    expect(i18n.language).toBe('ru-RU');
  });

  it('mirrors a boolean telemetry setting and ignores anything else', async () => {
    await applyLoadedSettings({ general: { telemetryEnabled: true } });
    expect(telemetryEnabled()).toBe(true);
    await applyLoadedSettings({ general: { telemetryEnabled: 'yes' } });
    expect(telemetryEnabled()).toBe(true);
    await applyLoadedSettings({ general: { telemetryEnabled: false } });
    expect(telemetryEnabled()).toBe(false);
  });
});
