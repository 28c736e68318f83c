/**
 * The inviting side of pairing: ask the daemon for a code, show it with its countdown, and
 * notice from the device-trust snapshot when a new device has become active.
 */
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { getDeviceTrustSnapshot } from '@/api/daemon/members';
import { cancelInvitation, getSetupState, issuePairingInvitation, SetupV2Error } from '@/api/daemon/setup';
import { unlockSpaceWithPassphrase } from '@/api/security';
import {
  getPassphraseChangeAvailability,
  type PassphraseChangeAvailability,
} from '@/components/setting/passphrase-change-availability';
import { toast } from '@/components/ui/toast-store';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import type { DeviceTrustSnapshot } from './device-trust-types';
import { formatInvitationCode, INVITATION_DEFAULT_TTL_MS } from './invitation-code';
import { invitationIssueErrorKey, isInvitationIssueRetryable } from './invitation-issue-error';

const log = createLogger('add-device-dialog');

export const SUCCESS_AUTO_CLOSE_MS = 5000;
export const COPIED_FEEDBACK_MS = 1500;

export interface CurrentInvitation {
  code: string;
  expiresAtMs: number;
}

export type AddDeviceInvitationStep =
  'credentials' | 'reset_passphrase' | 'invitation' | 'success' | 'failed';

export interface InvitationState {
  invitation: CurrentInvitation | null;
  issuedAtMs: number | null;
  loading: boolean;
  error: string | null;
  issueRetryable: boolean | null;
  step: AddDeviceInvitationStep;
  failureReason: string | null;
  passphrase: string;
  passphraseChangeAvailability: PassphraseChangeAvailability;
  passphraseChangeSubmitting: boolean;
}

export const initialInvitationState: InvitationState = {
  invitation: null,
  issuedAtMs: null,
  loading: false,
  error: null,
  issueRetryable: null,
  step: 'invitation',
  failureReason: null,
  passphrase: '',
  passphraseChangeAvailability: 'checking',
  passphraseChangeSubmitting: false,
};

export function activeDeviceIds(snapshot: DeviceTrustSnapshot | null | undefined): Set<string> {
  return new Set((snapshot?.devices ?? []).filter((d) => d.membership === 'active').map((d) => d.deviceId));
}

/** The first id of `current` (in snapshot order) that `previous` lacks. */
export function findNewActiveDeviceId(previous: Set<string>, current: Set<string>): string | null {
  for (const id of current) if (!previous.has(id)) return id;
  return null;
}

/** Seconds floor, so "00:00" shows only once the code has truly run out. */
export function formatInvitationRemaining(remainingMs: number): string {
  const seconds = Math.max(0, Math.floor(remainingMs / 1000));
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}

export function invitationDerived(state: InvitationState, now: number) {
  const invitation = state.invitation;
  const remaining = invitation ? Math.max(0, invitation.expiresAtMs - now) : 0;
  const total = invitation
    ? state.issuedAtMs !== null
      ? invitation.expiresAtMs - state.issuedAtMs
      : INVITATION_DEFAULT_TTL_MS
    : 0;
  const progress = invitation && total > 0 ? Math.min(100, Math.max(0, (remaining / total) * 100)) : 0;
  return {
    remaining,
    expired: invitation !== null && state.step === 'invitation' && remaining === 0,
    progress,
    display: invitation ? formatInvitationCode(invitation.code) : '',
  };
}

type Mode = 'reused' | 'standard' | 'regenerated' | 'passphrase_reset' | 'legacy_re_pairing';
type Trigger = 'device_trust_changed' | 'refresh_required' | 'reconnected';

export interface UseAddDeviceInvitationOptions {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSuccess?(): void;
  active?: boolean;
}

