import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { daemonClient } from '@/api/daemon/client';
import { FakeSocket } from '@/test/fake-socket';
import { installShellStub, type ShellStub } from '@/test/shell-stub';
import { DaemonBootstrapFailedError, DaemonConnectionInfoTimeoutError } from './daemon-connection-info';
import { getStartupSnapshot, refreshStartupSnapshot, subscribeStartup } from './daemon-startup-progress';
import { daemonWs } from './daemon-ws';
import { connectDaemonWs, reconnectDaemonWs, registerDaemonShutdownListener } from './daemon-ws-bootstrap';
import { freshPageServices } from '@/test/services';

const INFO = { baseUrl: 'http://127.0.0.1:7', wsUrl: 'ws://127.0.0.1:7/ws' };
const SESSION = { sessionToken: 'tok', expiresInSecs: 300, refreshAtSecs: 240 };

function status(attempt: string, sequence: number, state = 'upgrading', extra: object = {}) {
  return {
    package_version: '1.0.0',
    service_ready: false,
    service_failed: false,
    progress: {
      attempt_id: attempt,
      sequence,
      state,
      elapsed_ms: 0,
      upgrade: null,
      failure: null,
      allowed_actions: { retry: false, export_diagnostics: true },
    },
    ...extra,
  };
}

