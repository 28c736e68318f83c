import { useMemo, useRef, useState } from 'react';
import { Loader2, ShieldAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { DEVICE_STATE_CHANGED } from '@/contexts/device-trust-state';
import { useDeviceTrust } from '@/contexts/DeviceTrustContext';
import { presentDeviceGroups } from './device-group-presentation';
import type { DeviceGroupChoices } from './device-trust-types';
import { DeviceTrustChoiceCard } from './DeviceTrustChoiceCard';

const M = 'deviceTrust.modal';

export function DeviceTrustDecisionContent({ groups }: { groups: DeviceGroupChoices }) {
  const { t } = useTranslation();
  const trust = useDeviceTrust();
  const issue = groups.issues[0]!;
  const view = useMemo(() => presentDeviceGroups(groups, t), [groups, t]);
  const demanded = trust.localRemovalConfirmationIssueId === issue.issueId;
  const [selected, setSelected] = useState<string | null>(
    demanded ? trust.localRemovalConfirmationChoiceId : null,
  );
  const [confirming, setConfirming] = useState(false);
  const [showDetails, setShowDetails] = useState(false);
  const cards = useRef(new Map<string, HTMLButtonElement>());
  const confirmationMode = confirming || demanded;
  const busy = trust.decisionBusy;
  const cardsDisabled = busy || confirmationMode;
  const choice = view.choices.find((c) => c.id === selected) ?? null;
  const tabStop = selected ?? view.choices[0]?.id;

  const select = (id: string) => {
    setSelected(id);
    setConfirming(false);
  };

  const move = (event: React.KeyboardEvent<HTMLButtonElement>, from: string) => {
    const step = { ArrowUp: -1, ArrowLeft: -1, ArrowDown: 1, ArrowRight: 1 }[event.key];
    if (!step) return;
    event.preventDefault();
    const enabled = cardsDisabled ? [] : view.choices.map((c) => c.id);
    if (enabled.length < 2) return;
    const index = enabled.indexOf(from);
    const next = enabled[(index + step + enabled.length) % enabled.length]!;
    const card = cards.current.get(next);
    card?.click();
    card?.focus();
  };

  const confirm = () => {
    if (!choice) return;
    if (choice.removesLocal && !confirmationMode) {
      setConfirming(true);
      return;
    }
    // In confirmation mode the second press is the user's consent to leave, also when the daemon
    // (not this page) found that the choice removes this device.
    void trust.choose(issue.issueId, choice.id, confirmationMode);
  };

  const backToChoices = () => {
    setConfirming(false);
    setSelected(null);
    trust.cancelLocalConfirmation();
  };

  return (
    <div className="mt-3 space-y-3" data-device-trust-view="choices">
      <div className="space-y-1 text-sm">
        {view.localRemovalTitle ? (
          <p className="sr-only">{t(`${M}.chooseGroup`)}</p>
        ) : (
          <>
            <p className="text-muted-foreground">{t(`${M}.thisDevice`, { name: view.localName })}</p>
            <p>{view.reason}</p>
          </>
        )}
        {view.detailsIncomplete ? (
          <p className="text-muted-foreground">{t(`${M}.detailsIncomplete`)}</p>
        ) : null}
        {groups.issues.length > 1 ? (
          <p className="text-muted-foreground text-xs">
            {t(`${M}.progress`, { current: 1, total: groups.issues.length })}
          </p>
        ) : null}
      </div>
      <div
        role="radiogroup"
        aria-label={t(`${M}.chooseGroup`)}
        className="max-h-[45vh] space-y-2 overflow-y-auto"
      >
        {view.choices.map((c) => (
          <DeviceTrustChoiceCard
            key={c.id}
            ref={(node) => {
              if (node) cards.current.set(c.id, node);
              else cards.current.delete(c.id);
            }}
            choice={c}
            selected={selected === c.id}
            disabled={cardsDisabled}
            showDetails={showDetails && !confirmationMode}
            tabbable={tabStop === c.id}
            onSelect={() => select(c.id)}
            onKeyDown={(event) => move(event, c.id)}
          />
        ))}
      </div>
      {!confirmationMode ? (
        <button
          type="button"
          className="text-primary text-sm disabled:opacity-50"
          disabled={busy}
          onClick={() => setShowDetails((v) => !v)}
        >
          {t(showDetails ? `${M}.hideDevices` : `${M}.viewDevices`)}
        </button>
      ) : (
        <p className="text-sm text-amber-600 dark:text-amber-400" role="alert">
          {t(`${M}.confirmLeaveWarning`)}
        </p>
      )}
      {trust.decisionError ? (
        <p className="text-destructive-text text-sm" role="alert">
          {t(trust.decisionError === DEVICE_STATE_CHANGED ? `${M}.choicesChanged` : `${M}.resultUncertain`)}
        </p>
      ) : null}
      <div className="flex flex-wrap justify-end gap-2 pt-1">
        {confirmationMode ? (
          <Button variant="ghost" disabled={busy} onClick={backToChoices}>
            {t(`${M}.backToChoices`)}
          </Button>
        ) : null}
        {trust.decisionError ? (
          <Button variant="outline" disabled={busy} onClick={() => void trust.refresh()}>
            {t(`${M}.checkAgain`)}
          </Button>
        ) : null}
        <Button disabled={busy || !choice} onClick={confirm}>
          {busy ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {confirmationMode && choice ? t(`${M}.confirmLeave`) : (choice?.title ?? t(`${M}.chooseGroup`))}
        </Button>
      </div>
    </div>
  );
}

export function DeviceTrustDecisionTitle({ groups }: { groups: DeviceGroupChoices }) {
  const { t } = useTranslation();
  const view = useMemo(() => presentDeviceGroups(groups, t), [groups, t]);
  return (
    <span className="flex items-center gap-2">
      <ShieldAlert className="text-primary size-5 shrink-0" aria-hidden />
      {view.localRemovalTitle ?? t(`${M}.title`, { name: view.localName })}
    </span>
  );
}
