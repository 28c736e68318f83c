/**
 * The main window's settings state: one record known to be saved, and one queue through which
 * every load and change runs, so each change is computed from what the previous one produced and
 * no two setting writes ever overlap. The store is not optimistic; controls are.
 */
import { errorMessage } from '@/lib/error-text';
import type { Logger } from 'pino';
import {
  CustomRelayMutationError,
  getCustomRelays as daemonGetCustomRelays,
  getSettings as daemonGetSettings,
  mutateCustomRelay as daemonMutateCustomRelay,
  updateSettings as daemonUpdateSettings,
  type SettingsPatchInput,
} from '@/api/daemon/settings';
import * as shell from '@/api/shell-command/settings';
import { emit } from '@/lib/ipc';
import { connectDaemonWs } from '@/lib/daemon-ws-bootstrap';
import { createLogger } from '@/lib/logger';
import type { ShortcutKeyOverrides } from '@/shortcuts/definitions';
import type {
  CustomRelay,
  FileSyncSettings,
  GeneralSettings,
  NetworkSettings,
  QuickPanelSettings,
  SecuritySettings,
  Settings,
  SettingsState,
  SyncSettings,
} from './setting-types';

export const SETTINGS_CHANGED_EVENT = 'settings://changed';
export const SETTINGS_SYNC_CHANGED_EVENT = 'settings://sync-changed';

export type RelayCredentialEdit =
  { action: 'set'; accessToken: string } | { action: 'keep' } | { action: 'delete' };

export type CustomRelayMutation =
  | { action: 'add'; url: string; credential: RelayCredentialEdit }
  | { action: 'edit'; previousUrl: string; url: string; credential: RelayCredentialEdit }
  | { action: 'delete'; url: string };

export interface CustomRelayMutationResult {
  relays: CustomRelay[];
  restartRequired: boolean;
}

/** What the store needs from the outside world; tests pass their own. */
export interface SettingServices {
  connect(): Promise<void>;
  getSettings(): Promise<Settings>;
  updateSettings(record: Settings): Promise<{ success: boolean; restartRequired: boolean }>;
  getCustomRelays(): Promise<CustomRelay[]>;
  mutateCustomRelay(mutation: CustomRelayMutation): Promise<CustomRelayMutationResult>;
  updateAutostart(enabled: boolean): Promise<void>;
  setQuickPanelEnabled(enabled: boolean): Promise<void>;
  setQuickPanelPosition(position: NonNullable<QuickPanelSettings['position']>): Promise<void>;
  setQuickPanelDoubleTapModifier(
    modifier: NonNullable<QuickPanelSettings['doubleTapModifier']>,
  ): Promise<void>;
  updateKeyboardShortcuts(
    current: ShortcutKeyOverrides,
    desired: ShortcutKeyOverrides,
  ): Promise<ShortcutKeyOverrides>;
  emit(event: string, payload: unknown): Promise<void>;
}

function relayList(value: unknown): CustomRelay[] {
  if (!Array.isArray(value)) throw new Error('Malformed custom relay list');
  return value.map((entry: unknown) => {
    const relay = entry as { url?: unknown; credentialConfigured?: unknown };
    if (typeof relay?.url !== 'string') throw new Error('Malformed custom relay entry');
    return { url: relay.url, credentialConfigured: relay.credentialConfigured === true };
  });
}

export function createDaemonSettingServices(): SettingServices {
  return {
    connect: () => connectDaemonWs(),
    getSettings: async () => (await daemonGetSettings()) as Settings,
    updateSettings: (record) => daemonUpdateSettings(record as SettingsPatchInput),
    getCustomRelays: async () => relayList(await daemonGetCustomRelays()),
    mutateCustomRelay: async (mutation) => {
      const reply = (await daemonMutateCustomRelay(mutation as unknown as Record<string, unknown>)) as {
        relays?: unknown;
        restartRequired?: unknown;
      };
      return { relays: relayList(reply?.relays), restartRequired: reply?.restartRequired === true };
    },
    updateAutostart: shell.updateAutostart,
    setQuickPanelEnabled: shell.setQuickPanelEnabled,
    setQuickPanelPosition: shell.setQuickPanelPosition,
    setQuickPanelDoubleTapModifier: shell.setQuickPanelDoubleTapModifier,
    updateKeyboardShortcuts: shell.updateKeyboardShortcuts,
    emit: (event, payload) => emit(event, payload),
  };
}

/** Defaults of a record that has no file-sync section yet. */
export const DEFAULT_FILE_SYNC: Required<Omit<FileSyncSettings, 'autoSaveDir'>> = {
  fileSyncEnabled: true,
  smallFileThreshold: 10 * 1024 * 1024,
  maxFileSize: 5 * 1024 * 1024 * 1024,
  fileCacheQuotaPerDevice: 500 * 1024 * 1024,
  fileRetentionHours: 24,
  fileAutoCleanup: true,
};

