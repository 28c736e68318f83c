import { useEffect, useRef } from 'react';
import { daemonWs } from '@/lib/daemon-ws';

/**
 * Calls `onReady` on each "encryption.session_ready" event. Nothing calls `onFailed`: a failed
 * session is only noticed where the encryption status is polled over HTTP.
 */
export function useEncryptionState(onReady: () => void, onFailed?: (error: unknown) => void): void {
  const ready = useRef(onReady);
  const failed = useRef(onFailed);
  ready.current = onReady;
  failed.current = onFailed;
  useEffect(
    () =>
      daemonWs.subscribe(['encryption'], (event) => {
        if (event.eventType === 'encryption.session_ready') ready.current();
      }),
    [],
  );
}
