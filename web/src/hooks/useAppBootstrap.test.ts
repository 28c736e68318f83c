import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appBootstrapReducer, initialAppBootstrapState } from '@/lib/app-bootstrap-state';
import { shouldSignalDaemonLifecycleReady } from '@/lib/daemon-lifecycle-ready';
import { daemonWs } from '@/lib/daemon-ws';
import { registerDaemonShutdownListener } from '@/lib/daemon-ws-bootstrap';
import { FakeSocket } from '@/test/fake-socket';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { LIFECYCLE_DEADLINE_DETAIL, LIFECYCLE_READY_DEADLINE_MS, useAppBootstrap } from './useAppBootstrap';
import { resolveAppContentState } from '@/components/app/app-content-state';
import { freshPageServices } from '@/test/services';

const INFO = { baseUrl: 'http://127.0.0.1:7', wsUrl: 'ws://127.0.0.1:7/ws' };
let shell: ShellStub;
let readyPosts = 0;
let failReady = false;
let lifecycle: { state: string; pendingReason: string | null } = { state: 'Ready', pendingReason: null };

function respond(path: string): Response {
  if (path === '/encryption/state') return Response.json({ data: { initialized: true, sessionReady: true } });
  if (path === '/lifecycle/status') return Response.json({ data: lifecycle });
  if (path === '/lifecycle/ready') {
    readyPosts += 1;
    return failReady ? new Response('{}', { status: 500 }) : new Response(null, { status: 204 });
  }
  return new Response('{}', { status: 404 });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.created = [];
  vi.stubGlobal('fetch', async (input: Request | string) => {
    const request = typeof input === 'string' ? new Request(input) : input;
    return respond(new URL(request.url).pathname);
  });
  readyPosts = 0;
  failReady = false;
  lifecycle = { state: 'Ready', pendingReason: null };
  freshPageServices();
  shell = installShellStub({
    get_daemon_connection_info: () => INFO,
    get_daemon_session: () => ({ sessionToken: 'tok', expiresInSecs: 300, refreshAtSecs: 240 }),
    get_daemon_bootstrap_failure: () => null,
    get_daemon_startup_status: () => null,
  });
});
afterEach(() => {
  daemonWs.disconnect();
  freshPageServices();
  delete window.__ZQ_IPC__;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    for (const socket of FakeSocket.created) if (socket.readyState === 0 && !socket.closed) socket.open();
    await vi.advanceTimersByTimeAsync(0);
  });
}

describe('bootstrap state reducer', () => {
  it('applies the transitions', () => {
    let state = appBootstrapReducer(initialAppBootstrapState, { type: 'retryStarted' });
    expect(state).toMatchObject({ retrying: true, daemonBootstrapReady: false });
    const failure = {
      kind: 'unavailable' as const,
      detail: '',
      observedVersion: null,
      expectedVersion: null,
    };
    state = appBootstrapReducer(state, { type: 'bootstrapFailed', failure });
    expect(state.bootEncryptionError).toBe('The background service failed to start.');
    state = appBootstrapReducer(state, { type: 'connectionReady' });
    expect(state).toMatchObject({
      bootEncryptionError: null,
      bootstrapFailure: null,
      daemonBootstrapReady: true,
    });
    state = appBootstrapReducer(state, { type: 'encryptionReady' });
    expect(state.encryptionOverride).toEqual({ initialized: true, session_ready: true });
    state = appBootstrapReducer(state, {
      type: 'encryptionStatusSet',
      status: { initialized: false, session_ready: false },
    });
    state = appBootstrapReducer(state, { type: 'encryptionReady' });
    expect(state.encryptionOverride).toEqual({ initialized: false, session_ready: true });
  });

  it.each([
    [false, true, { initialized: true, session_ready: true }, 'ready', true],
    [true, true, { initialized: true, session_ready: true }, 'ready', false],
    [false, false, { initialized: true, session_ready: true }, 'ready', false],
    [false, true, { initialized: true, session_ready: false }, 'ready', false],
    [false, true, null, 'ready', false],
    [false, true, { initialized: true, session_ready: true }, 'recoveringMembership', false],
  ] as const)('lifecycle-ready rule %#', (setup, ready, status, space, expected) => {
    expect(shouldSignalDaemonLifecycleReady(setup, ready, status, space)).toBe(expected);
  });
});

