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
import { usePageServices } from '@/services/context';
import { pageServices, serviceAccessor } from '@/services/registry';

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

/** The setup state one page renders, with the synchronisation that keeps it current. */
export class SetupRealtimeStore {
  private snapshot: SetupStoreSnapshot = initial;
  private readonly listeners = new Set<() => void>();
  private pendingStart: Promise<void> | null = null;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private generation = 0;
  private completionRevision = 0;
  private phase: 'idle' | 'starting' | 'running' = 'idle';
  // The event subscriptions of the running synchronisation; they live as long as the page.
  private liveSubscriptions: Array<() => void> = [];

  readonly getSnapshot = (): SetupStoreSnapshot => this.snapshot;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private publish(next: SetupStoreSnapshot): void {
    this.snapshot = next;
    for (const listener of [...this.listeners]) listener();
  }

  private publishState(state: SetupStateResponse | SetupState, completion: SetupCompletion | null): void {
    this.publish({
      flow: flowFromState(state, completion),
      hydrated: true,
      rePairingRequired: state.rePairingRequired === true,
    });
  }

  async refresh(completion?: SetupCompletion | null): Promise<void> {
    const startGeneration = this.generation;
    const startRevision = this.completionRevision;
    try {
      const state = await getSetupState();
      if (startGeneration !== this.generation || startRevision !== this.completionRevision) return;
      this.publishState(state, completion !== undefined ? completion : completionOf(this.snapshot.flow));
    } catch (error) {
      log.warn({ error: String(error) }, 'failed to refresh setup state');
    }
  }

  applyIssuedInvitation(invitation: { code: string; expiresAtMs: number }): void {
    this.completionRevision += 1;
    const snapshot = this.snapshot;
    this.publish({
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

  applyServerState(state: SetupStateResponse | SetupState, completion: SetupCompletion | null): void {
    this.completionRevision += 1;
    this.publishState(state, completion);
  }

  acknowledgeCompletion(): void {
    const flow = this.snapshot.flow;
    if (flow.kind !== 'completed' || flow.completion === null) return;
    this.completionRevision += 1;
    this.publish({ ...this.snapshot, flow: { ...flow, completion: null } });
  }

  private scheduleRetry(): void {
    if (this.retryTimer !== null) return;
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      void this.ensureSync();
    }, SETUP_SYNC_RETRY_MS);
  }

  ensureSync(): Promise<void> {
    if (this.phase === 'running') return Promise.resolve();
    if (this.pendingStart) return this.pendingStart;
    this.phase = 'starting';
    const mine = ++this.generation;
    const start = (async () => {
      if (this.retryTimer !== null) clearTimeout(this.retryTimer);
      this.retryTimer = null;
      const unsubscribes: Array<() => void> = [];
      const superseded = () => {
        if (mine === this.generation) return false;
        for (const unsubscribe of unsubscribes) unsubscribe();
        return true;
      };
      try {
        await connectDaemonWs();
        const state = await getSetupState();
        if (mine !== this.generation) return;
        this.publishState(state, completionOf(this.snapshot.flow));
        unsubscribes.push(
          await onSetupInvitationIssued((invitation) => this.applyIssuedInvitation(invitation)),
        );
        if (superseded()) return;
        unsubscribes.push(await onSetupInvitationRevoked(() => void this.refresh()));
        if (superseded()) return;
        unsubscribes.push(await onSetupRePairingRequired(() => void this.refresh()));
        if (superseded()) return;
        // Anything issued or revoked between the first query and the subscriptions is not lost.
        await this.refresh();
        if (mine === this.generation) {
          this.phase = 'running';
          this.liveSubscriptions = unsubscribes;
        }
      } catch (error) {
        if (mine !== this.generation) return;
        for (const unsubscribe of unsubscribes) unsubscribe();
        log.error({ error: String(error) }, 'failed to initialise setup realtime sync');
        this.phase = 'idle';
        this.scheduleRetry();
      } finally {
        if (mine === this.generation) this.pendingStart = null;
        if (this.phase === 'starting' && mine === this.generation) this.phase = 'idle';
      }
    })();
    this.pendingStart = start;
    return start;
  }

  /** Ends the synchronisation and forgets the listeners, as leaving the page does. */
  dispose(): void {
    for (const unsubscribe of this.liveSubscriptions) unsubscribe();
    this.liveSubscriptions = [];
    this.listeners.clear();
    this.pendingStart = null;
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
    this.generation += 1;
    this.phase = 'idle';
  }
}

const current = () => pageServices().setupStore;

export function refreshSetupState(completion?: SetupCompletion | null): Promise<void> {
  return current().refresh(completion);
}

export function applyIssuedInvitation(invitation: { code: string; expiresAtMs: number }): void {
  current().applyIssuedInvitation(invitation);
}

export function applyServerSetupState(
  state: SetupStateResponse | SetupState,
  completion: SetupCompletion | null,
): void {
  current().applyServerState(state, completion);
}

export function acknowledgeSetupCompletion(): void {
  current().acknowledgeCompletion();
}

export function ensureSetupRealtimeSync(): Promise<void> {
  return current().ensureSync();
}

/** The page's setup store, owned by its services. */
export const setupRealtimeStore: Pick<SetupRealtimeStore, 'getSnapshot' | 'subscribe'> = serviceAccessor(
  (services) => services.setupStore,
);

export function useSetupRealtimeStore(): SetupStoreSnapshot {
  const store = usePageServices().setupStore;
  useEffect(() => {
    void store.ensureSync();
  }, [store]);
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
