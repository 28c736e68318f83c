/** State and actions of the space switch dialog. */
import { useEffect, useState } from 'react';
import { cancelJoinSpace, SetupV2Error, switchSpace } from '@/api/daemon/setup';
import { isJoinInFlight, type JoinSpaceResponse } from '@/api/join-space';
import { createLogger } from '@/lib/logger';
import { useJoinAdmission } from './useJoinAdmission';

const log = createLogger('switch-space');

export const SWITCH_SUCCESS_CLOSE_MS = 2500;

export type SwitchStep = 'input' | 'migrating' | 'pending' | 'processing' | 'success' | 'failed';
type ActiveJoin = Extract<JoinSpaceResponse, { status: 'active' }>;

/** Kinds after which the code is spent and a fresh one is needed. */
const CODE_SPENT = new Set(['invitation_not_found', 'invitation_expired', 'sponsor_rejected']);

export function retryLabelKey(kind: string | null): 'useNewCode' | 'retry' | 'preserveAndContinue' {
  if (kind === 'unreadable_history_confirmation_required') return 'preserveAndContinue';
  return kind !== null && CODE_SPENT.has(kind) ? 'useNewCode' : 'retry';
}

export function useSwitchSpace(onOpenChange: (open: boolean) => void, onSwitched?: () => void) {
  const [step, setStep] = useState<SwitchStep>('input');
  const [code, setCode] = useState('');
  const [pass, setPass] = useState('');
  const [showPass, setShowPass] = useState(false);
  const [errorKind, setErrorKind] = useState<string | null>(null);
  const [errorRaw, setErrorRaw] = useState<string | null>(null);
  const [result, setResult] = useState<ActiveJoin | null>(null);
  const [pendingJoinId, setPendingJoinId] = useState<string | null>(null);

  const fail = (kind: string, raw: string | null) => {
    setErrorKind(kind);
    setErrorRaw(raw);
    setStep('failed');
  };
  const succeed = (join: ActiveJoin) => {
    onSwitched?.();
    setResult(join);
    setPendingJoinId(null);
    setStep('success');
  };
  const resolve = (join: JoinSpaceResponse) => {
    if (join.status === 'active') succeed(join);
    else if (
      join.status === 'rejected' ||
      join.status === 'terminated' ||
      join.status === 'needs_attention'
    ) {
      setPendingJoinId(null);
      fail('internal', join.reason);
    }
  };

  useJoinAdmission(step === 'pending' || step === 'processing' ? pendingJoinId : null, resolve, (join) => {
    if (isJoinInFlight(join)) setStep(join.status);
  });

  useEffect(() => {
    if (step !== 'success') return;
    const timer = setTimeout(() => onOpenChange(false), SWITCH_SUCCESS_CLOSE_MS);
    return () => clearTimeout(timer);
  }, [step, onOpenChange]);

  const canSubmit = step === 'input' && code.length === 6 && pass.length > 0;

  const submit = async (preserveUnreadableHistory = false) => {
    if (code.length !== 6 || pass.length === 0) return;
    if (step !== 'input' && !(preserveUnreadableHistory && step === 'failed')) return;
    setErrorKind(null);
    setErrorRaw(null);
    setStep('migrating');
    try {
      const join = (await switchSpace({
        code,
        newPassphrase: pass,
        preserveUnreadableHistory,
      })) as unknown as JoinSpaceResponse;
      if (join.status === 'active') succeed(join);
      else if (isJoinInFlight(join)) {
        setPendingJoinId(join.joinId);
        setStep(join.status);
      } else fail('internal', join.reason);
    } catch (error) {
      log.warn({ error: String(error) }, 'switchSpace failed');
      if (error instanceof SetupV2Error) fail(error.kind, error.raw);
      else fail('internal', error instanceof Error ? error.message : String(error));
    }
  };

  const cancelPending = async () => {
    if (step !== 'pending' || !pendingJoinId) return;
    try {
      const join = (await cancelJoinSpace(pendingJoinId)) as unknown as JoinSpaceResponse;
      if (join.status === 'active') succeed(join);
      else if (join.status === 'rejected' || join.status === 'terminated') {
        setPendingJoinId(null);
        fail('internal', join.reason);
      }
    } catch (error) {
      log.warn({ error: String(error) }, 'cancelJoinSpace failed');
      setPendingJoinId(null);
      fail('internal', error instanceof Error ? error.message : String(error));
    }
  };

  const retry = () => {
    if (errorKind === 'unreadable_history_confirmation_required') {
      void submit(true);
      return;
    }
    if (errorKind !== null && CODE_SPENT.has(errorKind)) {
      setCode('');
      setPass('');
    } else if (errorKind === 'passphrase_mismatch') {
      setPass('');
    }
    setErrorKind(null);
    setErrorRaw(null);
    setStep('input');
  };

  return {
    step,
    code,
    setCode,
    pass,
    setPass,
    showPass,
    setShowPass,
    errorKind,
    errorRaw,
    result,
    pendingJoinId,
    canSubmit,
    submit,
    cancelPending,
    retry,
  };
}
