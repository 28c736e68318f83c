import { describe, expect, it } from 'vitest';
import { CustomRelayMutationError } from '@/api/daemon/settings';
import { buildKeyboardShortcutsPatch } from '@/api/shell-command/settings';
import { baseSettings, createFakeSettingServices } from '@/test/setting-services';
import { createSettingStore, DEFAULT_FILE_SYNC, parseSettingsChangedPayload } from './setting-store';

async function loadedStore(record = baseSettings()) {
  const services = createFakeSettingServices(record);
  const store = createSettingStore(services);
  await store.reloadSetting();
  return { store, services };
}

describe('settings store', () => {
  it('loads the record and the relay list, clearing both loading flags', async () => {
    const services = createFakeSettingServices();
    services.relays = [{ url: 'https://relay.one/', credentialConfigured: true }];
    const store = createSettingStore(services);
    expect(store.getState()).toMatchObject({ loading: true, relayLoading: true, setting: null });
    await store.reloadSetting();
    expect(store.getState()).toMatchObject({
      loading: false,
      relayLoading: false,
      error: null,
      relayError: null,
    });
    expect(store.getState().setting?.network?.customRelayUrls).toEqual(['https://relay.one/']);
  });

  it('a failed load records the text and keeps an earlier record', async () => {
    const { store, services } = await loadedStore();
    services.getSettings = async () => {
      throw new Error('offline');
    };
    await store.reloadSetting();
    expect(store.getState().error).toBe('加载设置失败: offline');
    expect(store.getState().setting?.general?.deviceName).toBe('Desk');
  });

  it('two quick changes save in order, the second carrying the first', async () => {
    const { store, services } = await loadedStore();
    await Promise.all([
      store.updateSyncSetting({ autoSyncEnabled: false }),
      store.updateSyncSetting({ syncOnRestore: true }),
    ]);
    expect(services.saves.map((save) => save.sync)).toEqual([
      expect.objectContaining({ autoSyncEnabled: false, syncOnRestore: false }),
      expect.objectContaining({ autoSyncEnabled: false, syncOnRestore: true }),
    ]);
  });

  it('a rejected save changes nothing, records the failure and lets the queue go on', async () => {
    const { store, services } = await loadedStore();
    services.nextSave.push('reject');
    const failed = store.updateSyncSetting({ syncEnabled: false });
    const next = store.updateSyncSetting({ autoSyncEnabled: false });
    await expect(failed).rejects.toThrow('Settings update was rejected');
    await next;
    expect(store.getState().setting?.sync).toMatchObject({ syncEnabled: true, autoSyncEnabled: false });
    expect(services.saves[1]?.sync?.syncEnabled).toBe(true);
  });

  it('records a save failure until the next successful change', async () => {
    const { store, services } = await loadedStore();
    services.nextSave.push('fail');
    await expect(store.updateGeneralSetting({ deviceName: 'x' })).rejects.toThrow('daemon went away');
    expect(store.getState().error).toBe('保存设置失败: daemon went away');
    expect(store.getState().setting?.general?.deviceName).toBe('Desk');
    await store.updateGeneralSetting({ deviceName: 'y' });
    expect(store.getState().error).toBeNull();
  });

  it('a change before the first load fails with "No settings loaded"', async () => {
    const store = createSettingStore(createFakeSettingServices());
    await expect(store.updateSyncSetting({ syncEnabled: false })).rejects.toThrow('No settings loaded');
  });

  it('every save sends the whole record as JSON text to the other windows', async () => {
    const { store, services } = await loadedStore();
    await store.updateNetworkSetting({ allowOverlayNetworkAddrs: true });
    expect(services.events).toHaveLength(1);
    const [{ event, payload }] = services.events as [{ event: string; payload: unknown }];
    expect(event).toBe('settings://changed');
    expect(parseSettingsChangedPayload(payload)).toEqual(store.getState().setting);
    expect((payload as { timestamp: unknown }).timestamp).toEqual(expect.any(Number));
  });

  it('a missing file-sync section is filled with the defaults before merging', async () => {
    const record = baseSettings();
    delete record.fileSync;
    const { store, services } = await loadedStore(record);
    await store.updateFileSyncSetting({ fileRetentionHours: 48 });
    expect(services.saves[0]?.fileSync).toEqual({ ...DEFAULT_FILE_SYNC, fileRetentionHours: 48 });
  });

  it('the network answer tells whether a restart is needed', async () => {
    const { store, services } = await loadedStore();
    services.nextSave.push({ restartRequired: true });
    await expect(store.updateNetworkSetting({ allowRelayFallback: false })).resolves.toBe(true);
  });

  it('the shortcut change sends only the ids that changed and stores what the command returns', async () => {
    const record = baseSettings();
    record.keyboardShortcuts = { a: 'ctrl+a', b: 'ctrl+b' };
    const { store, services } = await loadedStore(record);
    await store.updateKeyboardShortcuts(
      { a: 'ctrl+a', b: 'ctrl+b' },
      { a: 'ctrl+a', b: 'ctrl+shift+b', c: 'x' },
    );
    const [current, desired] = (
      services.updateKeyboardShortcuts as unknown as { mock: { calls: [object, object][] } }
    ).mock.calls[0]! as [Record<string, string>, Record<string, string>];
    expect(buildKeyboardShortcutsPatch(current, desired)).toEqual({ b: 'ctrl+shift+b', c: 'x' });
    expect(store.getState().setting?.keyboardShortcuts).toEqual({ a: 'ctrl+a', b: 'ctrl+shift+b', c: 'x' });
  });

  it('a quick panel change without a command field resolves at once and calls nothing', async () => {
    const { store, services } = await loadedStore();
    await expect(store.updateQuickPanelSetting({})).resolves.toBe(false);
    expect(services.setQuickPanelEnabled).not.toHaveBeenCalled();
    await store.updateQuickPanelSetting({ position: 'follow_cursor', enabled: false });
    expect(services.setQuickPanelEnabled).toHaveBeenCalledWith(false);
    expect(store.getState().setting?.quickPanel).toEqual({
      enabled: false,
      position: 'follow_cursor',
      doubleTapModifier: 'disabled',
    });
  });

  it('a relay change rejected as not found reads the list again and passes the failure on', async () => {
    const { store, services } = await loadedStore();
    services.relays = [{ url: 'https://kept/', credentialConfigured: false }];
    services.relayRejections.push('notFound');
    await expect(store.mutateCustomRelay({ action: 'delete', url: 'https://gone/' })).rejects.toBeInstanceOf(
      CustomRelayMutationError,
    );
    expect(store.getState().customRelays).toEqual([{ url: 'https://kept/', credentialConfigured: false }]);
    expect(store.getState().setting?.network?.customRelayUrls).toEqual(['https://kept/']);
  });

  it('a relay list that cannot be read is reported without failing the load', async () => {
    const services = createFakeSettingServices();
    services.getCustomRelays = async () => {
      throw new Error('no relays here');
    };
    const store = createSettingStore(services);
    await store.reloadSetting();
    expect(store.getState()).toMatchObject({ error: null, relayError: '加载中继列表失败: no relays here' });
    await expect(store.reloadCustomRelays()).rejects.toThrow('no relays here');
    expect(store.getState().relayLoading).toBe(false);
  });

  it('the start-at-login change goes through the command and then into the record', async () => {
    const { store, services } = await loadedStore();
    services.updateAutostart = async () => {
      throw { code: 'InternalError', message: 'no autostart here' };
    };
    await expect(store.updateAutostart(true)).rejects.toMatchObject({ code: 'InternalError' });
    expect(store.getState().error).toBe('保存设置失败: no autostart here');
  });
});

describe('settings change payload', () => {
  it.each([[null], [{}], [{ settingJson: 'not json' }]])('%j gives no record', (payload) => {
    expect(parseSettingsChangedPayload(payload)).toBeNull();
  });
});
