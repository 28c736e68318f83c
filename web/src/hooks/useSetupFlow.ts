/** The first-run wizard's screen machine and the daemon calls behind each action. */
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getDeviceTrustSnapshot } from '@/api/daemon/members';
import * as setupApi from '@/api/daemon/setup';
import { SetupV2Error } from '@/api/daemon/setup';
import { isJoinInFlight, joinEndReason, type JoinSpaceResponse } from '@/api/join-space';
import { toast } from '@/components/ui/toast-store';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import {
  acknowledgeSetupCompletion,
  applyIssuedInvitation,
  applyServerSetupState,
  refreshSetupState,
  useSetupRealtimeStore,
  type SetupFlow,
} from '@/store/setupRealtimeStore';
import { readCurrentJoin, subscribeTrustChanges, useJoinAdmission } from './useJoinAdmission';

const log = createLogger('setup-flow');

export type SetupScreen =
  | { kind: 'loading' }
  | { kind: 'entry' }
  | { kind: 'initialize_space' }
  | { kind: 'import_config' }
  | { kind: 'show_invitation'; code: string; expiresAtMs: number }
  | { kind: 'redeem_invitation' }
  | { kind: 'join_pending'; joinId: string; status: 'pending' | 'processing' }
  | { kind: 'join_ended'; reason: string }
  | { kind: 'space_ready' }
  | { kind: 'pairing_complete'; localDeviceName: string | null; peerDeviceId: string | null };

export type ActionResult<T = undefined> = { ok: true; value?: T } | { ok: false; kind: string; raw: string };

interface TrustDevice {
  deviceId: string;
  membership: string;
}

function activeDeviceIds(trust: Record<string, unknown>): string[] {
  const devices = (trust.devices as TrustDevice[] | undefined) ?? [];
  return devices.filter((device) => device.membership === 'active').map((device) => device.deviceId);
}

/** The screen the store decides, or null when the locally chosen form applies. */
export function deriveSetupScreen(flow: SetupFlow, local: SetupScreen | null): SetupScreen {
  if (flow.kind === 'loading') return { kind: 'loading' };
  if (flow.kind === 'invitation_pending')
    return { kind: 'show_invitation', code: flow.code, expiresAtMs: flow.expiresAtMs };
  if (flow.kind === 'completed' && flow.completion) {
    const completion = flow.completion;
    if (completion.kind === 'space_ready') return { kind: 'space_ready' };
    return {
      kind: 'pairing_complete',
      localDeviceName: flow.deviceName,
      peerDeviceId:
        completion.role === 'joiner'
          ? completion.redeem.joinedSpace.sponsorDeviceId
          : completion.peerDeviceId,
    };
  }
  return local ?? { kind: 'entry' };
}

