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

/**
 * `byKeyValue`: the binding matches the typed character (the library's key-value mode), so the
 * token stays as typed. "/" is Shift+7 on a German layout: only its key value is "/" there.
 */
export function toLibraryCombination(combination: string, byKeyValue = false): string {
  return combination
    .split('+')
    .map((token) => token.trim().toLowerCase())
    .filter((token) => token.length > 0)
    .map((token) => (byKeyValue && token !== 'space' ? token : (KEY_VALUE_TO_CODE[token] ?? token)))
    .join('+');
}

export function toLibraryKeys(key: string | readonly string[], byKeyValue = false): string {
  const list = typeof key === 'string' ? [key] : key;
  return list
    .map((combination) => toLibraryCombination(combination, byKeyValue))
    .filter((combination) => combination.length > 0)
    .join(ALTERNATIVES_SEPARATOR);
}
