/**
 * The page's copy of the daemon's start-up progress, as the shell reports it. Concurrent refreshes
 * share one fetch, a stale answer of the same attempt never replaces a newer one, and polling runs
 * only while someone listens.
 */
import { commands } from '@/lib/ipc';
import type { DaemonStartupStatus } from '@/lib/ipc-bindings.generated';

export type { DaemonStartupStatus };

export const STARTUP_POLL_MS = 500;

let snapshot: DaemonStartupStatus | null = null;
let inFlight: Promise<DaemonStartupStatus | null> | null = null;
const listeners = new Set<() => void>();
let timer: ReturnType<typeof setTimeout> | null = null;
let generation = 0;

/** A start-up that has failed or was interrupted; the shell's `service_failed` counts too. */
export function startupFailed(status: DaemonStartupStatus | null | undefined): boolean {
  if (!status) return false;
  const state = status.progress?.state;
  return status.service_failed === true || state === 'failed' || state === 'interrupted';
}

function notify(): void {
  for (const listener of [...listeners]) listener();
}

export function getStartupSnapshot(): DaemonStartupStatus | null {
  return snapshot;
}

export function refreshStartupSnapshot(): Promise<DaemonStartupStatus | null> {
  if (inFlight) return inFlight;
  const fetch = (async () => {
    try {
      const answer = (await commands.getDaemonStartupStatus()) as DaemonStartupStatus | null;
      const stored = snapshot;
      if (
        answer &&
        stored &&
        answer.progress?.attempt_id === stored.progress?.attempt_id &&
        answer.progress.sequence < stored.progress.sequence
      ) {
        return stored;
      }
      snapshot = answer ?? null;
      notify();
      return snapshot;
    } catch (error) {
      snapshot = null;
      notify();
      throw error;
    } finally {
      inFlight = null;
    }
  })();
  inFlight = fetch;
  return fetch;
}

function pollChain(mine: number): void {
  refreshStartupSnapshot()
    .catch(() => undefined)
    .finally(() => {
      if (listeners.size === 0 || mine !== generation) return;
      timer = setTimeout(() => {
        timer = null;
        if (listeners.size > 0 && mine === generation) pollChain(mine);
      }, STARTUP_POLL_MS);
    });
}

export function subscribeStartup(listener: () => void): () => void {
  const first = listeners.size === 0;
  listeners.add(listener);
  if (first) {
    generation += 1;
    pollChain(generation);
  }
  return () => {
    if (!listeners.delete(listener)) return;
    if (listeners.size === 0) {
      generation += 1;
      if (timer !== null) clearTimeout(timer);
      timer = null;
    }
  };
}

export function resetStartupProgressForTests(): void {
  snapshot = null;
  inFlight = null;
  listeners.clear();
  if (timer !== null) clearTimeout(timer);
  timer = null;
  generation += 1;
}
