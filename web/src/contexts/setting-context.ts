/**
 * The settings store's React seam. The provider (SettingContext.tsx) owns one store per main
 * window; windows without a provider (the quick panel) simply get no overrides here.
 */
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { ShortcutKeyOverrides } from '@/shortcuts/definitions';
import type { SettingsState } from './setting-types';

export interface SettingStateSource {
  getState(): SettingsState;
  subscribe(listener: () => void): () => void;
}

export const SettingStoreContext = createContext<SettingStateSource | null>(null);

const noSource = {
  subscribe: () => () => {},
  getSnapshot: () => undefined,
};

/** The loaded record's shortcut overrides, or nothing outside a settings provider. */
export function useKeyboardShortcutOverrides(): ShortcutKeyOverrides | undefined {
  const source = useContext(SettingStoreContext);
  return useSyncExternalStore(
    source ? source.subscribe : noSource.subscribe,
    source ? () => source.getState().setting?.keyboardShortcuts : noSource.getSnapshot,
  );
}
