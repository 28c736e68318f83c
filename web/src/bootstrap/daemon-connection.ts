/**
 * The page's daemon connection as far as the pages foundation needs it: wait for the shell to
 * know the daemon, point the client at it and take a session, retrying until that works. A
 * bootstrap failure is what the shell records, not a failed attempt of ours. The WebSocket and
 * the start-up status handling join this module with the bootstrap screens.
 */
import { useSyncExternalStore } from 'react';
import { daemonClient } from '@/api/daemon/client';
import { commands, type DaemonBootstrapFailure } from '@/lib/commands';
import { createLogger } from '@/lib/logger';
import { listen } from '@/lib/bridge';
import { captureDiagnosticException } from '@/lib/diagnostics';

const log = createLogger('daemon-bootstrap');

export interface DaemonBootstrapState {
  daemonBootstrapReady: boolean;
  retrying: boolean;
  bootstrapFailure: DaemonBootstrapFailure | null;
  error: string | null;
}

const initial: DaemonBootstrapState = {
  daemonBootstrapReady: false,
  retrying: false,
  bootstrapFailure: null,
  error: null,
};
let state: DaemonBootstrapState = initial;
const listeners = new Set<() => void>();

function update(patch: Partial<DaemonBootstrapState>): void {
  state = { ...state, ...patch };
  for (const listener of [...listeners]) listener();
}

export const daemonBootstrapStore = {
  getSnapshot: () => state,
  subscribe: (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function useDaemonBootstrap(): DaemonBootstrapState {
  return useSyncExternalStore(daemonBootstrapStore.subscribe, daemonBootstrapStore.getSnapshot);
}

export const RETRY_MS = 1000;
let connecting: Promise<void> | null = null;
let generation = 0;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const messageOf = (error: unknown) =>
  error instanceof Error
    ? error.message
    : typeof error === 'object' && error !== null && 'message' in error
      ? String(error.message)
      : String(error);

let reportedFailure: string | null = null;

async function refreshFailureRecord(): Promise<void> {
  try {
    const failure = await commands.getDaemonBootstrapFailure();
    const key = failure ? `${failure.kind}:${failure.detail}` : null;
    if (failure && key !== reportedFailure) {
      captureDiagnosticException(new Error(`Daemon bootstrap failure: ${failure.kind}`), {
        tags: { 'bootstrap.kind': failure.kind },
        extra: {
          detail: failure.detail,
          observedVersion: failure.observedVersion,
          expectedVersion: failure.expectedVersion,
        },
      });
    }
    reportedFailure = key;
    update({ bootstrapFailure: failure });
  } catch (error) {
    log.debug({ error: messageOf(error) }, 'bootstrap failure record unavailable');
  }
}

async function attempt(): Promise<boolean> {
  const info = await commands.getDaemonConnectionInfo();
  if (!info || typeof info.baseUrl !== 'string' || info.baseUrl.length === 0) return false;
  daemonClient.initialize(info);
  await daemonClient.refreshSession();
  return true;
}

/** Connects, retrying every second until a session is taken; a newer call supersedes older ones. */
export function connectDaemonWs(): Promise<void> {
  if (connecting) return connecting;
  const mine = ++generation;
  connecting = (async () => {
    try {
      for (;;) {
        try {
          if (await attempt()) {
            update({ daemonBootstrapReady: true, retrying: false, bootstrapFailure: null, error: null });
            return;
          }
        } catch (error) {
          update({ error: messageOf(error) });
          log.warn({ error: messageOf(error) }, 'daemon connection attempt failed');
        }
        await refreshFailureRecord();
        if (state.retrying) update({ retrying: false });
        if (mine !== generation) return;
        await pause(RETRY_MS);
      }
    } finally {
      if (mine === generation) connecting = null;
    }
  })();
  return connecting;
}

export function retryDaemonBootstrap(): void {
  update({ retrying: true, bootstrapFailure: null });
  connectDaemonWs().catch((error: unknown) =>
    log.error({ error: messageOf(error) }, 'bootstrap retry failed'),
  );
}

export async function registerDaemonLifecycleListeners(): Promise<void> {
  await listen('app://daemon-connection-changed', () => {
    update({ daemonBootstrapReady: false });
    connecting = null;
    connectDaemonWs().catch((error: unknown) => log.error({ error: messageOf(error) }, 'reconnect failed'));
  });
  await listen('app://shutting-down', () => update({ daemonBootstrapReady: false }));
}

export function resetDaemonBootstrapForTests(): void {
  generation++;
  connecting = null;
  state = initial;
}
