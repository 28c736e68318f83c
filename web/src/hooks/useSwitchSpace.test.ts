import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, failure, startDaemonHarness } from '@/test/daemon-harness';
import { SWITCH_SUCCESS_CLOSE_MS, useSwitchSpace } from './useSwitchSpace';

const active = (migratedRecords?: number) => ({
  status: 'active',
  joinId: 'j1',
  joinedSpace: {
    sponsorDeviceId: 's',
    sponsorIdentityFingerprint: 'f',
    spaceId: 'x',
    selfDeviceId: 'me',
    selfIdentityFingerprint: 'g',
    ...(migratedRecords === undefined ? {} : { migratedRecords }),
  },
});

let harness: ReturnType<typeof startDaemonHarness>;
let currentJoin: unknown = null;
let switchReply: () => Response;
const switchBodies: unknown[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  switchBodies.length = 0;
  harness = startDaemonHarness((request) => {
    if (request.url.pathname === '/v2/setup/switch-space') {
      switchBodies.push(request.body);
      return switchReply();
    }
    if (request.url.pathname === '/member/device-group-choices')
      return envelope({ deviceTrust: { localDeviceId: 'me', devices: [], currentJoin } });
    return failure(404, { code: 'not_found', message: 'no route' });
  });
});
afterEach(() => {
  harness.stop();
  vi.useRealTimers();
});

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function mount() {
  const onOpenChange = vi.fn();
  const onSwitched = vi.fn();
  const view = renderHook(() => useSwitchSpace(onOpenChange, onSwitched));
  act(() => {
    view.result.current.setCode('123456');
    view.result.current.setPass('secret');
  });
  return { ...view, onOpenChange, onSwitched };
}

describe('space switch', () => {
  it('follows pending, then processing, then active, and closes 2500 ms after success', async () => {
    switchReply = () => envelope({ status: 'pending', joinId: 'j1', cancelRequested: false });
    const { result, onOpenChange, onSwitched } = mount();
    await act(() => result.current.submit());
    expect(result.current.step).toBe('pending');
    expect(switchBodies[0]).toEqual({
      code: '123-456',
      newPassphrase: 'secret',
      preserveUnreadableHistory: false,
    });
    currentJoin = { status: 'processing', joinId: 'j1' };
    await flush(1000);
    expect(result.current.step).toBe('processing');
    currentJoin = active();
    await flush(1000);
    expect(result.current.step).toBe('success');
    expect(onSwitched).toHaveBeenCalledTimes(1);
    await flush(SWITCH_SUCCESS_CLOSE_MS - 10);
    expect(onOpenChange).not.toHaveBeenCalled();
    await flush(10);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('keep-and-continue resubmits the same code and passphrase preserving unreadable history', async () => {
    switchReply = () =>
      failure(409, {
        code: 'unreadable_history_confirmation_required',
        message: 'confirm unreadable history',
      });
    const { result } = mount();
    await act(() => result.current.submit());
    expect(result.current).toMatchObject({
      step: 'failed',
      errorKind: 'unreadable_history_confirmation_required',
    });
    switchReply = () => envelope(active(4));
    await act(async () => result.current.retry());
    await flush();
    expect(switchBodies[1]).toEqual({
      code: '123-456',
      newPassphrase: 'secret',
      preserveUnreadableHistory: true,
    });
    expect(result.current.step).toBe('success');
  });

  it.each([
    ['invitation_expired', { status: 404, message: 'invitation expired' }, '', ''],
    ['timeout', { status: 503, message: 'handshake timed out' }, '123456', 'secret'],
    ['passphrase_mismatch', { status: 400, message: 'wrong passphrase' }, '123456', ''],
  ])('a retry after %s leaves code %j and passphrase %j', async (kind, reply, code, pass) => {
    switchReply = () => failure(reply.status, { code: 'x', message: reply.message });
    const { result } = mount();
    await act(() => result.current.submit());
    expect(result.current.errorKind).toBe(kind);
    act(() => result.current.retry());
    expect(result.current).toMatchObject({ step: 'input', code, pass });
  });
});
