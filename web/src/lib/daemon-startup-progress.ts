/**
 * The page's copy of the daemon's start-up progress, as the shell reports it. Concurrent refreshes
 * share one fetch, a stale answer of the same attempt never replaces a newer one, and polling runs
 * only while someone listens.
 */
import { commands } from '@/lib/ipc';
import { pageServices } from '@/services/registry';
import type { DaemonStartupStatus } from '@/lib/ipc-bindings.generated';

export type { DaemonStartupStatus };

export const STARTUP_POLL_MS = 500;

/** A start-up that has failed or was interrupted; the shell's `service_failed` counts too. */
export function startupFailed(status: DaemonStartupStatus | null | undefined): boolean {
  if (!status) return false;
  const state = status.progress?.state;
  return status.service_failed === true || state === 'failed' || state === 'interrupted';
}

/**
 * The page's copy of the start-up status with its listeners; the page's services hold one.
 */
export class DaemonStartupProgress {
  private snapshot: DaemonStartupStatus | null = null;
  private inFlight: Promise<DaemonStartupStatus | null> | null = null;
  private readonly listeners = new Set<() => void>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private generation = 0;

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  readonly getSnapshot = (): DaemonStartupStatus | null => this.snapshot;

  refresh(): Promise<DaemonStartupStatus | null> {
    if (this.inFlight) return this.inFlight;
    const fetch = (async () => {
      try {
        const answer = (await commands.getDaemonStartupStatus()) as DaemonStartupStatus | null;
        const stored = this.snapshot;
        if (
          answer &&
          stored &&
          answer.progress?.attempt_id === stored.progress?.attempt_id &&
          answer.progress.sequence < stored.progress.sequence
        ) {
          return stored;
        }
        this.snapshot = answer ?? null;
        this.notify();
        return this.snapshot;
      } catch (error) {
        this.snapshot = null;
        this.notify();
        throw error;
      } finally {
        this.inFlight = null;
      }
    })();
    this.inFlight = fetch;
    return fetch;
  }

  private pollChain(mine: number): void {
    this.refresh()
      .catch(() => undefined)
      .finally(() => {
        if (this.listeners.size === 0 || mine !== this.generation) return;
        this.timer = setTimeout(() => {
          this.timer = null;
          if (this.listeners.size > 0 && mine === this.generation) this.pollChain(mine);
        }, STARTUP_POLL_MS);
      });
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    const first = this.listeners.size === 0;
    this.listeners.add(listener);
    if (first) {
      this.generation += 1;
      this.pollChain(this.generation);
    }
    return () => {
      if (!this.listeners.delete(listener)) return;
      if (this.listeners.size === 0) this.stopPolling();
    };
  };

  private stopPolling(): void {
    this.generation += 1;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Stops polling and forgets the listeners, as leaving the page does. */
  dispose(): void {
    this.listeners.clear();
    this.stopPolling();
  }
}

export function getStartupSnapshot(): DaemonStartupStatus | null {
  return pageServices().startupProgress.getSnapshot();
}

export function refreshStartupSnapshot(): Promise<DaemonStartupStatus | null> {
  return pageServices().startupProgress.refresh();
}

export function subscribeStartup(listener: () => void): () => void {
  return pageServices().startupProgress.subscribe(listener);
}
