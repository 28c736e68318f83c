/**
 * Whether the content lock lets the history ask the daemon. A small form until the content lock's
 * own view lands: it asks the daemon's encryption state once and follows its "session ready"
 * event. It never reports ready on its own: until the daemon says so, the history waits.
 */
import { useEffect, useState } from 'react';
import { getEncryptionState } from '@/api/daemon/encryption';
import { createLogger } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import { useEncryptionState } from './useEncryptionState';

const log = createLogger('encryption-session-state');

export interface EncryptionSessionState {
  encryptionReady: boolean;
  isLocked: boolean;
}

export function useEncryptionSessionState(): EncryptionSessionState {
  const [state, setStateRaw] = useState<EncryptionSessionState>(
    () => pageServices().history.lastEncryptionSession ?? { encryptionReady: false, isLocked: false },
  );
  const setState = (
    next: EncryptionSessionState | ((previous: EncryptionSessionState) => EncryptionSessionState),
  ) =>
    setStateRaw((previous) => {
      const value = typeof next === 'function' ? next(previous) : next;
      pageServices().history.lastEncryptionSession = value;
      return value;
    });
  useEncryptionState(() => setState({ encryptionReady: true, isLocked: false }));
  useEffect(() => {
    let live = true;
    getEncryptionState()
      .then((answer) => {
        if (!live) return;
        const unlocked = !answer.initialized || answer.sessionReady;
        setState((previous) =>
          previous.encryptionReady ? previous : { encryptionReady: unlocked, isLocked: !unlocked },
        );
      })
      .catch((error: unknown) => log.warn({ error: String(error) }, 'failed to read encryption state'));
    return () => {
      live = false;
    };
  }, []);
  return state;
}
