// @vitest-environment node
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { formatShortcutChord, formatShortcutParts } from '@/lib/shortcut-format';
import { ALTERNATIVES_SEPARATOR, toLibraryCombination, toLibraryKeys } from './hotkey-keys';
import {
  MAX_CHORD_SEGMENTS,
  normalizeChord,
  normalizeCombination,
  normalizeHotkey,
  splitChord,
} from './normalize';

// Each property runs a hundred cases: on a machine busy with other builds that can take longer
// than a single example's limit.
vi.setConfig({ testTimeout: 60_000 });

const modifier = fc.constantFrom(
  'Ctrl',
  'ctrl',
  'Control',
  'Alt',
  'Option',
  'Shift',
  'Meta',
  'Super',
  'Cmd',
  'Command',
  'Mod',
);
const key = fc.oneof(
  fc.constantFrom(
    'K',
    'v',
    '=',
    '-',
    '.',
    ',',
    '/',
    'Escape',
    'Enter',
    'F5',
    'ArrowUp',
    'space',
    'Equal',
    'Minus',
  ),
  fc.string({ unit: 'grapheme', minLength: 1, maxLength: 4 }).filter((s) => !/[+\s§,]/.test(s)),
);
// "Ctrl+Shift+K"-like texts with their parts in any order and any blanks around the "+".
const combination = fc
  .tuple(
    fc.array(modifier, { maxLength: 4 }),
    key,
    fc.array(fc.constantFrom('', ' ', '  '), { minLength: 6, maxLength: 6 }),
  )
  .chain(([mods, k, blanks]) =>
    fc
      .shuffledSubarray([...mods, k], { minLength: mods.length + 1 })
      .map((parts) => parts.map((part, i) => blanks[i % blanks.length] + part).join('+')),
  );
const binding = fc.array(combination, { minLength: 1, maxLength: 3 }).map((parts) => parts.join(' '));
const anyText = fc.string({ unit: 'grapheme', maxLength: 30 });

describe('normalising a binding', () => {
  it('is the same for every order and spelling of one combination', () => {
    fc.assert(
      fc.property(fc.array(modifier, { maxLength: 4 }), key, fc.boolean(), (mods, k, mac) => {
        const forward = normalizeCombination([...mods, k].join('+'), mac);
        const backward = normalizeCombination([k, ...[...mods].reverse()].join(' + '), mac);
        expect(backward).toBe(forward);
        expect(forward.toLowerCase()).toBe(forward);
      }),
    );
  });

  it('changes nothing the second time, for any text', () => {
    fc.assert(
      fc.property(fc.oneof(binding, anyText), fc.boolean(), (text, mac) => {
        const once = normalizeChord(text, mac);
        expect(normalizeChord(once, mac)).toBe(once);
        expect(splitChord(once).length).toBeLessThanOrEqual(MAX_CHORD_SEGMENTS);
      }),
      // A segment without a key once left a stray blank in front of the next one.
      {
        examples: [
          ['+ ᚁ', false],
          ['+ ctrl+k alt+v', true],
        ],
      },
    );
  });

  it('lists each alternative once normalised, and none that is empty', () => {
    // The comma key is the one binding a joined list cannot tell from its separator.
    const noComma = fc.oneof(binding, anyText).filter((text) => !text.includes(','));
    fc.assert(
      fc.property(fc.array(noComma, { maxLength: 4 }), fc.boolean(), (list, mac) => {
        const joined = normalizeHotkey(list, mac);
        const expected = list.map((one) => normalizeChord(one, mac)).filter((one) => one !== '');
        expect(joined === '' ? [] : joined.split(',')).toEqual(expected);
      }),
    );
  });
});

describe('a binding for the hotkey library and for display', () => {
  it('has no empty token, and no separator where none was given', () => {
    fc.assert(
      fc.property(fc.array(fc.oneof(combination, anyText), { maxLength: 4 }), (list) => {
        const keys = toLibraryKeys(list);
        for (const one of keys === '' ? [] : keys.split(ALTERNATIVES_SEPARATOR)) {
          expect(one).not.toBe('');
          for (const token of one.split('+')) expect(token.trim()).not.toBe('');
        }
        for (const one of list)
          expect(toLibraryCombination(toLibraryCombination(one))).toBe(toLibraryCombination(one));
      }),
    );
  });

  it('shows one label list per chord segment, none of them empty', () => {
    fc.assert(
      fc.property(
        fc.oneof(binding, anyText),
        fc.constantFrom('mac', 'linux', 'other') as fc.Arbitrary<'mac' | 'linux' | 'other'>,
        (text, platform) => {
          const shown = formatShortcutChord(text, platform);
          expect(shown.length).toBe(splitChord(text).length);
          for (const segment of shown) for (const label of segment) expect(label).not.toBe('');
          for (const segment of splitChord(text))
            expect(formatShortcutParts(segment, platform).length).toBeLessThanOrEqual(
              segment.split('+').length,
            );
        },
      ),
    );
  });
});
