/**
 * Brings the page from "the shell is still starting the daemon" to an initialised daemon client,
 * a session and an open WebSocket, and follows the shell's restart events. Every caller shares the
 * one pending attempt.
 */
import { useSyncExternalStore } from 'react';
import type { DaemonClient } from '@/api/daemon/client';
import type { BridgeEvents } from '@/lib/ipc';
import type { DaemonWsClient } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { usePageServices } from '@/services/context';
import { pageServices } from '@/services/registry';
import type { DaemonConnectionInfo } from './daemon-connection-info';

const log = createLogger('daemon-ws-bootstrap');

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface DaemonWsBootstrapDeps {
  daemonClient: Pick<DaemonClient, 'initialize' | 'refreshSession'>;
  daemonWs: Pick<DaemonWsClient, 'connect' | 'disconnect'>;
  connectionInfo: Pick<DaemonConnectionInfo, 'wait' | 'invalidate'>;
  bridgeEvents: Pick<BridgeEvents, 'listen'>;
}

export class DaemonWsBootstrap {
  private connectionEstablished = false;
  private pending: Promise<void> | null = null;
  // Raised whenever the pending attempt is forgotten, so a superseded attempt cannot claim success.
  private attemptGeneration = 0;
  private unlisteners: Array<() => void> = [];
  private registration: Promise<void> | null = null;
  private readonly establishedListeners = new Set<() => void>();

  constructor(private readonly deps: DaemonWsBootstrapDeps) {}

  private setEstablished(value: boolean): void {
    if (this.connectionEstablished === value) return;
    this.connectionEstablished = value;
    for (const listener of [...this.establishedListeners]) listener();
  }

  readonly isConnected = (): boolean => this.connectionEstablished;

  readonly subscribeConnected = (listener: () => void): (() => void) => {
    this.establishedListeners.add(listener);
    return () => this.establishedListeners.delete(listener);
  };

  connect(): Promise<void> {
    if (this.connectionEstablished) return Promise.resolve();
    if (this.pending) return this.pending;
    const { daemonClient, daemonWs, connectionInfo } = this.deps;
    const mine = ++this.attemptGeneration;
    const attempt = (async () => {
      try {
        const info = await connectionInfo.wait();
        daemonClient.initialize(info);
        // The WebSocket address carries the session token, so the session comes first.
        await daemonClient.refreshSession();
        await daemonWs.connect(info.wsUrl);
        if (mine === this.attemptGeneration) this.setEstablished(true);
        log.info({}, 'connected to daemon WebSocket');
      } catch (error) {
        log.error({ error: errorText(error) }, 'failed to connect to daemon WebSocket');
        throw error;
      } finally {
        if (mine === this.attemptGeneration) this.pending = null;
      }
    })();
    this.pending = attempt;
    return attempt;
  }

  reconnect(): Promise<void> {
    this.deps.daemonWs.disconnect();
    this.setEstablished(false);
    this.pending = null;
    this.attemptGeneration += 1;
    this.deps.connectionInfo.invalidate();
    return this.connect();
  }

  registerShutdownListener(): Promise<void> {
    if (this.registration) return this.registration;
    const { bridgeEvents, daemonWs } = this.deps;
    this.registration = (async () => {
      try {
        this.unlisteners.push(
          await bridgeEvents.listen('app://shutting-down', () => {
            log.info({}, 'received app://shutting-down — disconnecting daemon WebSocket');
            daemonWs.disconnect();
          }),
        );
      } catch (error) {
        log.warn(
          { error: errorText(error) },
          'failed to register app://shutting-down listener; daemon shutdown will fall back to heartbeat-driven WS disconnect',
        );
      }
      try {
        this.unlisteners.push(
          await bridgeEvents.listen('app://daemon-connection-changed', () => {
            this.reconnect().catch((error: unknown) =>
              log.error({ error: errorText(error) }, 'failed to reconnect after daemon connection changed'),
            );
          }),
        );
      } catch (error) {
        log.warn({ error: errorText(error) }, 'failed to register daemon connection change listener');
      }
    })();
    return this.registration;
  }

  /** Drops the shell event listeners and any claim of a connection, as leaving the page does. */
  dispose(): void {
    this.attemptGeneration += 1;
    this.pending = null;
    for (const unlisten of this.unlisteners) unlisten();
    this.unlisteners = [];
    this.establishedListeners.clear();
  }
}

/** Whether this page has a daemon connection; for modules that only wait for it. */
export function isDaemonConnected(): boolean {
  return pageServices().daemonWsBootstrap.isConnected();
}

export function subscribeDaemonConnected(listener: () => void): () => void {
  return pageServices().daemonWsBootstrap.subscribeConnected(listener);
}

export function useDaemonConnected(): boolean {
  const bootstrap = usePageServices().daemonWsBootstrap;
  return useSyncExternalStore(bootstrap.subscribeConnected, bootstrap.isConnected);
}

export function connectDaemonWs(): Promise<void> {
  return pageServices().daemonWsBootstrap.connect();
}

export function reconnectDaemonWs(): Promise<void> {
  return pageServices().daemonWsBootstrap.reconnect();
}

export function registerDaemonShutdownListener(): Promise<void> {
  return pageServices().daemonWsBootstrap.registerShutdownListener();
}
