/** In-memory services for the settings store, recording what the store asked of them. */
import { vi } from 'vitest';
import { CustomRelayMutationError } from '@/api/daemon/settings';
import type { CustomRelayMutation, SettingServices } from '@/contexts/setting-store';
import type { CustomRelay, Settings } from '@/contexts/setting-types';

export function baseSettings(): Settings {
  return {
    schemaVersion: 1,
    general: { autoStart: false, language: 'en-US', deviceName: 'Desk', telemetryEnabled: false },
    sync: { syncEnabled: true, autoSyncEnabled: true, syncOnRestore: false, syncFrequency: 'realtime' },
    keyboardShortcuts: { 'global.toggleQuickPanel': 'ctrl+alt+v' },
    fileSync: {
      fileSyncEnabled: true,
      smallFileThreshold: 10_485_760,
      maxFileSize: 104_857_600,
      fileCacheQuotaPerDevice: 524_288_000,
      fileRetentionHours: 24,
      fileAutoCleanup: true,
    },
    network: {
      allowRelayFallback: true,
      allowOverlayNetworkAddrs: false,
      customRelayUrls: [],
      congestionController: 'cubic',
    },
    quickPanel: { enabled: true, position: 'center', doubleTapModifier: 'disabled' },
  };
}

export interface FakeSettingServices extends SettingServices {
  saves: Settings[];
  events: { event: string; payload: unknown }[];
  relays: CustomRelay[];
  record: Settings;
  /** The next PUT answers with this instead of success. */
  nextSave: Array<'reject' | 'fail' | { restartRequired: boolean } | Promise<void>>;
  relayRejections: CustomRelayMutationError['kind'][];
  mutations: CustomRelayMutation[];
}

export function createFakeSettingServices(record: Settings = baseSettings()): FakeSettingServices {
  const fake: FakeSettingServices = {
    saves: [],
    events: [],
    relays: [],
    record,
    nextSave: [],
    relayRejections: [],
    mutations: [],
    connect: vi.fn(async () => {}),
    getSettings: vi.fn(async () => structuredClone(fake.record)),
    updateSettings: vi.fn(async (next: Settings) => {
      const script = fake.nextSave.shift();
      if (script instanceof Promise) await script;
      fake.saves.push(structuredClone(next));
      if (script === 'reject') return { success: false, restartRequired: false };
      if (script === 'fail') throw new Error('daemon went away');
      fake.record = structuredClone(next);
      return {
        success: true,
        restartRequired:
          typeof script === 'object' && 'restartRequired' in script ? script.restartRequired : false,
      };
    }),
    getCustomRelays: vi.fn(async () => fake.relays.map((relay) => ({ ...relay }))),
    mutateCustomRelay: vi.fn(async (mutation: CustomRelayMutation) => {
      fake.mutations.push(mutation);
      const rejection = fake.relayRejections.shift();
      if (rejection) throw new CustomRelayMutationError(rejection);
      if (mutation.action === 'add') {
        fake.relays = [
          ...fake.relays,
          { url: mutation.url, credentialConfigured: mutation.credential.action === 'set' },
        ];
      } else if (mutation.action === 'delete') {
        fake.relays = fake.relays.filter((relay) => relay.url !== mutation.url);
      } else {
        fake.relays = fake.relays.map((relay) =>
          relay.url === mutation.previousUrl
            ? {
                url: mutation.url,
                credentialConfigured:
                  mutation.credential.action === 'set' ||
                  (mutation.credential.action === 'keep' && relay.credentialConfigured),
              }
            : relay,
        );
      }
      return { relays: fake.relays.map((relay) => ({ ...relay })), restartRequired: true };
    }),
    updateAutostart: vi.fn(async () => {}),
    setQuickPanelEnabled: vi.fn(async () => {}),
    setQuickPanelPosition: vi.fn(async () => {}),
    setQuickPanelDoubleTapModifier: vi.fn(async () => {}),
    updateKeyboardShortcuts: vi.fn(async (_current, desired) => ({ ...desired })),
    emit: vi.fn(async (event: string, payload: unknown) => {
      fake.events.push({ event, payload });
    }),
  };
  return fake;
}

/** A promise and the function that settles it, for holding a save in flight. */
export function deferred(): { promise: Promise<void>; resolve: () => void } {
  let resolve = () => {};
  const promise = new Promise<void>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}
