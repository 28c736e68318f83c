/**
 * Follows a join whose outcome arrives later: reads the device trust snapshot every second, on
 * device-trust and refresh-required events and after each WebSocket reconnection.
 */
import { useEffect, useRef } from 'react';
import { getDeviceTrustSnapshot } from '@/api/daemon/members';
import { isJoinInFlight, type JoinSpaceResponse } from '@/api/join-space';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';

const log = createLogger('join-admission');

export const ADMISSION_POLL_MS = 1000;

export async function readCurrentJoin(): Promise<JoinSpaceResponse | null> {
  const trust = await getDeviceTrustSnapshot();
  return (trust.currentJoin as JoinSpaceResponse | null | undefined) ?? null;
}

/** Calls `onTrigger` on the events that say the device trust state may have changed. */
export function subscribeTrustChanges(onTrigger: () => void): () => void {
  const unsubscribeEvents = daemonWs.subscribe(['device-trust', 'system'], (event) => {
    if (event.eventType === 'device-trust.changed' || event.eventType === 'system.refresh_required')
      onTrigger();
  });
  const unsubscribeReconnect = daemonWs.onReconnect(onTrigger);
  return () => {
    unsubscribeEvents();
    unsubscribeReconnect();
  };
}

export function useJoinAdmission(
  joinId: string | null,
  onResolved: (join: JoinSpaceResponse) => void,
  onProgress: (join: JoinSpaceResponse) => void,
): void {
  const resolved = useRef(onResolved);
  const progress = useRef(onProgress);
  resolved.current = onResolved;
  progress.current = onProgress;
  useEffect(() => {
    if (!joinId) return;
    let active = true;
    const check = () => {
      readCurrentJoin().then(
        (join) => {
          if (!active || !join || join.joinId !== joinId) return;
          if (isJoinInFlight(join)) progress.current(join);
          else {
            active = false;
            resolved.current(join);
          }
        },
        (error: unknown) => log.warn({ error: String(error) }, 'failed to refresh durable admission'),
      );
    };
    check();
    const timer = setInterval(check, ADMISSION_POLL_MS);
    const unsubscribe = subscribeTrustChanges(check);
    return () => {
      active = false;
      clearInterval(timer);
      unsubscribe();
    };
  }, [joinId]);
}
