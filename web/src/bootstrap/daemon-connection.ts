/**
 * The page's daemon connection as far as the pages foundation needs it: wait for the shell to
 * know the daemon, point the client at it and take a session. The WebSocket and the full
 * start-up status handling join this module with the bootstrap screens.
 */
import { useSyncExternalStore } from 'react';
import { daemonClient } from '@/api/daemon/client';
import { commands } from '@/lib/commands';
import { createLogger } from '@/lib/logger';
import { listen } from '@/lib/bridge';

const log = createLogger('daemon-bootstrap');

export interface BootstrapFailure {
  kind: string;
  detail?: string;
}

export interface DaemonBootstrapState {
  daemonBootstrapReady: boolean;
  retrying: boolean;
  bootstrapFailure: BootstrapFailure | null;
  error: string | null;
}

let state: DaemonBootstrapState = {
  daemonBootstrapReady: false,
  retrying: false,
  bootstrapFailure: null,
  error: null,
};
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

const POLL_MS = 500;
let connecting: Promise<void> | null = null;

async function waitForConnectionInfo(): Promise<{ baseUrl: string; wsUrl: string }> {
  for (;;) {
    const info = await commands.getDaemonConnectionInfo();
    if (info && typeof info.baseUrl === 'string' && info.baseUrl.length > 0) return info;
    await new Promise((resolve) => setTimeout(resolve, POLL_MS));
  }
}

export function connectDaemonWs(): Promise<void> {
  if (connecting) return connecting;
  connecting = (async () => {
    try {
      const info = await waitForConnectionInfo();
      daemonClient.initialize(info);
      await daemonClient.refreshSession();
      update({ daemonBootstrapReady: true, retrying: false, bootstrapFailure: null, error: null });
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      update({
        daemonBootstrapReady: false,
        retrying: false,
        bootstrapFailure: { kind: 'connect', detail: message },
        error: message,
      });
      throw error;
    } finally {
      connecting = null;
    }
  })();
  return connecting;
}

export function retryDaemonBootstrap(): void {
  update({ retrying: true });
  connectDaemonWs().catch((error: unknown) => log.error({ error: String(error) }, 'bootstrap retry failed'));
}

export async function registerDaemonLifecycleListeners(): Promise<void> {
  await listen('app://daemon-connection-changed', () => {
    update({ daemonBootstrapReady: false });
    connectDaemonWs().catch((error: unknown) => log.error({ error: String(error) }, 'reconnect failed'));
  });
  await listen('app://shutting-down', () => update({ daemonBootstrapReady: false }));
}
