/**
 * Theme and language for windows without a settings store (quick panel, updater): the system
 * appearance and the stored language at once, then the general section from the settings change
 * event and one read of the daemon. These windows live for the whole run, so a language chosen in
 * the main window reaches them here, not only at their next load.
 */
import { useEffect, useState } from 'react';
import { getSettings } from '@/api/daemon/settings';
import { SETTINGS_CHANGED_EVENT, parseSettingsChangedPayload } from '@/contexts/setting-store';
import type { Settings } from '@/contexts/setting-types';
import { applyLanguageSetting } from '@/i18n';
import { listen } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { createWindowThemeController, type WindowThemeController } from './controller';

const log = createLogger('theme');

export interface ThemeSyncDeps {
  createController(): WindowThemeController;
  subscribeSettingsChanged(handler: (payload: unknown) => void): Promise<() => void>;
  readSettings(): Promise<Settings>;
  /** Shows the window in the setting's language; absent, the window keeps the one it loaded with. */
  applyLanguage?(language: string | null | undefined): Promise<unknown>;
}

export const defaultThemeSyncDeps: ThemeSyncDeps = {
  createController: () => createWindowThemeController(false),
  subscribeSettingsChanged: (handler) => listen(SETTINGS_CHANGED_EVENT, (event) => handler(event.payload)),
  readSettings: async () => (await getSettings()) as Settings,
  applyLanguage: applyLanguageSetting,
};

export interface ThemeSync {
  /** Reads the settings once, unless a change event has already said more. */
  readWhenPossible(): void;
  stop(): void;
}

export function startThemeSettingsSync(deps: ThemeSyncDeps = defaultThemeSyncDeps): ThemeSync {
  const controller = deps.createController();
  controller.setGeneral(null);
  let active = true;
  let changes = 0;
  let read = false;
  let unlisten: (() => void) | null = null;
  const apply = (settings: Settings | null | undefined) => {
    controller.setGeneral(settings?.general ?? null);
    // Only a record that arrived speaks for the language: until then the stored one stands.
    if (settings && deps.applyLanguage)
      deps
        .applyLanguage(settings.general?.language)
        .catch((error: unknown) =>
          log.warn({ error: String(error) }, 'Failed to apply the language setting'),
        );
  };
  deps
    .subscribeSettingsChanged((payload) => {
      if (!active) return;
      const settings = parseSettingsChangedPayload(payload);
      if (!settings) return;
      changes += 1;
      apply(settings);
    })
    .then((stop) => {
      if (active) unlisten = stop;
      else stop();
    })
    .catch((error: unknown) =>
      log.warn({ error: String(error) }, 'Failed to subscribe to settings changes for theme sync'),
    );
  return {
    readWhenPossible() {
      if (read || !active) return;
      read = true;
      const before = changes;
      deps
        .readSettings()
        .then((settings) => {
          if (active && changes === before) apply(settings);
        })
        .catch((error: unknown) => log.warn({ error: String(error) }, 'Failed to load settings for theme'));
    },
    stop() {
      active = false;
      unlisten?.();
      controller.dispose();
    },
  };
}

/**
 * Keeps a window without a settings store coloured by the user's settings; `canReadSettings`
 * turns true once the daemon can be asked (the updater window from the start, the quick panel
 * once the daemon is reachable).
 */
export function useThemeSync(canReadSettings: boolean, deps: ThemeSyncDeps = defaultThemeSyncDeps): void {
  const [sync, setSync] = useState<ThemeSync | null>(null);
  useEffect(() => {
    const started = startThemeSettingsSync(deps);
    setSync(started);
    return () => started.stop();
  }, [deps]);
  useEffect(() => {
    if (canReadSettings) sync?.readWhenPossible();
  }, [canReadSettings, sync]);
}
