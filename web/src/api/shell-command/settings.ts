/** The settings commands of the shell: operating-system side effects the daemon cannot apply. */
import { commands } from '@/lib/ipc';
import type {
  ModifierDoubleTapAvailability,
  QuickPanelDoubleTapModifierArg,
  QuickPanelPositionArg,
  ShortcutKeyDto,
} from '@/lib/ipc-bindings.generated';

export type ShortcutOverrideMap = Readonly<Record<string, ShortcutKeyDto>>;
export type KeyboardShortcutsPatch = Record<string, ShortcutKeyDto | null>;

function sameValue(a: ShortcutKeyDto | undefined, b: ShortcutKeyDto | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return JSON.stringify(a) === JSON.stringify(b);
}

function has(map: ShortcutOverrideMap, id: string): boolean {
  return Object.prototype.hasOwnProperty.call(map, id);
}

/** Every id of either map: removed ones as null, changed ones with their new value, nothing else. */
export function buildKeyboardShortcutsPatch(
  previous: ShortcutOverrideMap,
  next: ShortcutOverrideMap,
): KeyboardShortcutsPatch {
  const patch: KeyboardShortcutsPatch = {};
  for (const id of new Set([...Object.keys(previous), ...Object.keys(next)])) {
    if (!has(next, id)) {
      patch[id] = null;
      continue;
    }
    const before = has(previous, id) ? previous[id] : undefined;
    const after = next[id];
    if (after !== undefined && !sameValue(before, after)) patch[id] = after;
  }
  return patch;
}

export async function updateKeyboardShortcuts(
  previous: ShortcutOverrideMap,
  next: ShortcutOverrideMap,
): Promise<Record<string, ShortcutKeyDto>> {
  const result = await commands.updateKeyboardShortcuts(buildKeyboardShortcutsPatch(previous, next));
  return result.keyboardShortcuts;
}

export async function setQuickPanelEnabled(enabled: boolean): Promise<void> {
  await commands.setQuickPanelEnabled(enabled);
}

export async function setQuickPanelPosition(position: QuickPanelPositionArg): Promise<void> {
  await commands.setQuickPanelPosition(position);
}

export function getQuickPanelDoubleTapAvailability(): Promise<ModifierDoubleTapAvailability> {
  return commands.getQuickPanelDoubleTapAvailability();
}

export function quickPanelUsesCompositorShortcuts(): Promise<boolean> {
  return commands.quickPanelUsesCompositorShortcuts();
}

export async function setQuickPanelDoubleTapModifier(
  modifier: QuickPanelDoubleTapModifierArg,
): Promise<void> {
  await commands.setQuickPanelDoubleTapModifier(modifier);
}

export async function updateAutostart(enabled: boolean): Promise<void> {
  await commands.updateAutostart(enabled);
}

/** The folder the user picked, or null when the picker was cancelled. */
export function pickDirectory(): Promise<string | null> {
  return commands.pickDirectory();
}