export interface SettingsChangedPayload {
  settingJson: string;
  timestamp: number;
}

type SavedSection = 'general' | 'sync' | 'security' | 'retentionPolicy' | 'fileSync' | 'network';

export interface SettingStore {
  getState(): SettingsState;
  subscribe(listener: () => void): () => void;
  reloadSetting(): Promise<void>;
  updateGeneralSetting(fields: Omit<GeneralSettings, 'autoStart'>): Promise<void>;
  updateSyncSetting(fields: SyncSettings): Promise<void>;
  updateSecuritySetting(fields: SecuritySettings): Promise<void>;
  updateRetentionPolicy(fields: Record<string, unknown>): Promise<void>;
  updateFileSyncSetting(fields: FileSyncSettings): Promise<void>;
  /** Resolves with whether the daemon needs a restart to apply the change. */
  updateNetworkSetting(fields: NetworkSettings): Promise<boolean>;
  updateAutostart(enabled: boolean): Promise<void>;
  updateQuickPanelSetting(fields: QuickPanelSettings): Promise<boolean>;
  updateKeyboardShortcuts(previous: ShortcutKeyOverrides, next: ShortcutKeyOverrides): Promise<void>;
  reloadCustomRelays(): Promise<void>;
  mutateCustomRelay(mutation: CustomRelayMutation): Promise<CustomRelayMutationResult>;
}

const INITIAL_STATE: SettingsState = {
  setting: null,
  loading: true,
  error: null,
  loadError: null,
  customRelays: [],
  relayLoading: true,
  relayError: null,
};

