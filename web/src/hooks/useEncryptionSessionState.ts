import { useEffect, useRef, useState } from 'react';
import { getEncryptionState } from '@/api/daemon/encryption';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';

const log = createLogger('use-encryption-session-state');

export const ENCRYPTION_STATE_POLL_INTERVAL_MS = 5000;

export interface EncryptionSessionState {
  encryptionReady: boolean;
  isLocked: boolean;
}

/**
 * The daemon's encryption session as searches need it: keyword searches wait for
 * `encryptionReady`. After one success a failed poll keeps the last known state.
 */
export function useEncryptionSessionState(): EncryptionSessionState {
  const [state, setState] = useState<EncryptionSessionState>({ encryptionReady: false, isLocked: false });
  const succeeded = useRef(false);

  useEffect(() => {
    let active = true;
    // A poll that finds nothing changed keeps the same state object: every search user would
    // otherwise render again every five seconds while the app sits idle.
    const update = (next: EncryptionSessionState) =>
      setState((previous) =>
        previous.encryptionReady === next.encryptionReady && previous.isLocked === next.isLocked
          ? previous
          : next,
      );
    const sync = () => {
      getEncryptionState().then(
        ({ initialized, sessionReady }) => {
          if (!active) return;
          succeeded.current = true;
          update({ encryptionReady: !initialized || sessionReady, isLocked: initialized && !sessionReady });
        },
        (error: unknown) => {
          if (!active) return;
          log.warn({ error: errorText(error) }, 'Failed to check encryption session status');
          if (!succeeded.current) update({ encryptionReady: false, isLocked: false });
        },
      );
    };
    sync();
    const timer = setInterval(sync, ENCRYPTION_STATE_POLL_INTERVAL_MS);
    const unsubscribe = daemonWs.subscribe(['encryption'], (event) => {
      if (event.eventType !== 'encryption.session_ready') return;
      succeeded.current = true;
      update({ encryptionReady: true, isLocked: false });
    });
    return () => {
      active = false;
      clearInterval(timer);
      unsubscribe();
    };
  }, []);

  return state;
}
