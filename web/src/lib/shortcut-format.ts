/** How a binding is shown to the user: one list of key labels per chord segment. */
import { detectShortcutPlatform, isMac, type ShortcutPlatform } from '@/shortcuts/platform';

export { isMac };

const MAC_LABELS: Readonly<Record<string, string>> = {
  meta: '⌘',
  super: '⌘',
  mod: '⌘',
  cmd: '⌘',
  command: '⌘',
  ctrl: '⌃',
  control: '⌃',
  alt: '⌥',
  option: '⌥',
  shift: '⇧',
};

const PC_LABELS: Readonly<Record<string, string>> = {
  meta: 'Win',
  super: 'Win',
  mod: 'Ctrl',
  cmd: 'Ctrl',
  command: 'Ctrl',
  ctrl: 'Ctrl',
  control: 'Ctrl',
  alt: 'Alt',
  option: 'Alt',
  shift: 'Shift',
};

const SHARED_LABELS: Readonly<Record<string, string>> = {
  minus: '-',
  subtract: '-',
  equal: '+',
  add: '+',
  comma: ',',
};

function label(part: string, platform: ShortcutPlatform): string {
  const lower = part.toLowerCase();
  // The Windows key is "Super" to Linux users, as the quick panel settings call it too.
  if (platform === 'linux' && (lower === 'meta' || lower === 'super')) return 'Super';
  const table = platform === 'mac' ? MAC_LABELS : PC_LABELS;
  const mapped = table[lower] ?? SHARED_LABELS[lower];
  if (mapped !== undefined) return mapped;
  return part.charAt(0).toUpperCase() + part.slice(1);
}

export function formatShortcutParts(
  combination: string,
  platform: ShortcutPlatform = detectShortcutPlatform(),
): string[] {
  let parts = combination
    .split('+')
    .map((part) => part.trim())
    .filter((part) => part.length > 0);
  const lower = parts.map((part) => part.toLowerCase());
  // Shift+= is how "+" is typed; showing both would read as two different keys.
  if (lower.includes('shift') && lower.includes('equal')) {
    parts = parts.filter((part) => part.toLowerCase() !== 'shift');
  }
  return parts.map((part) => label(part, platform));
}

export function formatShortcutChord(
  binding: string,
  platform: ShortcutPlatform = detectShortcutPlatform(),
): string[][] {
  return binding
    .split(' ')
    .map((segment) => segment.trim())
    .filter((segment) => segment.length > 0)
    .map((segment) => formatShortcutParts(segment, platform));
}