export function useAddDeviceInvitation({
  open,
  onOpenChange,
  onSuccess,
  active = open,
}: UseAddDeviceInvitationOptions) {
  const { t, i18n } = useTranslation();
  const [state, setState] = useState<InvitationState>(initialInvitationState);
  const [now, setNow] = useState(() => Date.now());
  const [copied, setCopied] = useState(false);
  const initialIds = useRef<Set<string> | null>(null);
  const completing = useRef(false);
  const stateRef = useRef(state);
  stateRef.current = state;
  const callbacks = useRef({ onOpenChange, onSuccess });
  callbacks.current = { onOpenChange, onSuccess };

  const patch = useCallback((next: Partial<InvitationState>) => setState((s) => ({ ...s, ...next })), []);

  const reportIssueFailure = useCallback(
    (error: unknown) => {
      const typed = error instanceof SetupV2Error;
      const kind = typed ? error.kind : 'internal';
      log.error({ error_kind: kind }, 'failed to load or issue invitation');
      patch({
        error: t(invitationIssueErrorKey(kind)),
        issueRetryable: typed ? isInvitationIssueRetryable(kind) : true,
      });
    },
    [patch, t],
  );

  const rememberActiveIds = useCallback(async () => {
    const snapshot = (await getDeviceTrustSnapshot()) as unknown as DeviceTrustSnapshot;
    initialIds.current = activeDeviceIds(snapshot);
    return snapshot;
  }, []);

  const issue = useCallback(
    async (mode: Mode, extra: Partial<InvitationState> = {}) => {
      const invitation = await issuePairingInvitation();
      setNow(Date.now());
      patch({ invitation, issuedAtMs: Date.now(), step: 'invitation', ...extra });
      log.info(
        { event: 'invitation_ready', mode },
        mode === 'legacy_re_pairing' ? 're-pairing invitation ready' : 'pairing invitation ready',
      );
    },
    [patch],
  );

  // Opening: reuse a living code, ask for credentials when re-pairing, else issue one.
  useEffect(() => {
    if (!open) return;
    let abandoned = false;
    void (async () => {
      patch({ loading: true, error: null });
      try {
        const snapshot = await rememberActiveIds();
        if (abandoned) return;
        patch({ passphraseChangeAvailability: getPassphraseChangeAvailability(snapshot, false) });
        const setup = await getSetupState();
        if (abandoned) return;
        if (setup.currentInvitation) {
          setNow(Date.now());
          patch({
            invitation: setup.currentInvitation,
            issuedAtMs: setup.currentInvitation.expiresAtMs - INVITATION_DEFAULT_TTL_MS,
          });
          log.info({ event: 'invitation_ready', mode: 'reused' }, 'pairing invitation ready');
        } else if (setup.rePairingRequired) {
          patch({ step: 'credentials' });
          log.info({ event: 'credentials_required' }, 're-pairing credentials required');
        } else {
          const invitation = await issuePairingInvitation();
          if (abandoned) return;
          setNow(Date.now());
          patch({ invitation, issuedAtMs: Date.now() });
          log.info({ event: 'invitation_ready', mode: 'standard' }, 'pairing invitation ready');
        }
      } catch (error) {
        if (!abandoned) reportIssueFailure(error);
      } finally {
        if (!abandoned) patch({ loading: false });
      }
    })();
    return () => {
      abandoned = true;
    };
  }, [open, patch, rememberActiveIds, reportIssueFailure]);

  // The countdown ticks only while a code is on screen.
  const ticking = open && state.invitation !== null && state.step === 'invitation';
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [ticking]);

  const checking = useRef(false);
  const recheck = useRef<Trigger | null>(null);
  const detectJoined = useCallback(async (trigger: Trigger): Promise<void> => {
    const current = stateRef.current;
    if (current.step !== 'invitation' || initialIds.current === null || completing.current) return;
    // One snapshot query at a time; a trigger that lands meanwhile asks once more afterwards.
    if (checking.current) {
      recheck.current = trigger;
      return;
    }
    checking.current = true;
    let joined = false;
    try {
      const snapshot = (await getDeviceTrustSnapshot()) as unknown as DeviceTrustSnapshot;
      joined =
        initialIds.current !== null &&
        !completing.current &&
        findNewActiveDeviceId(initialIds.current, activeDeviceIds(snapshot)) !== null;
    } catch (error) {
      log.warn(
        { error_kind: 'pairing_confirmation_failed', trigger, error: String(error) },
        'failed to verify completed invitation',
      );
    } finally {
      checking.current = false;
    }
    if (!joined) {
      const again = recheck.current;
      recheck.current = null;
      if (again) return detectJoined(again);
      return;
    }
    // Stays set: one success per dialog lifetime.
    completing.current = true;
    recheck.current = null;
    try {
      await cancelInvitation();
    } catch {
      log.warn({ error_kind: 'invitation_cleanup_failed' }, 'failed to clear completed invitation');
    }
    setState((s) => ({ ...s, step: 'success' }));
    log.info({ event: 'pairing_confirmed', trigger }, 'new device pairing confirmed');
    callbacks.current.onSuccess?.();
  }, []);

  useEffect(() => {
    if (!open) return;
    const unsubscribe = daemonWs.subscribe(['device-trust', 'setup', 'system'], (event) => {
      if (event.eventType === 'device-trust.changed') void detectJoined('device_trust_changed');
      else if (event.eventType === 'system.refresh_required') void detectJoined('refresh_required');
      else if (event.eventType === 'setup.invitationRevoked') {
        const current = stateRef.current;
        if (current.step !== 'invitation' || current.loading) return;
        const reason = (event.payload as { reason?: unknown } | null)?.reason;
        log.info({ event: 'invitation_revoked' }, 'pairing invitation revoked');
        setState((s) => ({
          ...s,
          step: 'failed',
          failureReason: typeof reason === 'string' ? reason : null,
        }));
      }
    });
    const stop = daemonWs.onReconnect(() => void detectJoined('reconnected'));
    return () => {
      unsubscribe();
      stop();
    };
  }, [open, detectJoined]);

  useEffect(() => {
    if (state.step !== 'success' || !active) return;
    const timer = setTimeout(() => callbacks.current.onOpenChange(false), SUCCESS_AUTO_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [state.step, active]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const handleCopy = useCallback(async () => {
    const code = stateRef.current.invitation?.code;
    if (!code) return;
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
    } catch {
      log.warn({ error_kind: 'clipboard_write_failed' }, 'clipboard.writeText failed');
    }
  }, []);

  const handleCancel = useCallback(async () => {
    patch({ loading: true });
    try {
      await cancelInvitation();
    } catch {
      log.warn({ error_kind: 'invitation_cancel_failed' }, 'cancelInvitation failed on close');
      // The daemon may still accept the code: the user must not think it is dead.
      toast.error(t('devices.addDevice.cancelFailed'));
    }
    patch({ loading: false });
    callbacks.current.onOpenChange(false);
  }, [patch, t]);

  const handleRegenerate = useCallback(async () => {
    patch({ loading: true, error: null, issueRetryable: null, failureReason: null, step: 'invitation' });
    // Whether the daemon confirmed that the old code is dead. Until it has, the old code may still
    // admit a device, whatever became of the new one: the user is told, as a failed Cancel tells.
    let oldCodeCancelled = false;
    try {
      await rememberActiveIds();
      try {
        await cancelInvitation();
        oldCodeCancelled = true;
      } catch {
        log.warn({ error_kind: 'invitation_cancel_failed' }, 'cancelInvitation before regenerate failed');
      }
      await issue('regenerated');
    } catch (error) {
      // The old code was (or may have been) revoked: showing it on would hand out a dead code.
      patch({ invitation: null, issuedAtMs: null });
      reportIssueFailure(error);
    } finally {
      patch({ loading: false });
      if (!oldCodeCancelled) toast.error(t('devices.addDevice.cancelFailed'));
    }
  }, [issue, patch, rememberActiveIds, reportIssueFailure, t]);

  const handleConfirmPassphrase = useCallback(
    async (event?: FormEvent) => {
      event?.preventDefault();
      const passphrase = stateRef.current.passphrase;
      if (!passphrase) return;
      patch({ loading: true, error: null });
      log.info({ event: 'credentials_submitted' }, 're-pairing credentials submitted');
      try {
        await unlockSpaceWithPassphrase(passphrase);
        await rememberActiveIds();
        await issue('legacy_re_pairing', { passphrase: '' });
      } catch (error) {
        if (error instanceof SetupV2Error) reportIssueFailure(error);
        else if ((error as { code?: unknown } | null)?.code === 'WRONG_PASSPHRASE') {
          log.info(
            { error_kind: 'wrong_passphrase', event: 'credentials_rejected' },
            're-pairing credentials rejected',
          );
          patch({ error: t('devices.addDevice.credentials.wrongPassphrase') });
        } else {
          log.warn(
            { error_kind: 'credentials_confirmation_failed', event: 'credentials_rejected' },
            're-pairing credentials rejected',
          );
          patch({ error: t('devices.addDevice.credentials.confirmFailed') });
        }
      } finally {
        patch({ loading: false });
      }
    },
    [issue, patch, rememberActiveIds, reportIssueFailure, t],
  );

  const handleStartPassphraseChange = useCallback(() => {
    if (stateRef.current.passphraseChangeAvailability !== 'available') return;
    patch({ step: 'reset_passphrase', error: null, passphrase: '' });
  }, [patch]);

  const handleCancelPassphraseChange = useCallback(
    () => patch({ step: 'credentials', error: null }),
    [patch],
  );

  const handlePassphraseChanged = useCallback(async () => {
    patch({ loading: true, error: null, step: 'invitation' });
    try {
      await rememberActiveIds();
      await issue('passphrase_reset');
    } catch (error) {
      reportIssueFailure(error);
    } finally {
      patch({ loading: false });
    }
  }, [issue, patch, rememberActiveIds, reportIssueFailure]);

  const derived = invitationDerived(state, now);
  const reasonKey = `devices.addDevice.failed.reasons.${state.failureReason}`;
  const failureMessage = !state.failureReason
    ? t('devices.addDevice.failed.default')
    : i18n.exists(reasonKey)
      ? t(reasonKey)
      : t('devices.addDevice.failed.unknownReason', { reason: state.failureReason });

  return {
    ...state,
    ...derived,
    now,
    copied,
    failureMessage,
    setPassphrase: (passphrase: string) => patch({ passphrase }),
    setPassphraseChangeSubmitting: (passphraseChangeSubmitting: boolean) =>
      patch({ passphraseChangeSubmitting }),
    handleCopy,
    handleCancel,
    handleRegenerate,
    handleConfirmPassphrase,
    handleStartPassphraseChange,
    handleCancelPassphraseChange,
    handlePassphraseChanged,
  };
}

export type AddDeviceInvitation = ReturnType<typeof useAddDeviceInvitation>;