export function useSetupFlow() {
  const { t } = useTranslation();
  const { flow } = useSetupRealtimeStore();
  const [local, setLocal] = useState<SetupScreen | null>(null);
  const [loading, setLoading] = useState(false);
  const capturedActive = useRef<Set<string> | null>(null);
  const confirming = useRef(false);

  const screen = deriveSetupScreen(flow, local);

  const failWith = useCallback(
    (error: unknown, label: string): { ok: false; kind: string; raw: string } => {
      if (error instanceof SetupV2Error) {
        log.warn({ kind: error.kind, raw: error.raw }, label);
        return { ok: false, kind: error.kind, raw: error.raw };
      }
      log.error({ error: String(error) }, `${label} (unexpected)`);
      toast.error(t('setup.page.errors.operationFailed'));
      return { ok: false, kind: 'internal', raw: error instanceof Error ? error.message : String(error) };
    },
    [t],
  );

  const busy = async <T>(run: () => Promise<T>): Promise<T> => {
    setLoading(true);
    try {
      return await run();
    } finally {
      setLoading(false);
    }
  };

  const resolveAdmission = useCallback(async (join: JoinSpaceResponse) => {
    const reason = joinEndReason(join);
    if (reason !== null) {
      setLocal({ kind: 'join_ended', reason });
      return;
    }
    if (join.status !== 'active') return;
    setLocal(null);
    try {
      const state = await setupApi.getSetupState();
      applyServerSetupState(state, { kind: 'pairing_succeeded', role: 'joiner', redeem: join });
    } catch (error) {
      log.error({ error: String(error) }, 'failed to apply completed durable admission');
    }
  }, []);

  // Durable admission of a join in flight.
  const pendingJoinId = screen.kind === 'join_pending' ? screen.joinId : null;
  useJoinAdmission(
    pendingJoinId,
    (join) => void resolveAdmission(join),
    (join) => {
      if (isJoinInFlight(join)) setLocal({ kind: 'join_pending', joinId: join.joinId, status: join.status });
    },
  );

  // A join in flight, or one that ended while the window was closed, is shown again.
  const restoring = flow.kind === 'entry' && local === null;
  useEffect(() => {
    if (!restoring) return;
    let active = true;
    const restore = () => {
      readCurrentJoin().then(
        (join) => {
          if (!active || !join) return;
          if (isJoinInFlight(join))
            setLocal({ kind: 'join_pending', joinId: join.joinId, status: join.status });
          else void resolveAdmission(join);
        },
        (error: unknown) => log.warn({ error: String(error) }, 'failed to restore durable admission'),
      );
    };
    restore();
    const unsubscribe = daemonWs.onReconnect(restore);
    return () => {
      active = false;
      unsubscribe();
    };
  }, [restoring, resolveAdmission]);

  // The sponsor notices a completed pairing by a new active device.
  const sponsorWatching = flow.kind === 'invitation_pending';
  useEffect(() => {
    if (!sponsorWatching) return;
    const confirm = async () => {
      const captured = capturedActive.current;
      if (!captured || confirming.current) return;
      confirming.current = true;
      try {
        const trust = await getDeviceTrustSnapshot();
        const peer = activeDeviceIds(trust).find((id) => !captured.has(id));
        if (!peer) return;
        try {
          await setupApi.cancelInvitation();
        } catch (error) {
          log.warn({ error: String(error) }, 'failed to clear completed sponsor invitation');
        }
        const state = await setupApi.getSetupState();
        capturedActive.current = null;
        applyServerSetupState(
          { ...state, currentInvitation: null },
          {
            kind: 'pairing_succeeded',
            role: 'sponsor',
            sponsorDeviceId: String(trust.localDeviceId ?? ''),
            peerDeviceId: peer,
          },
        );
      } catch (error) {
        log.warn({ error: String(error) }, 'failed to verify completed sponsor invitation');
      } finally {
        confirming.current = false;
      }
    };
    return subscribeTrustChanges(() => void confirm());
  }, [sponsorWatching]);

  const goEntry = useCallback(() => setLocal({ kind: 'entry' }), []);
  const startCreateSpace = useCallback(() => setLocal({ kind: 'initialize_space' }), []);
  const startJoinSpace = useCallback(() => setLocal({ kind: 'redeem_invitation' }), []);
  const startImportConfig = useCallback(() => setLocal({ kind: 'import_config' }), []);

  const initializeSpace = (input: {
    passphrase: string;
    passphraseConfirm: string;
    deviceName: string;
  }): Promise<ActionResult> =>
    busy(async () => {
      try {
        await setupApi.initializeSpace(input);
        const state = await setupApi.getSetupState();
        applyServerSetupState(state, { kind: 'space_ready' });
        return { ok: true } as const;
      } catch (error) {
        return failWith(error, 'initializeSpace failed');
      }
    });

  const issueInvitation = (): Promise<ActionResult> =>
    busy(async () => {
      try {
        const trust = await getDeviceTrustSnapshot();
        capturedActive.current = new Set(activeDeviceIds(trust));
        const invitation = await setupApi.issuePairingInvitation();
        applyIssuedInvitation(invitation);
        return { ok: true } as const;
      } catch (error) {
        return failWith(error, 'issuePairingInvitation failed');
      }
    });

  const cancelInvitation = (): Promise<void> =>
    busy(async () => {
      try {
        await setupApi.cancelInvitation();
      } catch (error) {
        // Already revoked by the daemon: the screen moves on as after a normal cancel.
        if (!(error instanceof SetupV2Error && error.kind === 'not_issued')) {
          log.warn({ error: String(error) }, 'cancelInvitation failed');
          toast.error(t('setup.page.errors.operationFailed'));
          return;
        }
      }
      capturedActive.current = null;
      await refreshSetupState();
      setLocal(null);
    });

  const redeemInvitation = (input: {
    code: string;
    passphrase: string;
  }): Promise<ActionResult<JoinSpaceResponse>> =>
    busy(async () => {
      try {
        const join = (await setupApi.redeemInvitation(
          input.code,
          input.passphrase,
        )) as unknown as JoinSpaceResponse;
        if (isJoinInFlight(join)) {
          setLocal({ kind: 'join_pending', joinId: join.joinId, status: join.status });
          return { ok: true } as const;
        }
        const reason = joinEndReason(join);
        if (reason !== null) {
          setLocal({ kind: 'join_ended', reason });
          return { ok: false, kind: 'internal', raw: reason } as const;
        }
        if (join.status === 'active') {
          const state = await setupApi.getSetupState();
          setLocal(null);
          applyServerSetupState(state, { kind: 'pairing_succeeded', role: 'joiner', redeem: join });
        }
        return { ok: true, value: join } as const;
      } catch (error) {
        return failWith(error, 'redeemInvitation failed');
      }
    });

  const cancelJoin = (joinId: string): Promise<void> =>
    busy(async () => {
      try {
        const join = (await setupApi.cancelJoinSpace(joinId)) as unknown as JoinSpaceResponse;
        if (join.status === 'active' || join.status === 'rejected' || join.status === 'terminated')
          await resolveAdmission(join);
      } catch (error) {
        log.warn({ error: String(error) }, 'cancelJoinSpace failed');
        toast.error(t('setup.page.errors.operationFailed'));
      }
    });

  const finishPairing = useCallback(() => acknowledgeSetupCompletion(), []);

  return {
    screen,
    flow,
    loading,
    goEntry,
    startCreateSpace,
    startJoinSpace,
    startImportConfig,
    initializeSpace,
    issueInvitation,
    cancelInvitation,
    redeemInvitation,
    cancelJoin,
    finishPairing,
  };
}
