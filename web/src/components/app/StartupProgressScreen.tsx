import { useId, useState } from 'react';
import { AlertTriangle, Check, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Progress } from '@/components/ui/primitives';
import { formatElapsed, useStartupElapsed } from '@/hooks/useStartupElapsed';
import type { StartupSnapshotDto, StartupStepProgressDto } from '@/lib/ipc-bindings.generated';
import { startupPresentation, type StartupPhase } from '@/lib/startup-progress';
import { contactAuthor, openUpdaterAndCheck, STARTUP_SUPPORT_URL } from '@/lib/support';
import { AppStateShell } from './AppStateShell';
import { resolveStartupScreenState } from './startup-screen-state';

type ActionState = 'idle' | 'working' | 'failed' | 'done';

function useElapsedText(snapshot: StartupSnapshotDto, running: boolean): string {
  return formatElapsed(useStartupElapsed(snapshot.attempt_id, snapshot.elapsed_ms, running));
}

export function StartupProgressSummary({
  snapshot,
  elapsed,
}: {
  snapshot: StartupSnapshotDto;
  elapsed: string;
}) {
  const { t, i18n } = useTranslation();
  const { currentStep, percentage, finishingStep } = startupPresentation(snapshot);
  const number = (value: number) => new Intl.NumberFormat(i18n.language).format(value);
  const label = t('upgradeProgress.progress');
  return (
    <section aria-label={label} className="flex flex-col gap-2" data-testid="startup-step-progress">
      <progress className="sr-only" aria-label={label} max={100} value={percentage ?? undefined} />
      <div className="text-ui-body flex justify-between gap-4">
        <span className="font-medium">{t(`upgradeProgress.steps.${currentStep?.step ?? 'preparing'}`)}</span>
        <span className="text-muted-foreground tabular-nums">
          {percentage !== null
            ? t('upgradeProgress.stepPercent', { percent: percentage })
            : finishingStep
              ? t('upgradeProgress.finishingStep')
              : t('upgradeProgress.processing')}
        </span>
      </div>
      <Progress value={percentage} />
      <div className="text-ui-caption text-muted-foreground flex justify-between gap-4">
        <span>
          {currentStep?.unit
            ? t('upgradeProgress.count', {
                processed: number(currentStep.processed),
                total: currentStep.total === null ? t('upgradeProgress.unknown') : number(currentStep.total),
                unit: t(`upgradeProgress.units.${currentStep.unit}`),
              })
            : t('upgradeProgress.processing')}
        </span>
        <span className="tabular-nums">{t('upgradeProgress.elapsed', { time: elapsed })}</span>
      </div>
    </section>
  );
}

function StepMark({ step, failed }: { step: StartupStepProgressDto; failed: boolean }) {
  if (step.completed) return <Check className="size-4 text-green-600" aria-hidden />;
  if (failed) return <AlertTriangle className="text-destructive-text size-4" aria-hidden />;
  return <Loader2 className="size-4 animate-spin" aria-hidden />;
}

export function StartupActivity({ snapshot, failed }: { snapshot: StartupSnapshotDto; failed: boolean }) {
  const { t } = useTranslation();
  return (
    <details className="text-ui-caption rounded-lg border p-3">
      <summary className="cursor-pointer font-medium">{t('upgradeProgress.activity')}</summary>
      <ul className="mt-2 flex flex-col gap-1.5">
        {(snapshot.upgrade?.steps ?? []).map((step) => (
          <li key={step.step} className="flex items-center gap-2">
            <StepMark step={step} failed={failed} />
            <span className="flex-1">{t(`upgradeProgress.steps.${step.step}`)}</span>
            <span className="text-muted-foreground">
              {step.completed
                ? t('upgradeProgress.stepDone')
                : failed
                  ? t('upgradeProgress.stepStopped')
                  : t('upgradeProgress.processing')}
            </span>
            {step.warning_count === null ? (
              <span className="text-muted-foreground">{t('upgradeProgress.warningsUnknown')}</span>
            ) : step.warning_count > 0 ? (
              <span className="text-amber-600">
                {t('upgradeProgress.warnings', { count: step.warning_count })}
              </span>
            ) : null}
          </li>
        ))}
      </ul>
    </details>
  );
}

