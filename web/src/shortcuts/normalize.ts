/**
 * Page-side normalisation of binding texts, so that two spellings of one key compare equal in
 * conflict checks and the recorder stores one canonical form.
 */
import { isMac } from './platform';

export const MAX_CHORD_SEGMENTS = 2;

const MODIFIER_ORDER = ['ctrl', 'alt', 'shift', 'meta'] as const;
type Modifier = (typeof MODIFIER_ORDER)[number];

function alias(token: string, mac: boolean): string {
  switch (token) {
    case '=':
      return 'equal';
    case '-':
      return 'minus';
    case 'command':
    case 'cmd':
    case 'mod':
      return mac ? 'meta' : 'ctrl';
    case 'super':
      return 'meta';
    case 'control':
      return 'ctrl';
    case 'option':
      return 'alt';
    case 'escape':
      return 'esc';
    default:
      return token;
  }
}

function isModifier(token: string): token is Modifier {
  return (MODIFIER_ORDER as readonly string[]).includes(token);
}

/** One combination such as "Shift+Ctrl+K" → "ctrl+shift+k". */
export function normalizeCombination(combination: string, mac: boolean = isMac()): string {
  const modifiers = new Set<Modifier>();
  const keys: string[] = [];
  for (const raw of combination.split('+')) {
    const token = raw.trim().toLowerCase();
    if (token.length === 0) continue;
    const mapped = alias(token, mac);
    if (isModifier(mapped)) modifiers.add(mapped);
    else keys.push(mapped);
  }
  return [...MODIFIER_ORDER.filter((modifier) => modifiers.has(modifier)), ...keys].join('+');
}

export function splitChord(binding: string): string[] {
  return binding
    .split(' ')
    .map((segment) => segment.trim())
    .filter((segment) => segment.length > 0);
}

/** One binding: at most two combinations separated by one space. */
export function normalizeChord(binding: string, mac: boolean = isMac()): string {
  // A segment with no key in it ("+") is no combination: kept, it would leave a stray blank and
  // two spellings of one binding would differ.
  return splitChord(binding)
    .map((segment) => normalizeCombination(segment, mac))
    .filter((combination) => combination.length > 0)
    .slice(0, MAX_CHORD_SEGMENTS)
    .join(' ');
}

/** A binding, or a list of alternatives joined with "," after dropping empty ones. */
export function normalizeHotkey(key: string | readonly string[], mac: boolean = isMac()): string {
  if (typeof key === 'string') return normalizeChord(key, mac);
  return key
    .map((binding) => normalizeChord(binding, mac))
    .filter((binding) => binding.length > 0)
    .join(',');
}