describe('useAppBootstrap', () => {
  it('connects, resolves the encryption status and the space, and signals lifecycle-ready once', async () => {
    const { result, rerender } = renderHook(({ setup }) => useAppBootstrap(setup), {
      initialProps: { setup: false },
    });
    await settle();
    await settle();
    expect(result.current.daemonBootstrapReady).toBe(true);
    expect(result.current.resolvedEncryptionStatus).toEqual({ initialized: true, session_ready: true });
    expect(result.current.spaceReadiness).toBe('ready');
    expect(readyPosts).toBe(1);
    rerender({ setup: true });
    rerender({ setup: false });
    await settle(2000);
    expect(readyPosts).toBe(1);
  });

  it('re-sends lifecycle-ready after a failure on the next input change', async () => {
    failReady = true;
    const { result, rerender } = renderHook(({ setup }) => useAppBootstrap(setup), {
      initialProps: { setup: false },
    });
    await settle();
    await settle();
    expect(readyPosts).toBe(1);
    failReady = false;
    act(() => result.current.setEncryptionStatus({ initialized: true, session_ready: true }));
    rerender({ setup: false });
    await settle();
    expect(readyPosts).toBe(2);
  });

  it('a rejected restart_daemon reconnects from scratch', async () => {
    const { result } = renderHook(() => useAppBootstrap(false));
    await settle();
    await settle();
    expect(result.current.daemonBootstrapReady).toBe(true);
    expect(FakeSocket.created).toHaveLength(1);
    shell.answers.restart_daemon = () => new CommandRejection({ code: 'Conflict', message: 'refused' });
    // The refused restart already announced the shutdown, closing the socket.
    act(() => {
      shell.emit('app://shutting-down');
      result.current.retry();
      result.current.retry();
    });
    expect(result.current.retrying).toBe(true);
    expect(result.current.daemonBootstrapReady).toBe(false);
    await settle();
    await settle();
    expect(shell.count('restart_daemon')).toBe(1);
    expect(FakeSocket.created).toHaveLength(2);
    expect(shell.count('get_daemon_connection_info')).toBe(2);
    expect(result.current).toMatchObject({ retrying: false, daemonBootstrapReady: true });
  });

  it('a shutdown while the socket is opening converges once the shell reports the new connection', async () => {
    const session = { sessionToken: 'tok', expiresInSecs: 300, refreshAtSecs: 240 };
    let release: () => void = () => {};
    let sessions = 0;
    // The second session is the socket's own: the shutdown arrives while it is being minted.
    shell.answers.get_daemon_session = () => {
      sessions += 1;
      if (sessions !== 2) return session;
      return new Promise((resolve) => (release = () => resolve(session)));
    };
    await registerDaemonShutdownListener();
    const { result } = renderHook(() => useAppBootstrap(false));
    await settle();
    expect(sessions).toBe(2);
    act(() => shell.emit('app://shutting-down'));
    await act(async () => release());
    await settle();
    expect(result.current.daemonBootstrapReady).toBe(false);
    expect(FakeSocket.created).toHaveLength(0);
    act(() => shell.emit('app://daemon-connection-changed'));
    await settle();
    await settle();
    expect(result.current.daemonBootstrapReady).toBe(true);
  });

  it('a lifecycle that never becomes "Ready" ends the start-up wait on the failure screen', async () => {
    lifecycle = { state: 'Starting', pendingReason: null };
    const { result } = renderHook(() => useAppBootstrap(false));
    await settle();
    await settle();
    expect(result.current).toMatchObject({ daemonBootstrapReady: true, spaceReadiness: 'checking' });
    await settle(LIFECYCLE_READY_DEADLINE_MS - 1000);
    expect(result.current.bootstrapFailure).toBeNull();
    await settle(1000);
    expect(result.current.bootstrapFailure).toMatchObject({
      kind: 'unavailable',
      detail: LIFECYCLE_DEADLINE_DETAIL,
    });
    const view = resolveAppContentState({
      backgroundReady: true,
      recoveryFailed: false,
      startupStatus: result.current.startupStatus,
      daemonBootstrapReady: result.current.daemonBootstrapReady,
      retrying: result.current.retrying,
      bootstrapFailure: result.current.bootstrapFailure !== null,
      versionTooOld: false,
      encryptionError: result.current.encryptionError !== null,
      setupGate: 'ready',
      hasEncryptionStatus: result.current.resolvedEncryptionStatus !== null,
      sessionReady: true,
      encryptionInitialized: true,
      contentUnlocked: true,
      spaceReadiness: result.current.spaceReadiness,
    }).view;
    expect(view).toBe('failure');

    // A late "Ready" still opens the app.
    lifecycle = { state: 'Ready', pendingReason: null };
    await settle(1000);
    expect(result.current).toMatchObject({ bootstrapFailure: null, spaceReadiness: 'ready' });
  });

  it('membership recovery has its own screen and stops the start-up deadline', async () => {
    lifecycle = { state: 'Starting', pendingReason: 'membership_recovery' };
    const { result } = renderHook(() => useAppBootstrap(false));
    await settle();
    await settle();
    await settle(LIFECYCLE_READY_DEADLINE_MS * 2);
    expect(result.current).toMatchObject({ bootstrapFailure: null, spaceReadiness: 'recoveringMembership' });
  });

  it('records a versionTooOld failure from the watch while a start-up is reported', async () => {
    shell.answers.get_daemon_connection_info = () => null;
    shell.answers.get_daemon_startup_status = () => ({
      package_version: '1',
      service_ready: false,
      service_failed: false,
      progress: {
        attempt_id: 'a',
        sequence: 1,
        state: 'upgrading',
        elapsed_ms: 0,
        upgrade: null,
        failure: null,
        allowed_actions: { retry: false, export_diagnostics: true },
      },
    });
    const failure = { kind: 'versionTooOld', detail: 'newer', observedVersion: '9', expectedVersion: '1' };
    const { result } = renderHook(() => useAppBootstrap(false));
    await settle(1500);
    expect(result.current.bootstrapFailure).toBeNull();
    shell.answers.get_daemon_bootstrap_failure = () => failure;
    await settle(1000);
    expect(result.current.bootstrapFailure).toEqual(failure);
    expect(result.current.startupStatus?.progress.attempt_id).toBe('a');
  });
});
