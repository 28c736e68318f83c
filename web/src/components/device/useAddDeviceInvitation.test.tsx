import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast, toastStore } from '@/components/ui/toast-store';
import i18n from '@/i18n';
import { envelope, failure, startDaemonHarness, type SentRequest } from '@/test/daemon-harness';
import { AddDeviceDialog } from './AddDeviceDialog';
import { formatInvitationCode } from './invitation-code';
import {
  findNewActiveDeviceId,
  formatInvitationRemaining,
  useAddDeviceInvitation,
} from './useAddDeviceInvitation';

type Handler = (event: { topic: string; eventType: string; payload: unknown }) => void;
const ws = vi.hoisted(() => ({ handlers: new Set<Handler>() }));
vi.mock('@/lib/daemon-ws', async (original) => ({
  ...(await original<typeof import('@/lib/daemon-ws')>()),
  daemonWs: {
    subscribe: (_topics: string[], handler: Handler) => {
      ws.handlers.add(handler);
      return () => ws.handlers.delete(handler);
    },
    onReconnect: () => () => {},
  },
}));
const push = (eventType: string, payload: unknown = {}) =>
  act(async () => {
    for (const handler of [...ws.handlers]) handler({ topic: eventType.split('.')[0]!, eventType, payload });
    for (let i = 0; i < 20; i++) await Promise.resolve();
  });

let harness: ReturnType<typeof startDaemonHarness>;
let devices: { deviceId: string; membership: string }[];
let setupState: Record<string, unknown>;
let issueReply: () => Response;
let cancelReply: () => Response;
let snapshotFails: boolean;
const count = (path: string) => harness.sent.filter((r: SentRequest) => r.url.pathname === path).length;

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  ws.handlers.clear();
  devices = [{ deviceId: 'me', membership: 'active' }];
  setupState = { hasCompleted: true, currentInvitation: null, deviceName: 'Desk', rePairingRequired: false };
  issueReply = () => envelope({ code: '123456', expiresAtMs: Date.now() + 300_000 });
  cancelReply = () => envelope(null);
  snapshotFails = false;
  harness = startDaemonHarness((request) => {
    switch (request.url.pathname) {
      case '/member/device-group-choices':
        if (snapshotFails) return failure(500, { code: 'internal', message: 'snapshot failed' });
        return envelope({
          revision: 1,
          issues: [],
          deviceTrust: { localDeviceId: 'me', localMembership: 'active', devices },
        });
      case '/v2/setup/state':
        return envelope(setupState);
      case '/v2/setup/issue-invitation':
        return issueReply();
      case '/v2/setup/cancel':
        return cancelReply();
      case '/encryption/unlock-with-passphrase':
        return failure(401, { code: 'WRONG_PASSPHRASE', message: 'wrong' });
      default:
        return failure(404, { code: 'not_found', message: 'no route' });
    }
  });
});
afterEach(() => {
  harness.stop();
  vi.useRealTimers();
});

async function opened(
  options: { onSuccess?: () => void; onOpenChange?: (open: boolean) => void; active?: boolean } = {},
) {
  const hook = renderHook(
    (props: { active?: boolean }) =>
      useAddDeviceInvitation({
        open: true,
        onOpenChange: options.onOpenChange ?? (() => {}),
        onSuccess: options.onSuccess,
        active: props.active,
      }),
    { initialProps: { active: options.active } },
  );
  await vi.waitFor(() => expect(hook.result.current.loading).toBe(false));
  return hook;
}

describe('invitation code and countdown', () => {
  it.each([
    ['123456', '123-456'],
    ['12 34-56', '123-456'],
    ['12345', '12345'],
    ['1234567', '1234567'],
    ['ABCDEF', 'ABCDEF'],
  ])('formats %j as %j', (raw, shown) => expect(formatInvitationCode(raw)).toBe(shown));

  it('floors seconds and pads minutes without capping them', () => {
    expect(formatInvitationRemaining(150_999)).toBe('02:30');
    expect(formatInvitationRemaining(6_000_000)).toBe('100:00');
    expect(formatInvitationRemaining(-5)).toBe('00:00');
  });

  it('finds the first newly active device in snapshot order', () => {
    expect(findNewActiveDeviceId(new Set(['a']), new Set(['a', 'c', 'b']))).toBe('c');
    expect(findNewActiveDeviceId(new Set(['a', 'b']), new Set(['b']))).toBeNull();
  });

  it('shows a restored code with its remaining half and turns to expired', async () => {
    setupState.currentInvitation = { code: '654321', expiresAtMs: Date.now() + 150_900 };
    const { result } = await opened();
    expect(result.current.display).toBe('654-321');
    expect(formatInvitationRemaining(result.current.remaining)).toBe('02:30');
    expect(result.current.progress).toBeCloseTo(50, 0);
    expect(count('/v2/setup/issue-invitation')).toBe(0);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(151_000);
    });
    expect(result.current.expired).toBe(true);
  });
});

