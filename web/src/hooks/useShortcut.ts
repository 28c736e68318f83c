/**
 * Registers one in-page shortcut. Key matching is the hotkey library's; chords ("ctrl+k ctrl+j")
 * and double taps ("ctrl+v ctrl+v") are recognised here, timed by the provider's clock, with the
 * same 1000 ms window as the shell's own chords.
 */
import { useRef } from 'react';
import { useHotkeys } from 'react-hotkeys-hook';
import { useShortcutContext } from '@/contexts/shortcut-context';
import { useKeyboardShortcutOverrides } from '@/contexts/setting-context';
import type { ShortcutKey, ShortcutKeyOverrides, ShortcutScope } from '@/shortcuts/definitions';
import { splitChord } from '@/shortcuts/normalize';
import { ALTERNATIVES_SEPARATOR, toLibraryKeys } from '@/shortcuts/hotkey-keys';

export const CHORD_WINDOW_MS = 1000;

type FormTag = 'input' | 'textarea' | 'select';

export interface UseShortcutOptions {
  key: ShortcutKey;
  scope: ShortcutScope;
  /** Lets the user's overrides for this id replace `key`. */
  id?: string;
  enabled?: boolean;
  handler: (event: KeyboardEvent) => void;
  preventDefault?: boolean;
  enableOnFormTags?: boolean | readonly FormTag[];
  /** Match the key value instead of the physical key. */
  useKey?: boolean;
  /** Replaces the settings record's override map. */
  overrides?: ShortcutKeyOverrides;
  /** Listen in the capture phase and keep the event from other listeners. */
  capture?: boolean;
}

export function effectiveShortcutKey(
  key: ShortcutKey,
  id: string | undefined,
  overrides?: ShortcutKeyOverrides,
): ShortcutKey {
  if (id === undefined || !overrides || !Object.prototype.hasOwnProperty.call(overrides, id)) return key;
  const override = overrides[id];
  if (override === undefined) return key;
  if (typeof override === 'string') return override;
  return override[0] ?? key;
}

const INERT_KEY = 'f13';

export function useShortcut(options: UseShortcutOptions): void {
  const {
    key,
    scope,
    id,
    enabled = true,
    handler,
    preventDefault = true,
    enableOnFormTags = false,
    useKey = false,
    overrides,
    capture = false,
  } = options;
  const { activeScope, activeLayer, now } = useShortcutContext();
  const settingsOverrides = useKeyboardShortcutOverrides();
  const effective = effectiveShortcutKey(key, id, overrides ?? settingsOverrides);

  const live = enabled && (scope === 'global' ? activeLayer !== 'modal' : activeScope === scope);

  // Lists are alternatives and never chords.
  const segments = typeof effective === 'string' ? splitChord(effective) : [];
  const isChord = segments.length >= 2;
  const leader: ShortcutKey = isChord ? (segments[0] ?? '') : effective;
  const second = isChord ? (segments[1] ?? INERT_KEY) : INERT_KEY;
  const doubleTap = isChord && segments[0] === segments[1];

  const chord = useRef({ pending: false, leaderAt: 0 });
  const handlerRef = useRef(handler);
  handlerRef.current = handler;

  // A bare key matched by its typed character takes whatever Shift or AltGr the layout needs to
  // type it ("/" is Shift+7 on a German layout); Ctrl, Alt and Meta still make another shortcut.
  const typedCharacter =
    useKey && typeof leader === 'string' && !isChord && leader.trim().length > 0 && !leader.includes('+');
  const libraryOptions = {
    preventDefault,
    enableOnFormTags: enableOnFormTags as boolean | FormTag[],
    useKey,
    ignoreModifiers: typedCharacter,
    eventListenerOptions: { capture },
    ignoreEventWhen: (event: KeyboardEvent) =>
      event.isComposing || (typedCharacter && (event.ctrlKey || event.metaKey || event.altKey)),
    enableOnContentEditable: false,
    delimiter: ALTERNATIVES_SEPARATOR,
  };

  const primaryKeys = toLibraryKeys(leader, useKey);
  useHotkeys(
    primaryKeys,
    (event) => {
      if (capture) event.stopImmediatePropagation();
      if (!isChord) {
        handlerRef.current(event);
        return;
      }
      const state = chord.current;
      const at = now();
      if (doubleTap && state.pending && at - state.leaderAt <= CHORD_WINDOW_MS) {
        state.pending = false;
        handlerRef.current(event);
        return;
      }
      state.pending = true;
      state.leaderAt = at;
    },
    // A binding cleared to the empty text binds nothing.
    { ...libraryOptions, enabled: live && primaryKeys.length > 0 },
  );

  useHotkeys(
    toLibraryKeys(second, useKey),
    (event) => {
      if (capture) event.stopImmediatePropagation();
      const state = chord.current;
      if (state.pending && now() - state.leaderAt <= CHORD_WINDOW_MS) {
        state.pending = false;
        handlerRef.current(event);
      }
    },
    { ...libraryOptions, enabled: live && isChord && !doubleTap },
  );
}
