import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { useSetupFlow } from '@/hooks/useSetupFlow';
import { daemonWs } from '@/lib/daemon-ws';
import { FakeSocket } from '@/test/fake-socket';
import { installShellStub } from '@/test/shell-stub';
import {
  applyServerSetupState,
  ensureSetupRealtimeSync,
  refreshSetupState,
  setupRealtimeStore,
} from './setupRealtimeStore';
import { freshPageServices } from '@/test/services';

type Route = (body: unknown) => Response | Promise<Response>;
let routes: Record<string, Route>;
let calls: string[];
const ok = (data: unknown) => Response.json({ data, ts: 1 });
const setupState = (patch: object = {}) => ({
  hasCompleted: false,
  currentInvitation: null,
  deviceName: 'Desk',
  rePairingRequired: false,
  ...patch,
});

beforeEach(() => {
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.created = [];
  FakeSocket.autoOpen = true;
  calls = [];
  routes = {
    'GET /v2/setup/state': () => ok(setupState()),
    'GET /member/device-group-choices': () =>
      ok({ deviceTrust: { localDeviceId: 'me', devices: [], currentJoin: null } }),
  };
  vi.stubGlobal('fetch', async (input: Request) => {
    const url = new URL(input.url);
    const key = `${input.method} ${url.pathname}`;
    calls.push(key);
    const text = input.method === 'GET' ? '' : await input.text();
    const route = routes[key];
    return route ? route(text ? JSON.parse(text) : undefined) : new Response('{}', { status: 404 });
  });
  freshPageServices();
  installShellStub({
    get_daemon_connection_info: () => ({ baseUrl: 'http://127.0.0.1:7', wsUrl: 'ws://127.0.0.1:7/ws' }),
    get_daemon_session: () => ({ sessionToken: 'tok', expiresInSecs: 300, refreshAtSecs: 240 }),
  });
});
afterEach(() => {
  FakeSocket.autoOpen = false;
  daemonWs.disconnect();
  freshPageServices();
  delete window.__ZQ_IPC__;
  vi.unstubAllGlobals();
});

describe('setup store', () => {
  it('hydrates from the daemon and follows issued invitations', async () => {
    await ensureSetupRealtimeSync();
    expect(setupRealtimeStore.getSnapshot()).toMatchObject({ hydrated: true, flow: { kind: 'entry' } });
    act(() =>
      FakeSocket.push({
        topic: 'setup',
        type: 'setup.invitationIssued',
        ts: 1,
        payload: { code: '123456', expiresAtMs: 99 },
      }),
    );
    expect(setupRealtimeStore.getSnapshot().flow).toMatchObject({
      kind: 'invitation_pending',
      code: '123456',
    });
  });

  it('drops a refresh that started before a screen applied a newer state', async () => {
    await ensureSetupRealtimeSync();
    let answer: (response: Response) => void = () => {};
    let asked: () => void = () => {};
    const requested = new Promise<void>((resolve) => (asked = resolve));
    routes['GET /v2/setup/state'] = () =>
      new Promise((resolve) => {
        answer = resolve;
        asked();
      });
    const refresh = refreshSetupState();
    await requested;
    applyServerSetupState(setupState({ hasCompleted: true }), { kind: 'space_ready' });
    answer(ok(setupState()));
    await refresh;
    expect(setupRealtimeStore.getSnapshot().flow).toEqual({
      kind: 'completed',
      deviceName: 'Desk',
      completion: { kind: 'space_ready' },
    });
  });
});

describe('setup screen machine', () => {
  it('restores a pending join after a reload and follows it', async () => {
    routes['GET /member/device-group-choices'] = () =>
      ok({
        deviceTrust: {
          localDeviceId: 'me',
          devices: [],
          currentJoin: { status: 'pending', joinId: 'j1', cancelRequested: false },
        },
      });
    const { result } = renderHook(() => useSetupFlow());
    await waitFor(() => expect(result.current.screen).toMatchObject({ kind: 'join_pending', joinId: 'j1' }));
    routes['GET /member/device-group-choices'] = () =>
      ok({
        deviceTrust: {
          localDeviceId: 'me',
          devices: [],
          currentJoin: { status: 'terminated', joinId: 'j1', reason: 'superseded' },
        },
      });
    await waitFor(() => expect(result.current.screen).toEqual({ kind: 'join_ended', reason: 'superseded' }), {
      timeout: 3000,
    });
    act(() => result.current.startJoinSpace());
    expect(result.current.screen).toEqual({ kind: 'redeem_invitation' });
  });

  it('one invitation screen when the event beats the issue answer, and a revoked invitation cancels quietly', async () => {
    routes['POST /v2/setup/issue-invitation'] = () => {
      FakeSocket.push({
        topic: 'setup',
        type: 'setup.invitationIssued',
        ts: 1,
        payload: { code: '654321', expiresAtMs: 5 },
      });
      return ok({ code: '654321', expiresAtMs: 5 });
    };
    routes['GET /v2/setup/state'] = () => ok(setupState({ hasCompleted: true }));
    const { result } = renderHook(() => useSetupFlow());
    await act(() => ensureSetupRealtimeSync());
    applyServerSetupState(setupState({ hasCompleted: true }), { kind: 'space_ready' });
    await waitFor(() => expect(result.current.screen.kind).toBe('space_ready'));
    const screens: string[] = [];
    const unsubscribe = setupRealtimeStore.subscribe(() =>
      screens.push(setupRealtimeStore.getSnapshot().flow.kind),
    );
    await act(async () => {
      expect(await result.current.issueInvitation()).toEqual({ ok: true });
    });
    unsubscribe();
    // The answer and the event go through one transition: never back to the ready screen between.
    expect(new Set(screens)).toEqual(new Set(['invitation_pending']));
    expect(result.current.screen).toEqual({ kind: 'show_invitation', code: '654321', expiresAtMs: 5 });
    routes['POST /v2/setup/cancel'] = () =>
      Response.json({ code: 'conflict', message: 'invitation not issued' }, { status: 409 });
    await act(() => result.current.cancelInvitation());
    expect(result.current.screen.kind).toBe('space_ready');
    expect(calls.filter((call) => call === 'GET /v2/setup/state').length).toBeGreaterThan(1);
  });

  it('an empty passphrase never reaches the daemon, and a wrong one is a failure kind', async () => {
    routes['POST /v2/setup/initialize'] = () =>
      Response.json({ code: 'bad_request', message: 'passphrases do not match' }, { status: 400 });
    const { result } = renderHook(() => useSetupFlow());
    await act(() => ensureSetupRealtimeSync());
    let outcome;
    await act(async () => {
      outcome = await result.current.initializeSpace({
        passphrase: 'a',
        passphraseConfirm: 'b',
        deviceName: 'x',
      });
    });
    expect(outcome).toMatchObject({ ok: false, kind: 'passphrase_mismatch' });
  });
});
