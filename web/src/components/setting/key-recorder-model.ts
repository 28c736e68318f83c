/** How the key recorder turns key presses into a binding text. */
import { MAX_CHORD_SEGMENTS, normalizeHotkey } from '@/shortcuts/normalize';

export interface RecordedKey {
  key: string;
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

// Engines name the Super key "OS" or "Super" when they do not report it as Meta.
const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta', 'OS', 'Super', 'Hyper']);

function keyToken(event: RecordedKey): string {
  if (event.code === 'NumpadAdd') return 'add';
  if (event.code === 'NumpadSubtract') return 'subtract';
  // Shift+= arrives as "+", Shift+- as "_": the physical keys are what a binding names.
  if (event.key === '+') return 'equal';
  if (event.key === '_') return 'minus';
  // A space would read as the chord separator.
  if (event.key === ' ') return 'space';
  return event.key.toLowerCase();
}

/** The combination of one key press, or null for a bare modifier. Modifiers come from the event. */
export function combinationOf(event: RecordedKey, mac?: boolean): string | null {
  if (MODIFIER_KEYS.has(event.key)) return null;
  const parts: string[] = [];
  if (event.ctrlKey) parts.push('ctrl');
  if (event.altKey) parts.push('alt');
  if (event.shiftKey) parts.push('shift');
  if (event.metaKey) parts.push('meta');
  parts.push(keyToken(event));
  const combination = normalizeHotkey(parts.join('+'), mac);
  return combination.length > 0 ? combination : null;
}

/** The segments after one more combination; recording stops at two. */
export function appendSegment(segments: readonly string[], combination: string): string[] {
  if (segments.length >= MAX_CHORD_SEGMENTS) return [...segments];
  return [...segments, combination];
}
