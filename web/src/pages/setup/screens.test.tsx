import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { envelope, startDaemonHarness } from '@/test/daemon-harness';
import {
  InitializeSpaceScreen,
  RedeemInvitationScreen,
  ShowInvitationScreen,
  SpaceReadyScreen,
} from './screens';

let harness: ReturnType<typeof startDaemonHarness>;
let settingsAnswer: () => Promise<Response> | Response;

beforeEach(() => {
  settingsAnswer = () => envelope({ general: { deviceName: '  Desk PC  ' } });
  harness = startDaemonHarness((request) =>
    request.url.pathname === '/settings' ? settingsAnswer() : envelope(null),
  );
});
afterEach(() => {
  harness.stop();
  vi.useRealTimers();
});

describe('create space screen', () => {
  it('checks the passphrases locally and never calls the daemon for an empty one', async () => {
    const onSubmit = vi.fn();
    render(<InitializeSpaceScreen onSubmit={onSubmit} onBack={() => {}} busy={false} />);
    expect(await screen.findByDisplayValue('Desk PC')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Create space' }));
    expect(await screen.findByText('Passphrases do not match')).toBeInTheDocument();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('keeps a typed name when the default arrives later', async () => {
    let release: (response: Response) => void = () => {};
    settingsAnswer = () => new Promise((resolve) => (release = resolve));
    render(<InitializeSpaceScreen onSubmit={vi.fn()} onBack={() => {}} busy={false} />);
    fireEvent.change(screen.getByLabelText('Device name'), { target: { value: 'Mine' } });
    await act(async () => {
      release(envelope({ general: { deviceName: 'Default' } }));
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(screen.getByLabelText('Device name')).toHaveValue('Mine');
  });
});

describe('invitation screens', () => {
  it('cancels an expired invitation once per code', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
    const onCancel = vi.fn(async () => {});
    const { rerender } = render(
      <ShowInvitationScreen code="123456" expiresAtMs={1_002_000} onCancel={onCancel} busy={false} />,
    );
    expect(screen.getByText('123-456')).toBeInTheDocument();
    expect(screen.getByText('Expires in 00:02')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(5_000));
    expect(screen.getByText('Invitation expired')).toBeInTheDocument();
    expect(onCancel).toHaveBeenCalledTimes(1);
    rerender(<ShowInvitationScreen code="123456" expiresAtMs={1_002_000} onCancel={onCancel} busy={true} />);
    expect(onCancel).toHaveBeenCalledTimes(1);
    rerender(<ShowInvitationScreen code="654321" expiresAtMs={1_000_000} onCancel={onCancel} busy={false} />);
    await act(async () => vi.advanceTimersByTime(1_000));
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it('keeps the invite button disabled after a failure that is not worth retrying', async () => {
    const onInvite = vi.fn(async () => ({ ok: false as const, kind: 'directory_rejected', raw: 'no' }));
    render(<SpaceReadyScreen onInvite={onInvite} onDone={() => {}} busy={false} />);
    fireEvent.click(screen.getByRole('button', { name: 'Connect a device' }));
    expect(await screen.findByText(/The invitation service declined this request/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Connect a device' })).toBeDisabled();
  });

  it('shows an invitation as being created only while its own request runs', async () => {
    let answer: (value: { ok: true }) => void = () => {};
    const onInvite = vi.fn(() => new Promise<{ ok: true }>((resolve) => (answer = resolve)));
    // Fresh from "Create space", whose request may still be finishing: the page is still busy, yet
    // no invitation is being created.
    render(<SpaceReadyScreen onInvite={onInvite} onDone={() => {}} busy={true} />);
    const button = screen.getByRole('button', { name: 'Connect a device' });
    expect(button).toBeEnabled();
    expect(screen.queryByText('Creating invitation...')).not.toBeInTheDocument();
    fireEvent.click(button);
    expect(await screen.findByRole('button', { name: 'Creating invitation...' })).toBeDisabled();
    await act(async () => answer({ ok: true }));
    expect(screen.getByRole('button', { name: 'Connect a device' })).toBeEnabled();
  });

  it.each([
    ['passphrase_mismatch', /This invitation has been used/, ''],
    ['sponsor_declined', /The host declined the pairing request/, '123456'],
  ])('a redeem failing with %s shows its text and leaves the code %j', async (kind, text, code) => {
    const onSubmit = vi.fn(async () => ({ ok: false as const, kind, raw: kind }));
    render(<RedeemInvitationScreen onSubmit={onSubmit} onBack={() => {}} busy={false} />);
    const input = screen.getByLabelText('Invitation code');
    fireEvent.change(input, { target: { value: '123456' } });
    fireEvent.change(screen.getByLabelText('Space passphrase'), { target: { value: 'pw' } });
    fireEvent.click(screen.getByRole('button', { name: 'Join space' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(onSubmit).toHaveBeenCalledWith({ code: '123-456', passphrase: 'pw' });
    expect(input).toHaveValue(code);
  });
});
