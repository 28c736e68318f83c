import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n, { LANGUAGE_STORAGE_KEY } from '@/i18n';
import { baseSettings, createFakeSettingServices } from '@/test/setting-services';
import { quietFollowers } from '@/test/setting-harness';
import { defaultSettingFollowers, SettingProvider, useSetting, useSettingSelector } from './SettingContext';
import { createSettingStore } from './setting-store';

let calls: { cmd: string; args: Record<string, unknown> }[];

beforeEach(async () => {
  calls = [];
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      calls.push(JSON.parse(json) as { cmd: string; args: Record<string, unknown> });
      return JSON.stringify({ ok: true, payload: null });
    },
  };
  window.localStorage.clear();
  await i18n.changeLanguage('zh-CN');
});
afterEach(() => {
  delete window.__ZQ_IPC__;
});

describe('language following', () => {
  it('no language preference follows the system language, stores it and tells the tray', async () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('ja-JP');
    await act(async () => defaultSettingFollowers.applyLanguage(null));
    expect(i18n.language).toBe('ja-JP');
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('ja-JP');
    expect(calls.find((call) => call.cmd === 'set_tray_language')?.args).toMatchObject({ language: 'ja-JP' });
  });

  it.each([
    ['fr-FR', 'en-US'],
    ['zh-Hant', 'zh-TW'],
    ['pt', 'pt-BR'],
  ])('a language setting of %s shows %s', async (setting, language) => {
    await act(async () => defaultSettingFollowers.applyLanguage(setting));
    expect(i18n.language).toBe(language);
  });
});

describe('settings provider', () => {
  it('follows the loaded record: language only once loaded, telemetry whenever it is a flag', async () => {
    const record = baseSettings();
    record.general = { ...record.general, language: null, telemetryEnabled: true };
    const services = createFakeSettingServices(record);
    const store = createSettingStore(services);
    const followers = quietFollowers();
    render(
      <SettingProvider store={store} followers={followers}>
        <span />
      </SettingProvider>,
    );
    expect(followers.applyLanguage).not.toHaveBeenCalled();
    await act(async () => {});
    expect(followers.applyLanguage).toHaveBeenCalledWith(null);
    expect(followers.setTelemetry).toHaveBeenCalledWith(true);
    await act(async () => {
      await store.updateGeneralSetting({ language: 'ru-RU' });
    });
    expect(followers.applyLanguage).toHaveBeenLastCalledWith('ru-RU');
  });

  it('loads again once the daemon connects after a failed first load', async () => {
    const services = createFakeSettingServices();
    services.connect = vi.fn(async () => {
      throw new Error('not yet');
    });
    const store = createSettingStore(services);
    let connected = false;
    let notify = () => {};
    const followers = quietFollowers({
      isConnected: () => connected,
      subscribeConnected: (listener) => {
        notify = listener;
        return () => {};
      },
    });
    function Name() {
      return <output>{useSettingSelector((state) => state.setting?.general?.deviceName ?? 'none')}</output>;
    }
    render(
      <SettingProvider store={store} followers={followers}>
        <Name />
      </SettingProvider>,
    );
    await act(async () => {});
    expect(screen.getByRole('status')).toHaveTextContent('none');
    services.connect = vi.fn(async () => {});
    connected = true;
    await act(async () => notify());
    await act(async () => {});
    expect(screen.getByRole('status')).toHaveTextContent('Desk');
  });

  it('refuses to be used outside the provider', () => {
    function Orphan() {
      useSetting();
      return null;
    }
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Orphan />)).toThrow('useSetting必须在SettingProvider内部使用');
  });
});
