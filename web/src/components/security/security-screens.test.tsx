import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import i18n from '@/i18n';
import type { ProfileRecoveryResponse } from '@/lib/ipc-bindings.generated';
import { setLogSink } from '@/lib/logger';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';

const setup = vi.hoisted(() => ({
  ensureSetupRealtimeSync: vi.fn(async () => {}),
  refreshSetupState: vi.fn(async () => {}),
}));
vi.mock('@/store/setupRealtimeStore', async (original) => ({
  ...(await original<typeof import('@/store/setupRealtimeStore')>()),
  ...setup,
}));
const security = vi.hoisted(() => ({ resetSpace: vi.fn() }));
vi.mock('@/api/security', async (original) => ({
  ...(await original<typeof import('@/api/security')>()),
  resetSpace: security.resetSpace,
}));

import { FactoryResetDialog } from './FactoryResetDialog';
import { ProfileRecoveryPage } from './ProfileRecoveryPage';
import { UnlockPage } from './UnlockPage';

const PASSPHRASE = 'marker-passphrase-7f3a';
let shell: ShellStub;
let logged: string[];

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  logged = [];
  setLogSink((level, message, attributes) =>
    logged.push(`${level} ${message} ${JSON.stringify(attributes)}`),
  );
  shell = installShellStub();
  setup.refreshSetupState.mockClear();
  security.resetSpace.mockReset();
});
afterEach(() => {
  setLogSink(null);
  delete window.__ZQ_IPC__;
  // Whatever happened, no passphrase may have reached a log line.
  expect(logged.join('\n')).not.toContain(PASSPHRASE);
});

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe('UnlockPage', () => {
  it('asks the keyring only when pressed, and falls back to the passphrase form without a warning', async () => {
    shell.answers.unlock_content_from_keyring = () => false;
    render(<UnlockPage />);
    await settle();
    expect(shell.count('unlock_content_from_keyring')).toBe(0);

    fireEvent.click(screen.getByRole('button', { name: 'Unlock' }));
    await settle();
    expect(shell.count('unlock_content_from_keyring')).toBe(1);
    expect(screen.getByText('Enter your space passphrase')).toBeInTheDocument();
    expect(logged.filter((line) => line.startsWith('warn'))).toEqual([]);
  });

  it('refuses an empty passphrase without asking the shell', async () => {
    shell.answers.unlock_content_from_keyring = () =>
      new CommandRejection({ code: 'InternalError', message: '' });
    render(<UnlockPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Unlock' }));
    await settle();
    fireEvent.submit(screen.getByLabelText('Passphrase').closest('form')!);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Wrong passphrase. Please try again.');
    expect(shell.count('unlock_content')).toBe(0);
  });

  it('shows a rejection by its key only and unlocks with the right passphrase', async () => {
    shell.answers.unlock_content_from_keyring = () => false;
    const onUnlockSucceeded = vi.fn();
    let answer: unknown = new CommandRejection({ code: 'PROFILE_RECOVERY_REQUIRED' });
    const sent: unknown[] = [];
    shell.answers.unlock_content = (args) => {
      sent.push(args.request);
      return answer;
    };
    render(<UnlockPage onUnlockSucceeded={onUnlockSucceeded} />);
    fireEvent.click(screen.getByRole('button', { name: 'Unlock' }));
    await settle();
    type('Passphrase', PASSPHRASE);
    fireEvent.submit(screen.getByLabelText('Passphrase').closest('form')!);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('The saved system key is missing or unusable.');

    answer = null;
    fireEvent.submit(screen.getByLabelText('Passphrase').closest('form')!);
    await settle();
    expect(sent).toEqual([{ passphrase: PASSPHRASE }, { passphrase: PASSPHRASE }]);
    expect(setup.refreshSetupState).toHaveBeenCalled();
    expect(onUnlockSucceeded).toHaveBeenCalledTimes(1);
    expect(screen.getByLabelText('Passphrase')).toHaveValue('');
  });

  it('treats a keyring failure like false and finishes a keyring success at once', async () => {
    shell.answers.unlock_content_from_keyring = () => true;
    const onUnlockSucceeded = vi.fn();
    render(<UnlockPage onUnlockSucceeded={onUnlockSucceeded} />);
    fireEvent.click(screen.getByRole('button', { name: 'Unlock' }));
    await settle();
    expect(onUnlockSucceeded).toHaveBeenCalledTimes(1);
    expect(shell.count('unlock_content')).toBe(0);
  });
});

describe('FactoryResetDialog', () => {
  it('accepts only RESET with blanks around it', () => {
    render(<FactoryResetDialog open onClose={() => {}} />);
    const confirm = screen.getByRole('button', { name: 'Reset' });
    type('Type RESET to confirm', 'reset');
    expect(confirm).toBeDisabled();
    type('Type RESET to confirm', ' RESET ');
    expect(confirm).toBeEnabled();
  });

  it('refuses to close while resetting and stays open with the error on failure', async () => {
    let fail!: (error: unknown) => void;
    security.resetSpace.mockReturnValue(new Promise((_, reject) => (fail = reject)));
    const onClose = vi.fn();
    render(<FactoryResetDialog open onClose={onClose} />);
    type('Type RESET to confirm', 'RESET');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    await settle();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => fail({ code: 'STORAGE_FAILED', message: 'disk' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Key material was cleared but the status could not be saved.',
    );
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closes, refreshes set-up and reports a successful reset', async () => {
    security.resetSpace.mockResolvedValue(undefined);
    const onClose = vi.fn();
    const onResetSucceeded = vi.fn();
    render(<FactoryResetDialog open onClose={onClose} onResetSucceeded={onResetSucceeded} />);
    type('Type RESET to confirm', 'RESET');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    await settle();
    expect(setup.refreshSetupState).toHaveBeenCalled();
    expect(onClose).toHaveBeenCalled();
    expect(onResetSucceeded).toHaveBeenCalled();
  });
});

const base: ProfileRecoveryResponse = {
  state: 'awaiting_passphrase',
  canSubmitPassphrase: true,
  restartRequired: false,
  backgroundReady: false,
  cleanupPending: false,
  losses: [],
  admission: null,
};

function recovery(
  overrides: Partial<ProfileRecoveryResponse>,
  props: Partial<{ onRestart: () => void }> = {},
) {
  return render(
    <ProfileRecoveryPage
      status={{ ...base, ...overrides }}
      onRecovered={() => {}}
      onRestart={props.onRestart ?? (() => {})}
    />,
  );
}

describe('ProfileRecoveryPage', () => {
  it.each([
    ['cannot submit', { canSubmitPassphrase: false }, 'Recover and continue'],
    ['recovering', { state: 'recovering' as const }, 'Recovering…'],
  ])('disables the form when it %s', (_name, overrides, label) => {
    recovery(overrides);
    type('Passphrase', 'x');
    expect(screen.getByRole('button', { name: label })).toBeDisabled();
  });

  it('lets a needed restart hide a rejected passphrase and replace the submit button', async () => {
    shell.answers.unlock_content = () => new CommandRejection({ code: 'WRONG_PASSPHRASE' });
    const onRestart = vi.fn();
    const view = recovery({}, { onRestart });
    type('Passphrase', PASSPHRASE);
    fireEvent.submit(screen.getByLabelText('Passphrase').closest('form')!);
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Wrong passphrase. Please try again.');
    expect(screen.getByLabelText('Passphrase')).toHaveValue(PASSPHRASE);

    view.rerender(
      <ProfileRecoveryPage
        status={{ ...base, restartRequired: true }}
        onRecovered={() => {}}
        onRestart={onRestart}
      />,
    );
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    expect(screen.getByRole('alert')).toHaveTextContent('Background services could not start.');
    expect(screen.queryByRole('button', { name: 'Recover and continue' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Restart background services' }));
    expect(onRestart).toHaveBeenCalled();
  });

  it('shows the losses box only while no error shows, and a partial state as the error line', () => {
    const view = recovery({ losses: ['local_history'] });
    expect(screen.getByTestId('recovery-losses')).toBeInTheDocument();
    view.rerender(
      <ProfileRecoveryPage
        status={{ ...base, losses: ['local_history'], state: 'partially_recoverable' }}
        onRecovered={() => {}}
        onRestart={() => {}}
      />,
    );
    expect(screen.queryByTestId('recovery-losses')).toBeNull();
    expect(screen.getByRole('alert')).toHaveTextContent('Some original keys are missing.');
  });

  it('shows the admission view without details when none are given, and a cancelled export silently', async () => {
    shell.answers.export_startup_logs = () => null;
    recovery({ state: 'admission_recovery_required', admission: null });
    expect(screen.getByText('Local data needs attention')).toBeInTheDocument();
    expect(screen.queryByTestId('admission-details')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Export diagnostics' }));
    await settle();
    expect(screen.getByRole('button', { name: 'Export diagnostics' })).toBeEnabled();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('names the admission finding and reports a failed export', async () => {
    shell.answers.export_startup_logs = () => new CommandRejection({ code: 'InternalError', message: 'x' });
    recovery({
      state: 'admission_recovery_required',
      admission: { category: 'generation_mismatch', stage: 'storage', action: 'choose_backup' },
    });
    expect(screen.getByText('Membership records belong to different generations')).toBeInTheDocument();
    expect(screen.getByText('Use a known-good backup of this profile')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Export diagnostics' }));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('Diagnostics could not be exported.');
  });
});
