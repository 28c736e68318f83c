/**
 * The editing state behind the Shortcuts settings and the quick panel's shortcut row: the user's
 * overrides as the settings store holds them, and the changes that save through the shell's
 * shortcut command (never the plain settings route, because the toggle's system-wide registration
 * changes with it).
 */
import { useCallback, useMemo } from 'react';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import { errorMessage } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import {
  findShortcutDefinition,
  firstBinding,
  type ShortcutDefinition,
  type ShortcutKey,
  type ShortcutKeyOverrides,
} from '@/shortcuts/definitions';

const log = createLogger('shortcut-settings');

const EMPTY: ShortcutKeyOverrides = {};

function has(map: ShortcutKeyOverrides, id: string): boolean {
  return Object.prototype.hasOwnProperty.call(map, id);
}

/** The binding a row shows: an override text as it is, else the first of a list or the default. */
export function currentKeyOf(definition: ShortcutDefinition, overrides: ShortcutKeyOverrides): string {
  if (has(overrides, definition.id)) {
    const value: ShortcutKey | undefined = overrides[definition.id];
    if (typeof value === 'string') return value;
    if (value && value.length > 0) return value[0] ?? '';
    return firstBinding(definition.key);
  }
  return firstBinding(definition.key);
}

/**
 * The overrides after giving `id` the key `key` and clearing the ids it took the key from. A
 * cleared id whose default is that very key gets the empty text: dropping its override would bring
 * the same, conflicting default back.
 */
export function withOverride(
  overrides: ShortcutKeyOverrides,
  id: string,
  key: string,
  clearedIds: readonly string[] = [],
  lookup: (id: string) => ShortcutDefinition | undefined = findShortcutDefinition,
): ShortcutKeyOverrides {
  const next: Record<string, ShortcutKey> = { ...overrides, [id]: key };
  for (const cleared of clearedIds) {
    const definition = lookup(cleared);
    if (!definition) continue;
    if (firstBinding(definition.key) === key) next[cleared] = '';
    else delete next[cleared];
  }
  return next;
}

export interface ShortcutSettings {
  overrides: ShortcutKeyOverrides;
  getCurrentKey(definition: ShortcutDefinition): string;
  isModified(id: string): boolean;
  handleOverrideChange(id: string, key: string, clearedIds?: readonly string[]): void;
  handleResetShortcut(id: string): void;
  handleResetAll(): void;
}

export function useShortcutSettings(): ShortcutSettings {
  const { updateKeyboardShortcuts } = useSettingStore();
  const overrides = useSettingSelector((state) => state.setting?.keyboardShortcuts) ?? EMPTY;

  // A failed save leaves the store's map as it was, so every row shows its previous key again.
  const persist = useCallback(
    (next: ShortcutKeyOverrides) => {
      updateKeyboardShortcuts(overrides, next).catch((error: unknown) => {
        log.error({ error: errorMessage(error) }, 'Failed to update keyboard shortcuts');
      });
    },
    [overrides, updateKeyboardShortcuts],
  );

  return useMemo<ShortcutSettings>(
    () => ({
      overrides,
      getCurrentKey: (definition) => currentKeyOf(definition, overrides),
      isModified: (id) => has(overrides, id),
      handleOverrideChange: (id, key, clearedIds = []) =>
        persist(withOverride(overrides, id, key, clearedIds)),
      handleResetShortcut: (id) => {
        const next: Record<string, ShortcutKey> = { ...overrides };
        delete next[id];
        persist(next);
      },
      handleResetAll: () => persist({}),
    }),
    [overrides, persist],
  );
}
