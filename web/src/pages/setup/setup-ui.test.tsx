import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import '@/i18n';
import { normalizeCodeInput } from '@/components/InvitationCodeInput';
import { RebuildSpaceDialog, rebuildConfirmed } from '@/components/device/RebuildSpaceDialog';
import { retryLabelKey } from '@/hooks/useSwitchSpace';
import { fileNameOf, formatRemaining, remainingShare, shortDeviceId } from './format';

describe('invitation code input', () => {
  it.each([
    ['482-913', '482913'],
    ['48a2', '482'],
    ['abc', ''],
    ['1234567', '123456'],
    [' 123 456 ', '123456'],
  ])('%j becomes %j', (input, expected) => {
    expect(normalizeCodeInput(input)).toBe(expected);
  });
});

describe('setup formatting', () => {
  it.each([
    [null, '---'],
    ['abcdefghijklmn', 'abcdefghijklmn'],
    ['abcdefghijklmno', 'abcdef...lmno'],
  ])('short id of %j is %j', (id, expected) => {
    expect(shortDeviceId(id)).toBe(expected);
  });

  it('counts down as two-digit minutes and seconds and starts a long invitation full', () => {
    expect(formatRemaining(300_000)).toBe('05:00');
    expect(formatRemaining(61_500)).toBe('01:02');
    expect(remainingShare(600_000, 300_000)).toBe(1);
    expect(remainingShare(150_000, 300_000)).toBe(0.5);
    expect(remainingShare(-5, 300_000)).toBe(0);
  });

  it('shows only the file name of a chosen bundle', () => {
    expect(fileNameOf('C:\\Users\\me\\backup.zqbundle')).toBe('backup.zqbundle');
    expect(fileNameOf('/home/me/backup.zqbundle')).toBe('backup.zqbundle');
    expect(fileNameOf('/home/me/')).toBe('/home/me/');
  });
});

describe('rebuild confirmation', () => {
  it.each([
    ['RESET', true],
    [' reset ', true],
    ['Reset', true],
    ['RESETS', false],
    ['RE SET', false],
    ['', false],
  ])('%j confirms: %s', (typed, expected) => {
    expect(rebuildConfirmed(typed)).toBe(expected);
  });

  it('enables the rebuild button only for the confirmation word', () => {
    render(<RebuildSpaceDialog onClose={() => {}} />);
    const field = screen.getByLabelText('Type RESET to confirm');
    const button = () => screen.getByRole('button', { name: 'Rebuild space' });
    expect(button()).toBeDisabled();
    fireEvent.change(field, { target: { value: ' reset ' } });
    expect(button()).toBeEnabled();
    fireEvent.change(field, { target: { value: 'RESETS' } });
    expect(button()).toBeDisabled();
  });
});

describe('switch retry', () => {
  it.each([
    ['invitation_expired', 'useNewCode'],
    ['sponsor_rejected', 'useNewCode'],
    ['timeout', 'retry'],
    ['passphrase_mismatch', 'retry'],
    ['unreadable_history_confirmation_required', 'preserveAndContinue'],
  ])('after %s the button is %s', (kind, label) => {
    expect(retryLabelKey(kind)).toBe(label);
  });
});
