// @vitest-environment node
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { normalizeCodeInput } from '@/components/InvitationCodeInput';
import { formatInvitationCode, INVITATION_CODE_LENGTH } from './invitation-code';

// Each property runs a hundred cases: on a machine busy with other builds that can take longer
// than a single example's limit.
vi.setConfig({ testTimeout: 60_000 });

const digit = fc.constantFrom(...'0123456789'.split(''));
const filler = fc.constantFrom(' ', '-', '\t', '\n', '\u00a0', '\u3000');
// Six digits with blanks and dashes scattered before, between and after them.
const spelledCode = fc
  .tuple(
    fc.array(digit, { minLength: 6, maxLength: 6 }),
    fc.array(fc.array(filler, { maxLength: 3 }), { minLength: 7, maxLength: 7 }),
  )
  .map(([digits, gaps]) => ({
    digits: digits.join(''),
    text: gaps.map((gap, i) => gap.join('') + (digits[i] ?? '')).join(''),
  }));

describe('the invitation code', () => {
  it('reads six digits however they are spaced as "123-456"', () => {
    fc.assert(
      fc.property(spelledCode, ({ digits, text }) => {
        expect(formatInvitationCode(text)).toBe(`${digits.slice(0, 3)}-${digits.slice(3)}`);
      }),
    );
  });

  it('gives any other text back unchanged, and formatting twice changes nothing', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 30 }), (text) => {
        const once = formatInvitationCode(text);
        expect(formatInvitationCode(once)).toBe(once);
        if (!/^\d{3}-\d{3}$/.test(once)) expect(once).toBe(text);
      }),
    );
  });

  it('keeps at most six digits of a typed or pasted text, in their order', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 40 }), (text) => {
        const kept = normalizeCodeInput(text);
        expect(kept).toMatch(new RegExp(`^\\d{0,${INVITATION_CODE_LENGTH}}$`));
        expect(text.replace(/\D/g, '').startsWith(kept)).toBe(true);
        expect(normalizeCodeInput(kept)).toBe(kept);
      }),
    );
  });
});
