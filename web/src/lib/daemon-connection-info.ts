/**
 * Waits for the shell to know where the daemon listens. A long data upgrade keeps pushing the
 * deadline out; a recorded bootstrap failure ends the wait, unless it is "unavailable" while the
 * daemon still reports an active start-up.
 */
import { commands } from '@/lib/ipc';
import type { DaemonBootstrapFailure } from '@/lib/ipc-bindings.generated';
import { pageServices } from '@/services/registry';
import {
  startupFailed,
  type DaemonStartupProgress,
  type DaemonStartupStatus,
} from './daemon-startup-progress';

export const CONNECTION_INFO_POLL_MS = 500;
export const CONNECTION_INFO_TIMEOUT_MS = 60_000;

export interface DaemonConnectionPayload {
  baseUrl: string;
  wsUrl: string;
}

export class DaemonConnectionInfoTimeoutError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'DaemonConnectionInfoTimeoutError';
  }
}

export class DaemonBootstrapFailedError extends Error {
  readonly failure: DaemonBootstrapFailure;
  constructor(failure: DaemonBootstrapFailure) {
    super(failure.detail || 'The background service failed to start.');
    this.name = 'DaemonBootstrapFailedError';
    this.failure = failure;
  }
}

function validate(answer: unknown): DaemonConnectionPayload {
  const record = answer as Partial<DaemonConnectionPayload> | null;
  if (
    typeof record !== 'object' ||
    record === null ||
    typeof record.baseUrl !== 'string' ||
    record.baseUrl.length === 0 ||
    typeof record.wsUrl !== 'string' ||
    record.wsUrl.length === 0
  ) {
    throw new Error('Malformed daemon connection payload: missing required fields');
  }
  return { baseUrl: record.baseUrl, wsUrl: record.wsUrl };
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function pollConnectionInfo(progress: DaemonStartupProgress): Promise<DaemonConnectionPayload> {
  let deadline = Date.now() + CONNECTION_INFO_TIMEOUT_MS;
  for (;;) {
    const answer = await commands.getDaemonConnectionInfo();
    if (answer !== null && answer !== undefined) return validate(answer);

    // A failed status fetch counts as no status; it never ends the wait.
    const status: DaemonStartupStatus | null = await progress.refresh().catch(() => null);
    const startupActive = status !== null && !startupFailed(status);
    if (startupActive) deadline = Date.now() + CONNECTION_INFO_TIMEOUT_MS;

    const failure = await commands.getDaemonBootstrapFailure();
    if (failure && (!startupActive || failure.kind === 'versionTooOld')) {
      throw new DaemonBootstrapFailedError(failure);
    }
    if (Date.now() >= deadline) {
      const seconds = Math.floor(CONNECTION_INFO_TIMEOUT_MS / 1000);
      throw new DaemonConnectionInfoTimeoutError(
        `Timed out after ${seconds}s waiting for the background service to become reachable. It may have failed to start or be running an incompatible version.`,
      );
    }
    await sleep(CONNECTION_INFO_POLL_MS);
  }
}

/** One shared wait for the daemon's address; a failed wait is forgotten so the next call retries. */
export class DaemonConnectionInfo {
  private cached: Promise<DaemonConnectionPayload> | null = null;

  constructor(private readonly progress: DaemonStartupProgress) {}

  wait(): Promise<DaemonConnectionPayload> {
    if (this.cached) return this.cached;
    const wait = pollConnectionInfo(this.progress);
    this.cached = wait;
    wait.catch(() => {
      if (this.cached === wait) this.cached = null;
    });
    return wait;
  }

  invalidate(): void {
    this.cached = null;
  }
}

export function waitForDaemonConnectionInfo(): Promise<DaemonConnectionPayload> {
  return pageServices().connectionInfo.wait();
}

export function invalidateDaemonConnectionInfo(): void {
  pageServices().connectionInfo.invalidate();
}