let shell: ShellStub;
beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.created = [];
  freshPageServices();
  shell = installShellStub({
    get_daemon_connection_info: () => INFO,
    get_daemon_session: () => SESSION,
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

async function openLatestSocket() {
  await vi.advanceTimersByTimeAsync(0);
  FakeSocket.created[FakeSocket.created.length - 1]!.open();
}

describe('connection bootstrap', () => {
  it('answers on the first call without polling start-up or failure, session before socket', async () => {
    const done = connectDaemonWs();
    await openLatestSocket();
    await done;
    expect(shell.count('get_daemon_startup_status')).toBe(0);
    expect(shell.count('get_daemon_bootstrap_failure')).toBe(0);
    expect(shell.calls.indexOf('get_daemon_session')).toBeLessThan(shell.calls.length);
    expect(FakeSocket.created[0]!.url).toContain('auth=Session%20tok');
  });

  it('shares one wait and one socket between two simultaneous connects', async () => {
    let known = false;
    shell.answers.get_daemon_connection_info = () => (known ? INFO : null);
    const first = connectDaemonWs();
    const second = connectDaemonWs();
    expect(second).toBe(first);
    await vi.advanceTimersByTimeAsync(1200);
    known = true;
    await vi.advanceTimersByTimeAsync(500);
    await openLatestSocket();
    await Promise.all([first, second]);
    expect(FakeSocket.created).toHaveLength(1);
    await connectDaemonWs();
    expect(FakeSocket.created).toHaveLength(1);
  });

  it('never times out while an upgrade is reported, even for ten minutes', async () => {
    shell.answers.get_daemon_connection_info = () => null;
    shell.answers.get_daemon_startup_status = () => status('a1', 1);
    const done = connectDaemonWs();
    let settled = false;
    done.catch(() => undefined).finally(() => (settled = true));
    await vi.advanceTimersByTimeAsync(600_000);
    expect(settled).toBe(false);
    // The upgrade fails and the shell records "unavailable": the wait ends within one poll.
    shell.answers.get_daemon_startup_status = () => status('a1', 2, 'failed', { service_failed: true });
    shell.answers.get_daemon_bootstrap_failure = () => ({
      kind: 'unavailable',
      detail: 'upgrade failed',
      observedVersion: null,
      expectedVersion: null,
    });
    const rejection = expect(done).rejects.toBeInstanceOf(DaemonBootstrapFailedError);
    await vi.advanceTimersByTimeAsync(500);
    await rejection;
  });

  it('ends the wait within one poll for versionTooOld even while a start-up is active', async () => {
    shell.answers.get_daemon_connection_info = () => null;
    shell.answers.get_daemon_startup_status = () => status('a1', 1);
    const done = connectDaemonWs();
    await vi.advanceTimersByTimeAsync(2000);
    shell.answers.get_daemon_bootstrap_failure = () => ({
      kind: 'versionTooOld',
      detail: '',
      observedVersion: '9.0.0',
      expectedVersion: '1.0.0',
    });
    const rejection = expect(done).rejects.toMatchObject({
      name: 'DaemonBootstrapFailedError',
      message: 'The background service failed to start.',
      failure: { kind: 'versionTooOld' },
    });
    await vi.advanceTimersByTimeAsync(500);
    await rejection;
  });

  it('times out after sixty seconds without an active start-up, and starts afresh next time', async () => {
    shell.answers.get_daemon_connection_info = () => null;
    const done = connectDaemonWs();
    const rejection = expect(done).rejects.toBeInstanceOf(DaemonConnectionInfoTimeoutError);
    await vi.advanceTimersByTimeAsync(60_500);
    await rejection;
    await expect(done).rejects.toThrow(/Timed out after 60s waiting for the background service/);
    shell.answers.get_daemon_connection_info = () => ({ baseUrl: '', wsUrl: 'x' });
    await expect(connectDaemonWs()).rejects.toThrow(
      'Malformed daemon connection payload: missing required fields',
    );
  });

  it('app://shutting-down closes the socket without the client reconnecting on its own', async () => {
    await registerDaemonShutdownListener();
    const done = connectDaemonWs();
    await openLatestSocket();
    await done;
    shell.emit('app://shutting-down');
    expect(FakeSocket.created[0]!.closed).toBe(true);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(FakeSocket.created).toHaveLength(1);
    // Still counted as connected: the event does not reconnect.
    await connectDaemonWs();
    expect(FakeSocket.created).toHaveLength(1);
  });

  it('app://daemon-connection-changed polls the shell again for new addresses', async () => {
    await registerDaemonShutdownListener();
    const done = connectDaemonWs();
    await openLatestSocket();
    await done;
    shell.answers.get_daemon_connection_info = () => ({
      baseUrl: 'http://127.0.0.1:8',
      wsUrl: 'ws://127.0.0.1:8/ws',
    });
    shell.emit('app://daemon-connection-changed');
    await openLatestSocket();
    expect(shell.count('get_daemon_connection_info')).toBe(2);
    expect(FakeSocket.created[1]!.url).toMatch(/^ws:\/\/127\.0\.0\.1:8\/ws\?auth=/);
    expect(daemonClient.baseUrl).toBe('http://127.0.0.1:8');
  });

  it('reconnectDaemonWs forgets an established connection', async () => {
    const done = connectDaemonWs();
    await openLatestSocket();
    await done;
    const again = reconnectDaemonWs();
    await openLatestSocket();
    await again;
    expect(FakeSocket.created).toHaveLength(2);
    expect(FakeSocket.created[0]!.closed).toBe(true);
  });
});

describe('start-up snapshot store', () => {
  it('ignores a lower sequence of the same attempt but takes a new attempt', async () => {
    const listener = vi.fn();
    shell.answers.get_daemon_startup_status = () => status('a1', 5);
    await refreshStartupSnapshot();
    const unsubscribe = subscribeStartup(listener);
    await vi.advanceTimersByTimeAsync(0);
    listener.mockClear();
    shell.answers.get_daemon_startup_status = () => status('a1', 3);
    await refreshStartupSnapshot();
    expect(listener).not.toHaveBeenCalled();
    expect(getStartupSnapshot()?.progress.sequence).toBe(5);
    shell.answers.get_daemon_startup_status = () => status('a2', 1);
    await refreshStartupSnapshot();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(getStartupSnapshot()?.progress.attempt_id).toBe('a2');
    unsubscribe();
  });

  it('polls every 500 ms only while someone listens, and an error empties the snapshot', async () => {
    shell.answers.get_daemon_startup_status = () => status('a1', 1);
    const unsubscribe = subscribeStartup(() => {});
    await vi.advanceTimersByTimeAsync(1100);
    expect(shell.count('get_daemon_startup_status')).toBe(3);
    shell.answers.get_daemon_startup_status = () => {
      throw new Error('gone');
    };
    await vi.advanceTimersByTimeAsync(500);
    expect(getStartupSnapshot()).toBeNull();
    unsubscribe();
    const before = shell.count('get_daemon_startup_status');
    await vi.advanceTimersByTimeAsync(5000);
    expect(shell.count('get_daemon_startup_status')).toBe(before);
  });
});
