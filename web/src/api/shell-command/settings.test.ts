import { describe, expect, it } from 'vitest';
import { buildKeyboardShortcutsPatch } from './settings';

describe('keyboard shortcut patch', () => {
  it('sends null for removed ids, new values for changed ones and nothing for unchanged ones', () => {
    expect(
      buildKeyboardShortcutsPatch(
        { a: 'ctrl+a', b: 'ctrl+b', c: ['x'], d: 'same' },
        { b: 'ctrl+shift+b', c: 'x', d: 'same', e: ['e', 'f'] },
      ),
    ).toEqual({ a: null, b: 'ctrl+shift+b', c: 'x', e: ['e', 'f'] });
  });

  it('reset all sends null for every override', () => {
    expect(buildKeyboardShortcutsPatch({ a: 'x', b: ['y'] }, {})).toEqual({ a: null, b: null });
  });
});
