/**
 * Brings the page from "the shell is still starting the daemon" to an initialised daemon client,
 * a session and an open WebSocket, and follows the shell's restart events. Every caller shares the
 * one pending attempt.
 */
import { useSyncExternalStore } from 'react';
import { daemonClient } from '@/api/daemon/client';
import { listen } from '@/lib/bridge';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { invalidateDaemonConnectionInfo, waitForDaemonConnectionInfo } from './daemon-connection-info';

const log = createLogger('daemon-ws-bootstrap');

let connectionEstablished = false;
let pending: Promise<void> | null = null;
// Raised whenever the pending attempt is forgotten, so a superseded attempt cannot claim success.
let attemptGeneration = 0;
let shutdownUnlisten: (() => void) | null = null;
let changedUnlisten: (() => void) | null = null;
let registration: Promise<void> | null = null;
const establishedListeners = new Set<() => void>();

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function setEstablished(value: boolean): void {
  if (connectionEstablished === value) return;
  connectionEstablished = value;
  for (const listener of [...establishedListeners]) listener();
}

/** Whether this page has a daemon connection; for modules that only wait for it. */
export function isDaemonConnected(): boolean {
  return connectionEstablished;
}

export function subscribeDaemonConnected(listener: () => void): () => void {
  establishedListeners.add(listener);
  return () => establishedListeners.delete(listener);
}

export function useDaemonConnected(): boolean {
  return useSyncExternalStore(subscribeDaemonConnected, isDaemonConnected);
}

export function connectDaemonWs(): Promise<void> {
  if (connectionEstablished) return Promise.resolve();
  if (pending) return pending;
  const mine = ++attemptGeneration;
  const attempt = (async () => {
    try {
      const info = await waitForDaemonConnectionInfo();
      daemonClient.initialize(info);
      // The WebSocket address carries the session token, so the session comes first.
      await daemonClient.refreshSession();
      await daemonWs.connect(info.wsUrl);
      if (mine === attemptGeneration) setEstablished(true);
      log.info({}, 'connected to daemon WebSocket');
    } catch (error) {
      log.error({ error: errorText(error) }, 'failed to connect to daemon WebSocket');
      throw error;
    } finally {
      if (mine === attemptGeneration) pending = null;
    }
  })();
  pending = attempt;
  return attempt;
}

export function reconnectDaemonWs(): Promise<void> {
  daemonWs.disconnect();
  setEstablished(false);
  pending = null;
  attemptGeneration += 1;
  invalidateDaemonConnectionInfo();
  return connectDaemonWs();
}

export function registerDaemonShutdownListener(): Promise<void> {
  if (registration) return registration;
  registration = (async () => {
    try {
      shutdownUnlisten = await listen('app://shutting-down', () => {
        log.info({}, 'received app://shutting-down — disconnecting daemon WebSocket');
        daemonWs.disconnect();
      });
    } catch (error) {
      log.warn(
        { error: errorText(error) },
        'failed to register app://shutting-down listener; daemon shutdown will fall back to heartbeat-driven WS disconnect',
      );
    }
    try {
      changedUnlisten = await listen('app://daemon-connection-changed', () => {
        reconnectDaemonWs().catch((error: unknown) =>
          log.error({ error: errorText(error) }, 'failed to reconnect after daemon connection changed'),
        );
      });
    } catch (error) {
      log.warn({ error: errorText(error) }, 'failed to register daemon connection change listener');
    }
  })();
  return registration;
}

export function resetDaemonWsBootstrapForTests(): void {
  connectionEstablished = false;
  pending = null;
  attemptGeneration += 1;
  shutdownUnlisten?.();
  changedUnlisten?.();
  shutdownUnlisten = null;
  changedUnlisten = null;
  registration = null;
  establishedListeners.clear();
  invalidateDaemonConnectionInfo();
}
