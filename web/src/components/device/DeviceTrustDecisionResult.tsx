import { useMemo } from 'react';
import { CheckCircle2, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { useDeviceTrust } from '@/contexts/DeviceTrustContext';
import { presentDeviceGroups } from './device-group-presentation';
import type { DeviceGroupDecision } from './device-trust-types';

const M = 'deviceTrust.modal';
const R = 'deviceTrust.result';

export function deviceTrustResultState(
  decision: DeviceGroupDecision,
  loadedIssueIds: string[] | null,
  loading: boolean,
  decisionError: string | null,
) {
  const submitting = decision.outcome === 'submitting';
  const done =
    !submitting &&
    !loading &&
    !decisionError &&
    loadedIssueIds !== null &&
    !loadedIssueIds.includes(decision.issueId);
  return { submitting, done, count: loadedIssueIds?.length ?? 0 };
}

export function DeviceTrustDecisionResultTitle({ decision }: { decision: DeviceGroupDecision }) {
  const { t } = useTranslation();
  const trust = useDeviceTrust();
  const loading = trust.loading || trust.decisionBusy;
  const ids = trust.deviceGroups ? trust.deviceGroups.issues.map((i) => i.issueId) : null;
  const { submitting, done } = deviceTrustResultState(decision, ids, loading, trust.decisionError);
  const text = done
    ? t(`${R}.updated`)
    : submitting
      ? t(`${R}.submitting`)
      : loading
        ? t(`${R}.checking`)
        : decision.outcome === 'pending'
          ? t(`${R}.pending`)
          : t(`${M}.resultUncertain`);
  return (
    <span className="flex items-center gap-2">
      {done ? <CheckCircle2 className="size-5 text-emerald-600" aria-hidden /> : null}
      {!done && (loading || submitting) ? <Loader2 className="size-5 animate-spin" aria-hidden /> : null}
      {text}
    </span>
  );
}

export function DeviceTrustDecisionResult({ decision }: { decision: DeviceGroupDecision }) {
  const { t } = useTranslation();
  const trust = useDeviceTrust();
  const loading = trust.loading || trust.decisionBusy;
  const ids = trust.deviceGroups ? trust.deviceGroups.issues.map((i) => i.issueId) : null;
  const { submitting, done, count } = deviceTrustResultState(decision, ids, loading, trust.decisionError);
  const view = useMemo(() => presentDeviceGroups(decision.groups, t), [decision.groups, t]);
  const choice = view.choices.find((c) => c.id === decision.choiceId);
  return (
    <div className="mt-3 space-y-3 text-sm" data-device-trust-view="result">
      {choice ? <p className="text-muted-foreground">{choice.title}</p> : null}
      {choice ? (
        <div>
          <span className="text-muted-foreground">{t(`${M}.groupMembers`)}</span>{' '}
          <span>{choice.members}</span>
        </div>
      ) : null}
      {choice?.paused ? <p>{t('deviceTrust.presentation.paused', { names: choice.paused })}</p> : null}
      {choice?.rejoin ? <p>{t(`${M}.mustRejoin`, { names: choice.rejoin })}</p> : null}
      {!done && decision.outcome === 'pending' && choice?.pending ? (
        <p>{t(`${R}.waitingFor`, { names: choice.pending })}</p>
      ) : null}
      {decision.outcome === 're_pairing_required' ? <p>{t(`${R}.rePairingRequired`)}</p> : null}
      {done && count > 0 ? <p>{t(`${R}.moreDecisions`, { count })}</p> : null}
      {trust.decisionError ? (
        <p className="text-destructive-text" role="alert">
          {t(`${M}.resultUncertain`)}
        </p>
      ) : null}
      <div className="flex justify-end gap-2 pt-1">
        {done ? (
          <Button onClick={() => void trust.acknowledgeDecision()}>
            {t(count > 0 ? `${R}.continue` : `${R}.done`)}
          </Button>
        ) : (
          <>
            {!loading && !submitting && decision.outcome !== 'pending' ? (
              <Button variant="ghost" onClick={() => void trust.acknowledgeDecision()}>
                {t(`${M}.backToChoices`)}
              </Button>
            ) : null}
            <Button variant="outline" disabled={submitting || loading} onClick={() => void trust.refresh()}>
              {t(`${M}.checkAgain`)}
            </Button>
          </>
        )}
      </div>
    </div>
  );
}
