/**
 * The settings provider around the whole main window: loads the daemon's settings record once
 * connected, reloads when the tray flips sync, and keeps the window's language, the tray's labels
 * and error reporting in step with the record.
 */
import {
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { applyLanguageSetting } from '@/i18n';
import { listen } from '@/lib/ipc';
import { commands } from '@/lib/commands';
import { subscribeDaemonConnected, isDaemonConnected } from '@/lib/daemon-ws-bootstrap';
import { setDiagnosticsEnabled } from '@/lib/diagnostics';
import { errorMessage } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import { createWindowThemeController, type WindowThemeController } from '@/lib/theme';
import { SettingStoreContext } from './setting-context';
import { createSettingStore, SETTINGS_SYNC_CHANGED_EVENT, type SettingStore } from './setting-store';
import type { SettingsState } from './setting-types';

export {
  createSettingStore,
  emitSettingsChanged,
  parseSettingsChangedPayload,
  SETTINGS_CHANGED_EVENT,
  type CustomRelayMutation,
  type CustomRelayMutationResult,
  type SettingServices,
  type SettingStore,
} from './setting-store';

const log = createLogger('settings');

const OUTSIDE_PROVIDER = 'useSetting必须在SettingProvider内部使用';

/** Side effects of the record on the window; each is optional so tests can watch them. */
export interface SettingFollowers {
  applyLanguage(language: string | null | undefined): Promise<void>;
  setTelemetry(enabled: boolean): void;
  subscribeSyncChanged(onChange: () => void): Promise<() => void>;
  subscribeConnected(onChange: () => void): () => void;
  isConnected(): boolean;
  /** The window's animated theme controller, which the record's general section drives. */
  createThemeController?(): WindowThemeController;
}

export const defaultSettingFollowers: SettingFollowers = {
  async applyLanguage(language) {
    const next = await applyLanguageSetting(language);
    await commands.setTrayLanguage(next).catch((error: unknown) => {
      log.warn({ error: errorMessage(error) }, 'Failed to sync tray language');
    });
  },
  setTelemetry: setDiagnosticsEnabled,
  subscribeSyncChanged: (onChange) => listen(SETTINGS_SYNC_CHANGED_EVENT, onChange),
  subscribeConnected: subscribeDaemonConnected,
  isConnected: isDaemonConnected,
  createThemeController: () => createWindowThemeController(true),
};

export interface SettingProviderProps {
  children: ReactNode;
  /** A store made by the caller; by default one over the daemon and the shell. */
  store?: SettingStore;
  followers?: SettingFollowers;
}

export function SettingProvider({
  children,
  store: given,
  followers = defaultSettingFollowers,
}: SettingProviderProps) {
  const [store] = useState(() => given ?? createSettingStore());

  useEffect(() => {
    void store.reloadSetting();
    // A first load that failed because the daemon was not up yet is retried once it connects.
    return followers.subscribeConnected(() => {
      const { setting, loading } = store.getState();
      if (followers.isConnected() && setting === null && !loading) void store.reloadSetting();
    });
  }, [store, followers]);

  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | undefined;
    followers
      .subscribeSyncChanged(() => void store.reloadSetting())
      .then((stop) => {
        if (disposed) stop();
        else unlisten = stop;
      })
      .catch((error: unknown) =>
        log.error({ error: errorMessage(error) }, 'Failed to subscribe to tray sync changes'),
      );
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, [store, followers]);

  const loaded = useSyncExternalStore(store.subscribe, () => store.getState().setting !== null);
  const language = useSyncExternalStore(store.subscribe, () => store.getState().setting?.general?.language);
  const telemetry = useSyncExternalStore(
    store.subscribe,
    () => store.getState().setting?.general?.telemetryEnabled,
  );

  useEffect(() => {
    // Until the record arrives the language stored in this window stands; following "no
    // preference" then would flip the window and the tray to the system language and back.
    if (!loaded) return;
    void followers.applyLanguage(language);
  }, [loaded, language, followers]);

  useEffect(() => {
    if (typeof telemetry === 'boolean') followers.setTelemetry(telemetry);
  }, [telemetry, followers]);

  const general = useSyncExternalStore(store.subscribe, () => store.getState().setting?.general);
  const themeController = useRef<WindowThemeController | null>(null);
  useEffect(() => {
    const controller = followers.createThemeController?.() ?? null;
    themeController.current = controller;
    if (controller && store.getState().setting)
      controller.setGeneral(store.getState().setting?.general ?? null);
    return () => {
      controller?.dispose();
      themeController.current = null;
    };
  }, [followers, store]);
  useEffect(() => {
    // Until the record arrives the palette applied before the first render stands.
    if (loaded) themeController.current?.setGeneral(general ?? null);
  }, [loaded, general]);

  return <SettingStoreContext.Provider value={store}>{children}</SettingStoreContext.Provider>;
}

/** The store itself: its operations never change, so reading them re-renders nothing. */
export function useSettingStore(): SettingStore {
  const store = useContext(SettingStoreContext);
  if (!store) throw new Error(OUTSIDE_PROVIDER);
  return store as SettingStore;
}

export type SettingValue = SettingsState & Omit<SettingStore, 'getState' | 'subscribe'>;

/** The whole provider value; re-renders on every change. */
export function useSetting(): SettingValue {
  const store = useSettingStore();
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return useMemo(
    () => ({
      ...state,
      reloadSetting: store.reloadSetting,
      updateGeneralSetting: store.updateGeneralSetting,
      updateSyncSetting: store.updateSyncSetting,
      updateSecuritySetting: store.updateSecuritySetting,
      updateRetentionPolicy: store.updateRetentionPolicy,
      updateFileSyncSetting: store.updateFileSyncSetting,
      updateNetworkSetting: store.updateNetworkSetting,
      updateAutostart: store.updateAutostart,
      updateQuickPanelSetting: store.updateQuickPanelSetting,
      updateKeyboardShortcuts: store.updateKeyboardShortcuts,
      reloadCustomRelays: store.reloadCustomRelays,
      mutateCustomRelay: store.mutateCustomRelay,
    }),
    [state, store],
  );
}

/** One selected value; its user re-renders only when that value changes. */
export function useSettingSelector<T>(selector: (state: SettingsState) => T): T {
  const store = useSettingStore();
  return useSyncExternalStore(store.subscribe, () => selector(store.getState()));
}