describe('the invitation flow', () => {
  it('succeeds once for two events after the new device joined, and closes five seconds later', async () => {
    const onSuccess = vi.fn();
    const onOpenChange = vi.fn();
    const { result } = await opened({ onSuccess, onOpenChange });
    expect(result.current.invitation?.code).toBe('123456');
    devices = [...devices, { deviceId: 'phone', membership: 'active' }];
    await push('device-trust.changed');
    await push('device-trust.changed');
    expect(result.current.step).toBe('success');
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(count('/v2/setup/cancel')).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(4_900);
    });
    expect(onOpenChange).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('does not close after success while its host made it inactive', async () => {
    const onOpenChange = vi.fn();
    const { result } = await opened({ onOpenChange, active: false });
    devices = [...devices, { deviceId: 'phone', membership: 'active' }];
    await push('system.refresh_required');
    expect(result.current.step).toBe('success');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(6_000);
    });
    expect(onOpenChange).not.toHaveBeenCalled();
  });

  it.each([
    ['expired', 'Invitation expired'],
    ['gone', 'Pairing failed: gone'],
    [undefined, "The other device couldn't join"],
  ])('explains a revocation with reason %j', async (reason, text) => {
    const { result } = await opened();
    await push('setup.invitationRevoked', reason === undefined ? {} : { reason });
    expect(result.current.step).toBe('failed');
    expect(result.current.failureMessage).toBe(text);
  });

  it('asks for the old passphrase when re-pairing and says when it is wrong', async () => {
    setupState.rePairingRequired = true;
    const { result } = await opened();
    expect(result.current.step).toBe('credentials');
    act(() => result.current.setPassphrase('nope'));
    await act(async () => {
      await result.current.handleConfirmPassphrase();
    });
    expect(result.current.step).toBe('credentials');
    expect(result.current.error).toBe('That passphrase is incorrect.');
    expect(result.current.passphraseChangeAvailability).toBe('available');
  });

  it('offers no Regenerate anywhere for a rejected issue', async () => {
    issueReply = () => failure(403, { code: 'invitation_directory_rejected', message: 'rejected' });
    render(<AddDeviceDialog open onOpenChange={() => {}} />);
    await screen.findByText(/The invitation service declined this request/);
    expect(screen.queryByRole('button', { name: 'Regenerate' })).not.toBeInTheDocument();
  });

  it('regenerates after a revocation, cancelling the old code first', async () => {
    render(<AddDeviceDialog open onOpenChange={() => {}} />);
    await screen.findByText('123-456');
    await push('setup.invitationRevoked', { reason: 'timeout' });
    expect(
      screen.getByText("Timed out — the other device didn't complete pairing in time"),
    ).toBeInTheDocument();
    issueReply = () => envelope({ code: '777888', expiresAtMs: Date.now() + 300_000 });
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    await screen.findByText('777-888');
    expect(count('/v2/setup/cancel')).toBe(1);
  });

  it.each([
    ['a live code', false],
    ['a revoked code', true],
  ])('drops %s when Regenerate fails and offers Regenerate with the error', async (_name, revoked) => {
    render(<AddDeviceDialog open onOpenChange={() => {}} />);
    await screen.findByText('123-456');
    if (revoked) await push('setup.invitationRevoked', { reason: 'cancelled' });
    else {
      // Regenerate is offered for a live code once it expired; move the clock past it.
      await act(async () => {
        await vi.advanceTimersByTimeAsync(301_000);
      });
    }
    issueReply = () => failure(503, { code: 'invitation_service_unavailable', message: 'down' });
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    await vi.waitFor(() => expect(screen.queryByText('123-456')).not.toBeInTheDocument());
    expect(screen.getByRole('alert')).toHaveTextContent(/\S/);
    expect(screen.queryByText(/Expires in|Invitation expired/)).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Copy' })).toBeDisabled();
    issueReply = () => envelope({ code: '777888', expiresAtMs: Date.now() + 300_000 });
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    await screen.findByText('777-888');
  });

  const CANCEL_FAILED = 'The invitation could not be cancelled. The code may still be used until it expires.';
  it.each([
    ['the snapshot query fails', { snapshot: false, cancel: true, issue: false }, true],
    ['the cancel and then the issue fail', { snapshot: true, cancel: false, issue: false }, true],
    ['the cancel fails but the new code arrives', { snapshot: true, cancel: false, issue: true }, true],
    ['every step works', { snapshot: true, cancel: true, issue: true }, false],
  ])(
    'Regenerate when %s: the old code may live on is said as a failed Cancel says it',
    async (_name, works, told) => {
      render(<AddDeviceDialog open onOpenChange={() => {}} />);
      await screen.findByText('123-456');
      await push('setup.invitationRevoked', { reason: 'timeout' });
      toast.dismiss();
      snapshotFails = !works.snapshot;
      if (!works.cancel) cancelReply = () => failure(500, { code: 'internal', message: 'boom' });
      issueReply = works.issue
        ? () => envelope({ code: '777888', expiresAtMs: Date.now() + 300_000 })
        : () => failure(503, { code: 'invitation_service_unavailable', message: 'down' });
      fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
      if (works.snapshot && works.issue) await screen.findByText('777-888');
      else await screen.findByRole('alert');
      const toasts = () => toastStore.getSnapshot().map((t) => [t.status, t.title]);
      if (told) await vi.waitFor(() => expect(toasts()).toEqual([['error', CANCEL_FAILED]]));
      else {
        await act(async () => {
          for (let i = 0; i < 20; i++) await Promise.resolve();
        });
        expect(toasts()).toEqual([]);
      }
    },
  );

  it('closes after a failed Cancel and says the code may still be used', async () => {
    const onOpenChange = vi.fn();
    render(<AddDeviceDialog open onOpenChange={onOpenChange} />);
    await screen.findByText('123-456');
    cancelReply = () => failure(500, { code: 'internal', message: 'boom' });
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await vi.waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(toastStore.getSnapshot().map((t) => [t.status, t.title])).toEqual([
      ['error', 'The invitation could not be cancelled. The code may still be used until it expires.'],
    ]);
  });

  it('closes after a Cancel without a notice when the daemon revoked the code', async () => {
    const onOpenChange = vi.fn();
    render(<AddDeviceDialog open onOpenChange={onOpenChange} />);
    await screen.findByText('123-456');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await vi.waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
    expect(toastStore.getSnapshot()).toEqual([]);
  });
});
