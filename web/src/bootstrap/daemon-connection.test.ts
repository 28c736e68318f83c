import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { daemonClient } from '@/api/daemon/client';
import { connectDaemonWs, daemonBootstrapStore, resetDaemonBootstrapForTests } from './daemon-connection';

type Reply = { ok: boolean; payload: unknown };
let answers: Record<string, () => Reply>;

beforeEach(() => {
  vi.useFakeTimers();
  resetDaemonBootstrapForTests();
  answers = {
    get_daemon_bootstrap_failure: () => ({ ok: true, payload: null }),
    get_daemon_session: () => ({
      ok: true,
      payload: { sessionToken: 't', expiresInSecs: 300, refreshAtSecs: 240 },
    }),
  };
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      const { cmd } = JSON.parse(json) as { cmd: string };
      return JSON.stringify(answers[cmd]?.() ?? { ok: false, payload: { code: 'NotFound', message: cmd } });
    },
  };
});

afterEach(() => {
  daemonClient.resetForTests();
  delete window.__ZQ_IPC__;
  vi.useRealTimers();
});

describe('daemon connection bootstrap', () => {
  it('waits while the shell knows no daemon, then connects with a session', async () => {
    let known = false;
    answers.get_daemon_connection_info = () => ({
      ok: true,
      payload: known ? { baseUrl: 'http://127.0.0.1:1', wsUrl: 'ws://127.0.0.1:1/ws' } : null,
    });
    const done = connectDaemonWs();
    await vi.advanceTimersByTimeAsync(3000);
    expect(daemonBootstrapStore.getSnapshot().daemonBootstrapReady).toBe(false);
    known = true;
    await vi.advanceTimersByTimeAsync(1000);
    await done;
    expect(daemonBootstrapStore.getSnapshot()).toMatchObject({
      daemonBootstrapReady: true,
      bootstrapFailure: null,
    });
    expect(daemonClient.currentSession?.token).toBe('t');
  });

  it('keeps retrying after failed attempts and shows the failure the shell records', async () => {
    answers.get_daemon_connection_info = () => ({
      ok: false,
      payload: { code: 'InternalError', message: 'not yet' },
    });
    const failure = {
      kind: 'unavailable',
      detail: 'spawn failed',
      observedVersion: null,
      expectedVersion: null,
    };
    answers.get_daemon_bootstrap_failure = () => ({ ok: true, payload: failure });
    void connectDaemonWs();
    await vi.advanceTimersByTimeAsync(2500);
    expect(daemonBootstrapStore.getSnapshot()).toMatchObject({
      daemonBootstrapReady: false,
      bootstrapFailure: failure,
      error: 'not yet',
    });
    answers.get_daemon_connection_info = () => ({
      ok: true,
      payload: { baseUrl: 'http://127.0.0.1:1', wsUrl: '' },
    });
    await vi.advanceTimersByTimeAsync(1000);
    expect(daemonBootstrapStore.getSnapshot()).toMatchObject({
      daemonBootstrapReady: true,
      bootstrapFailure: null,
    });
  });
});
