/**
 * Whether this device still needs first-run setup, kept in step with the daemon through its setup
 * events. The store decides every setup screen that must survive a restart (an open invitation, a
 * completion summary not yet acknowledged); the revision counter keeps a slow refresh from
 * overwriting a state a screen has just applied.
 */
import { useEffect, useSyncExternalStore } from 'react';
import { getSetupState, type SetupState } from '@/api/daemon/setup';
import type { JoinSpaceResponse } from '@/api/join-space';
import {
  onSetupInvitationIssued,
  onSetupInvitationRevoked,
  onSetupRePairingRequired,
} from '@/api/setupEvents';
import { connectDaemonWs } from '@/lib/daemon-ws-bootstrap';
import { createLogger } from '@/lib/logger';

const log = createLogger('setup-realtime-store');

export const SETUP_SYNC_RETRY_MS = 2000;

export type SetupCompletion =
  | { kind: 'space_ready' }
  | { kind: 'pairing_succeeded'; role: 'sponsor'; sponsorDeviceId: string; peerDeviceId: string | null }
  | { kind: 'pairing_succeeded'; role: 'joiner'; redeem: Extract<JoinSpaceResponse, { status: 'active' }> };

export type SetupFlow =
  | { kind: 'loading' }
  | { kind: 'entry' }
  | {
      kind: 'invitation_pending';
      code: string;
      expiresAtMs: number;
      deviceName: string | null;
      completion: SetupCompletion | null;
    }
  | { kind: 'completed'; deviceName: string | null; completion: SetupCompletion | null };

export interface SetupStoreSnapshot {
  flow: SetupFlow;
  hydrated: boolean;
  rePairingRequired: boolean;
}

export interface SetupStateResponse {
  hasCompleted: boolean;
  currentInvitation: { code: string; expiresAtMs: number } | null;
  deviceName: string | null;
  rePairingRequired: boolean;
}

const initial: SetupStoreSnapshot = { flow: { kind: 'loading' }, hydrated: false, rePairingRequired: false };
let snapshot: SetupStoreSnapshot = initial;
const listeners = new Set<() => void>();
let pendingStart: Promise<void> | null = null;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
let generation = 0;
let completionRevision = 0;
let phase: 'idle' | 'starting' | 'running' = 'idle';
// The event subscriptions of the running synchronisation; they live as long as the page.
let liveSubscriptions: Array<() => void> = [];

function publish(next: SetupStoreSnapshot): void {
  snapshot = next;
  for (const listener of [...listeners]) listener();
}

function completionOf(flow: SetupFlow): SetupCompletion | null {
  return flow.kind === 'invitation_pending' || flow.kind === 'completed' ? flow.completion : null;
}

function deviceNameOf(flow: SetupFlow): string | null {
  return flow.kind === 'invitation_pending' || flow.kind === 'completed' ? flow.deviceName : null;
}

export function flowFromState(
  state: SetupStateResponse | SetupState,
  completion: SetupCompletion | null,
): SetupFlow {
  const deviceName = state.deviceName ?? null;
  if (state.currentInvitation) {
    return {
      kind: 'invitation_pending',
      code: state.currentInvitation.code,
      expiresAtMs: state.currentInvitation.expiresAtMs,
      deviceName,
      completion,
    };
  }
  if (state.hasCompleted) return { kind: 'completed', deviceName, completion };
  return { kind: 'entry' };
}

function publishState(state: SetupStateResponse | SetupState, completion: SetupCompletion | null): void {
  publish({
    flow: flowFromState(state, completion),
    hydrated: true,
    rePairingRequired: state.rePairingRequired === true,
  });
}

export async function refreshSetupState(completion?: SetupCompletion | null): Promise<void> {
  const startGeneration = generation;
  const startRevision = completionRevision;
  try {
    const state = await getSetupState();
    if (startGeneration !== generation || startRevision !== completionRevision) return;
    publishState(state, completion !== undefined ? completion : completionOf(snapshot.flow));
  } catch (error) {
    log.warn({ error: String(error) }, 'failed to refresh setup state');
  }
}

export function applyIssuedInvitation(invitation: { code: string; expiresAtMs: number }): void {
  completionRevision += 1;
  publish({
    ...snapshot,
    hydrated: true,
    flow: {
      kind: 'invitation_pending',
      code: invitation.code,
      expiresAtMs: invitation.expiresAtMs,
      deviceName: deviceNameOf(snapshot.flow),
      completion: completionOf(snapshot.flow),
    },
  });
}

export function applyServerSetupState(
  state: SetupStateResponse | SetupState,
  completion: SetupCompletion | null,
): void {
  completionRevision += 1;
  publishState(state, completion);
}

export function acknowledgeSetupCompletion(): void {
  const flow = snapshot.flow;
  if (flow.kind !== 'completed' || flow.completion === null) return;
  completionRevision += 1;
  publish({ ...snapshot, flow: { ...flow, completion: null } });
}

function scheduleRetry(): void {
  if (retryTimer !== null) return;
  retryTimer = setTimeout(() => {
    retryTimer = null;
    void ensureSetupRealtimeSync();
  }, SETUP_SYNC_RETRY_MS);
}

export function ensureSetupRealtimeSync(): Promise<void> {
  if (phase === 'running') return Promise.resolve();
  if (pendingStart) return pendingStart;
  phase = 'starting';
  const mine = ++generation;
  const start = (async () => {
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    const unsubscribes: Array<() => void> = [];
    const superseded = () => {
      if (mine === generation) return false;
      for (const unsubscribe of unsubscribes) unsubscribe();
      return true;
    };
    try {
      await connectDaemonWs();
      const state = await getSetupState();
      if (mine !== generation) return;
      publishState(state, completionOf(snapshot.flow));
      unsubscribes.push(await onSetupInvitationIssued((invitation) => applyIssuedInvitation(invitation)));
      if (superseded()) return;
      unsubscribes.push(await onSetupInvitationRevoked(() => void refreshSetupState()));
      if (superseded()) return;
      unsubscribes.push(await onSetupRePairingRequired(() => void refreshSetupState()));
      if (superseded()) return;
      // Anything issued or revoked between the first query and the subscriptions is not lost.
      await refreshSetupState();
      if (mine === generation) {
        phase = 'running';
        liveSubscriptions = unsubscribes;
      }
    } catch (error) {
      if (mine !== generation) return;
      for (const unsubscribe of unsubscribes) unsubscribe();
      log.error({ error: String(error) }, 'failed to initialise setup realtime sync');
      phase = 'idle';
      scheduleRetry();
    } finally {
      if (mine === generation) pendingStart = null;
      if (phase === 'starting' && mine === generation) phase = 'idle';
    }
  })();
  pendingStart = start;
  return start;
}

export const setupRealtimeStore = {
  getSnapshot: () => snapshot,
  subscribe: (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function useSetupRealtimeStore(): SetupStoreSnapshot {
  useEffect(() => {
    void ensureSetupRealtimeSync();
  }, []);
  return useSyncExternalStore(setupRealtimeStore.subscribe, setupRealtimeStore.getSnapshot);
}

export function resetSetupStoreForTests(): void {
  for (const unsubscribe of liveSubscriptions) unsubscribe();
  liveSubscriptions = [];
  snapshot = initial;
  listeners.clear();
  pendingStart = null;
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
  generation += 1;
  completionRevision = 0;
  phase = 'idle';
}