export function StartupActions({
  snapshot,
  failed,
  required,
  onRetry,
  onExport,
}: {
  snapshot: StartupSnapshotDto;
  failed: boolean;
  required: boolean;
  onRetry: () => void;
  onExport: () => Promise<boolean>;
}) {
  const { t } = useTranslation();
  const [exportState, setExportState] = useState<ActionState>('idle');
  const [contactState, setContactState] = useState<ActionState>('idle');
  const [updateState, setUpdateState] = useState<ActionState>('idle');

  const runExport = async () => {
    setExportState('working');
    try {
      setExportState((await onExport()) ? 'done' : 'idle');
    } catch {
      setExportState('failed');
    }
  };
  const runContact = async () => {
    setContactState('working');
    try {
      await contactAuthor();
      setContactState('done');
    } catch {
      setContactState('failed');
    }
  };
  const runUpdate = async () => {
    setUpdateState('working');
    try {
      await openUpdaterAndCheck();
      setUpdateState('idle');
    } catch {
      setUpdateState('failed');
    }
  };

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap gap-2">
        {snapshot.allowed_actions.retry && failed ? (
          <Button onClick={onRetry}>
            {required ? t('upgradeProgress.retry') : t('startupFailure.retry')}
          </Button>
        ) : null}
        {failed ? (
          <Button variant="outline" disabled={updateState === 'working'} onClick={() => void runUpdate()}>
            {t('settings.sections.about.checkUpdate')}
          </Button>
        ) : null}
        {snapshot.allowed_actions.export_diagnostics ? (
          <Button variant="outline" disabled={exportState === 'working'} onClick={() => void runExport()}>
            {t('upgradeProgress.export')}
          </Button>
        ) : null}
        {failed ? (
          <Button variant="ghost" disabled={contactState === 'working'} onClick={() => void runContact()}>
            {t('startupFailure.contact')}
          </Button>
        ) : null}
      </div>
      {exportState === 'done' ? (
        <p role="status" className="text-ui-caption text-green-600">
          {t('upgradeProgress.exportDone')}
        </p>
      ) : null}
      {exportState === 'failed' ? (
        <p role="alert" className="text-ui-caption text-destructive-text">
          {t('upgradeProgress.exportFailed')}
        </p>
      ) : null}
      {updateState === 'failed' ? (
        <p role="alert" className="text-ui-caption text-destructive-text">
          {t('startupFailure.updateFailed')}
        </p>
      ) : null}
      {contactState === 'done' ? (
        <p role="status" className="text-ui-caption text-green-600">
          {t('startupFailure.contactOpened')}
        </p>
      ) : null}
      {contactState === 'failed' ? (
        <div role="alert" className="text-ui-caption text-destructive-text">
          <p>{t('startupFailure.contactFailed')}</p>
          <p className="text-foreground select-text">{STARTUP_SUPPORT_URL}</p>
        </div>
      ) : null}
    </div>
  );
}

export interface StartupProgressScreenProps {
  snapshot: StartupSnapshotDto;
  phase: StartupPhase;
  onRetry: () => void;
  onExport: () => Promise<boolean>;
}

export function StartupProgressScreen({ snapshot, phase, onRetry, onExport }: StartupProgressScreenProps) {
  const { t } = useTranslation();
  const elapsedLabelId = useId();
  const screen = resolveStartupScreenState(snapshot, phase);
  const elapsed = useElapsedText(snapshot, !screen.failed && !screen.ready);
  return (
    <AppStateShell
      testId="startup-screen"
      category={t(`upgradeProgress.${screen.categoryKey}`)}
      categoryIcon={screen.icon}
      categoryTone={screen.tone}
      title={t(`upgradeProgress.${screen.titleKey}`)}
      description={t(`upgradeProgress.${screen.descriptionKey}`)}
    >
      {screen.showStepProgress ? <StartupProgressSummary snapshot={snapshot} elapsed={elapsed} /> : null}
      {screen.showElapsedBar ? (
        <div className="flex flex-col gap-2">
          <Progress value={null} aria-labelledby={elapsedLabelId} />
          <div className="text-ui-caption text-muted-foreground flex justify-between">
            <span id={elapsedLabelId}>{t('upgradeProgress.processing')}</span>
            <span className="tabular-nums">{t('upgradeProgress.elapsed', { time: elapsed })}</span>
          </div>
        </div>
      ) : null}
      {screen.showActivity ? <StartupActivity snapshot={snapshot} failed={screen.failed} /> : null}
      <StartupActions
        snapshot={snapshot}
        failed={screen.failed}
        required={screen.required}
        onRetry={onRetry}
        onExport={onExport}
      />
    </AppStateShell>
  );
}
