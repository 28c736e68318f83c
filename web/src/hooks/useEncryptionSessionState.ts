import { useSyncExternalStore } from 'react';
import { getEncryptionState } from '@/api/daemon/encryption';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';
import { pollWhileVisible } from '@/lib/visible-interval';
import { pageServices } from '@/services/registry';
import type { PageServices } from '@/services/page-services';

const log = createLogger('use-encryption-session-state');

export const ENCRYPTION_STATE_POLL_INTERVAL_MS = 5000;

export interface EncryptionSessionState {
  encryptionReady: boolean;
  isLocked: boolean;
  /** False until the daemon has answered (or failed to) once: the two flags are only a guess. */
  known: boolean;
}

const INITIAL_STATE: EncryptionSessionState = { encryptionReady: false, isLocked: false, known: false };

/**
 * One poll of the daemon's encryption state for every user in a page. Several searches and the
 * tag list read it at once; each polling on its own multiplied the idle requests and wake-ups.
 * The poll runs while anyone listens and stops with the last listener.
 */
class EncryptionStatePoll {
  private state = INITIAL_STATE;
  private succeeded = false;
  private readonly listeners = new Set<() => void>();
  private stop: (() => void) | null = null;

  readonly snapshot = () => this.state;

  readonly subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    if (this.listeners.size === 1) this.stop = this.start();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) {
        this.stop?.();
        this.stop = null;
      }
    };
  };

  // A poll that finds nothing changed keeps the same state object: every search user would
  // otherwise render again every five seconds while the app sits idle.
  private update(next: EncryptionSessionState) {
    const previous = this.state;
    if (
      previous.encryptionReady === next.encryptionReady &&
      previous.isLocked === next.isLocked &&
      previous.known === next.known
    )
      return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }

  private start(): () => void {
    let active = true;
    const sync = () => {
      getEncryptionState().then(
        ({ initialized, sessionReady }) => {
          if (!active) return;
          this.succeeded = true;
          this.update({
            encryptionReady: !initialized || sessionReady,
            isLocked: initialized && !sessionReady,
            known: true,
          });
        },
        (error: unknown) => {
          if (!active) return;
          log.warn({ error: errorText(error) }, 'Failed to check encryption session status');
          if (!this.succeeded) this.update({ ...INITIAL_STATE, known: true });
        },
      );
    };
    sync();
    const stopPolling = pollWhileVisible(sync, ENCRYPTION_STATE_POLL_INTERVAL_MS);
    const unsubscribe = daemonWs.subscribe(['encryption'], (event) => {
      if (event.eventType !== 'encryption.session_ready') return;
      this.succeeded = true;
      this.update({ encryptionReady: true, isLocked: false, known: true });
    });
    return () => {
      active = false;
      stopPolling();
      unsubscribe();
    };
  }
}

// One poll per page: keyed by the page's services, so a page (or a test) with fresh services
// starts from nothing.
const polls = new WeakMap<PageServices, EncryptionStatePoll>();

function pagePoll(): EncryptionStatePoll {
  const services = pageServices();
  let poll = polls.get(services);
  if (!poll) {
    poll = new EncryptionStatePoll();
    polls.set(services, poll);
  }
  return poll;
}

/**
 * The daemon's encryption session as searches need it: keyword searches wait for
 * `encryptionReady`. After one success a failed poll keeps the last known state.
 */
export function useEncryptionSessionState(): EncryptionSessionState {
  const poll = pagePoll();
  return useSyncExternalStore(poll.subscribe, poll.snapshot);
}