export function createSettingStore(
  services: SettingServices = createDaemonSettingServices(),
  log: Logger = createLogger('settings'),
): SettingStore {
  let state = INITIAL_STATE;
  // The latest committed record; queued tasks read it when they run, not when they were queued.
  let latest: Settings | null = null;
  let tail: Promise<unknown> = Promise.resolve();
  const listeners = new Set<() => void>();

  const setState = (patch: Partial<SettingsState>) => {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  };

  const enqueue = <T>(task: () => Promise<T>): Promise<T> => {
    const run = tail.then(task, task);
    tail = run.catch(() => undefined);
    return run;
  };

  const commitRelays = (relays: CustomRelay[]) => {
    if (latest) {
      latest = {
        ...latest,
        network: { ...latest.network, customRelayUrls: relays.map((relay) => relay.url) },
      };
      setState({ customRelays: relays, setting: latest });
    } else {
      setState({ customRelays: relays });
    }
  };

  const relayLoadError = (error: unknown) => `加载中继列表失败: ${errorMessage(error)}`;

  const broadcast = (record: Settings) => {
    const payload: SettingsChangedPayload = { settingJson: JSON.stringify(record), timestamp: Date.now() };
    services.emit(SETTINGS_CHANGED_EVENT, payload).catch((error: unknown) => {
      log.error({ error: errorMessage(error) }, 'Failed to broadcast settings change');
    });
  };

  /** Runs one change: compute from the latest record, commit only what the daemon or shell took. */
  const mutate = <T>(
    failureLog: string,
    compute: (current: Settings) => Promise<{ next: Settings; result: T }>,
  ): Promise<T> =>
    enqueue(async () => {
      const current = latest;
      if (!current) throw new Error('No settings loaded');
      let outcome: { next: Settings; result: T };
      try {
        outcome = await compute(current);
      } catch (error) {
        log.error({ error: errorMessage(error) }, failureLog);
        setState({ error: `保存设置失败: ${errorMessage(error)}` });
        throw error;
      }
      latest = outcome.next;
      setState({ setting: outcome.next, error: null, loadError: null });
      broadcast(outcome.next);
      return outcome.result;
    });

  const saveSetting = (section: SavedSection, fields: object) =>
    mutate('保存设置失败', async (current) => {
      const base: Settings =
        section === 'fileSync' && !current.fileSync
          ? { ...current, fileSync: { ...DEFAULT_FILE_SYNC } }
          : current;
      const next: Settings = { ...base, [section]: { ...(base[section] as object | undefined), ...fields } };
      const reply = await services.updateSettings(next);
      if (!reply.success) throw new Error('Settings update was rejected');
      return { next, result: reply.restartRequired };
    });

  const loadRelays = async () => {
    const relays = await services.getCustomRelays();
    commitRelays(relays);
    setState({ relayError: null });
  };

  const store: SettingStore = {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    reloadSetting() {
      setState({ loading: true, relayLoading: true });
      return enqueue(async () => {
        try {
          await services.connect();
          const record = await services.getSettings();
          latest = record;
          setState({ setting: record, error: null, loadError: null });
          try {
            await loadRelays();
          } catch (error) {
            log.error({ error: errorMessage(error) }, 'Failed to load custom relays');
            setState({ relayError: relayLoadError(error) });
          }
        } catch (error) {
          log.error({ error: errorMessage(error) }, '加载设置失败');
          setState({ error: `加载设置失败: ${errorMessage(error)}`, loadError: errorMessage(error) });
        } finally {
          setState({ loading: false, relayLoading: false });
        }
      });
    },

    updateGeneralSetting: async (fields) => {
      await saveSetting('general', fields);
    },
    updateSyncSetting: async (fields) => {
      await saveSetting('sync', fields);
    },
    updateSecuritySetting: async (fields) => {
      await saveSetting('security', fields);
    },
    updateRetentionPolicy: async (fields) => {
      await saveSetting('retentionPolicy', fields);
    },
    updateFileSyncSetting: async (fields) => {
      await saveSetting('fileSync', fields);
    },
    updateNetworkSetting: (fields) => saveSetting('network', fields),

    updateAutostart: (enabled) =>
      mutate('更改自启动状态失败', async (current) => {
        await services.updateAutostart(enabled);
        return {
          next: { ...current, general: { ...current.general, autoStart: enabled } },
          result: undefined,
        };
      }),

    updateQuickPanelSetting(fields) {
      const { enabled, position, doubleTapModifier } = fields;
      if (enabled === undefined && position === undefined && doubleTapModifier === undefined) {
        return Promise.resolve(false);
      }
      return mutate('Failed to update quick panel setting', async (current) => {
        if (enabled !== undefined) await services.setQuickPanelEnabled(enabled);
        if (position !== undefined) await services.setQuickPanelPosition(position);
        if (doubleTapModifier !== undefined) await services.setQuickPanelDoubleTapModifier(doubleTapModifier);
        const merged: QuickPanelSettings = { ...current.quickPanel };
        if (enabled !== undefined) merged.enabled = enabled;
        if (position !== undefined) merged.position = position;
        if (doubleTapModifier !== undefined) merged.doubleTapModifier = doubleTapModifier;
        return { next: { ...current, quickPanel: merged }, result: false };
      });
    },

    updateKeyboardShortcuts: (previous, next) =>
      mutate('Failed to update keyboard shortcuts', async (current) => {
        const currentMap: ShortcutKeyOverrides = current.keyboardShortcuts ?? {};
        const desired: Record<string, ShortcutKeyOverrides[string]> = { ...currentMap };
        const own = (map: ShortcutKeyOverrides, id: string) => Object.prototype.hasOwnProperty.call(map, id);
        for (const id of new Set([...Object.keys(previous), ...Object.keys(next)])) {
          const before = own(previous, id) ? JSON.stringify(previous[id]) : undefined;
          const after = own(next, id) ? JSON.stringify(next[id]) : undefined;
          if (before === after) continue;
          const value = next[id];
          if (own(next, id) && value !== undefined) desired[id] = value;
          else delete desired[id];
        }
        const saved = await services.updateKeyboardShortcuts(currentMap, desired);
        return { next: { ...current, keyboardShortcuts: saved }, result: undefined };
      }),

    reloadCustomRelays() {
      setState({ relayLoading: true });
      return enqueue(async () => {
        try {
          await services.connect();
          await loadRelays();
        } catch (error) {
          log.error({ error: errorMessage(error) }, 'Failed to load custom relays');
          setState({ relayError: relayLoadError(error) });
          throw error;
        } finally {
          setState({ relayLoading: false });
        }
      });
    },

    mutateCustomRelay: (mutation) =>
      enqueue(async () => {
        try {
          const result = await services.mutateCustomRelay(mutation);
          commitRelays(result.relays);
          setState({ relayError: null });
          return result;
        } catch (error) {
          log.error({ error: errorMessage(error) }, 'Failed to mutate custom relay');
          if (error instanceof CustomRelayMutationError && error.kind === 'notFound') {
            try {
              await loadRelays();
            } catch (refreshError) {
              log.error(
                { error: errorMessage(refreshError) },
                'Failed to refresh custom relays after not found',
              );
              setState({ relayError: relayLoadError(refreshError) });
            }
          }
          throw error;
        }
      }),
  };
  return store;
}

/** The record an event of the change event carries, or null when it carries none. */
export function parseSettingsChangedPayload(
  payload: unknown,
  log: Logger = createLogger('settings'),
): Settings | null {
  const json = (payload as { settingJson?: unknown } | null)?.settingJson;
  if (typeof json !== 'string') return null;
  try {
    return JSON.parse(json) as Settings;
  } catch (error) {
    log.warn({ error: errorMessage(error) }, 'Failed to parse settings change payload');
    return null;
  }
}

export function emitSettingsChanged(record: Settings): Promise<void> {
  const payload: SettingsChangedPayload = { settingJson: JSON.stringify(record), timestamp: Date.now() };
  return emit(SETTINGS_CHANGED_EVENT, payload);
}
