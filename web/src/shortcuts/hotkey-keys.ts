/**
 * Our binding tokens in the hotkey library's spelling. The library matches physical key codes
 * ("Period" → "period"), while the recorder stores key values ("."), so punctuation is translated
 * here once instead of leaking the library's names into stored settings.
 */
const KEY_VALUE_TO_CODE: Readonly<Record<string, string>> = {
  '.': 'period',
  ',': 'comma',
  '/': 'slash',
  '\\': 'backslash',
  ';': 'semicolon',
  "'": 'quote',
  '`': 'backquote',
  '[': 'bracketleft',
  ']': 'bracketright',
  '*': 'multiply',
  ' ': 'space',
  space: 'space',
};

/** Separator of alternatives handed to the library; never a key anyone binds. */
export const ALTERNATIVES_SEPARATOR = '§';

export function toLibraryCombination(combination: string): string {
  return combination
    .split('+')
    .map((token) => token.trim().toLowerCase())
    .filter((token) => token.length > 0)
    .map((token) => KEY_VALUE_TO_CODE[token] ?? token)
    .join('+');
}

export function toLibraryKeys(key: string | readonly string[]): string {
  const list = typeof key === 'string' ? [key] : key;
  return list
    .map(toLibraryCombination)
    .filter((combination) => combination.length > 0)
    .join(ALTERNATIVES_SEPARATOR);
}
