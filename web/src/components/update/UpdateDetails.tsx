import { useTranslation } from 'react-i18next';
import { Progress } from '@/components/ui/primitives';
import { lazy, Suspense, useId } from 'react';

// The Markdown renderer is loaded with the first notes shown, not with the page.
const ReleaseNotes = lazy(() => import('./ReleaseNotes').then((m) => ({ default: m.ReleaseNotes })));

export interface UpdateDetailsProps {
  currentVersion?: string;
  version?: string;
  body?: string | null;
  phase: string;
  /** Whole percent of the download; null while the size is unknown. */
  percent: number | null;
  showReadyHint?: boolean;
}

/** Versions, release notes and progress, as the update dialogs show them. */
export function UpdateDetails({
  currentVersion,
  version,
  body,
  phase,
  percent,
  showReadyHint = false,
}: UpdateDetailsProps) {
  const { t } = useTranslation();
  const progressLabelId = useId();
  const busy = phase === 'downloading' || phase === 'installing';
  return (
    <div className="flex flex-col gap-3" data-testid="update-details">
      <dl className="text-ui-body grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        <dt className="text-muted-foreground">{t('update.currentVersion')}</dt>
        <dd className="font-medium tabular-nums" data-testid="update-current-version">
          {currentVersion || '-'}
        </dd>
        <dt className="text-muted-foreground">{t('update.latestVersion')}</dt>
        <dd className="font-medium tabular-nums" data-testid="update-latest-version">
          {version || '-'}
        </dd>
      </dl>
      <div className="flex flex-col gap-1.5">
        <h3 className="text-ui-caption text-muted-foreground font-semibold">{t('update.releaseNotes')}</h3>
        <div className="bg-foreground/4 max-h-48 overflow-y-auto rounded-lg p-3">
          <Suspense fallback={null}>
            <ReleaseNotes content={body} fallback={t('update.noNotes')} />
          </Suspense>
        </div>
      </div>
      {showReadyHint ? (
        <p className="text-ui-caption text-muted-foreground">{t('update.readyHint')}</p>
      ) : null}
      {busy ? (
        <div className="flex flex-col gap-1.5" data-testid="update-progress">
          <div className="text-ui-caption text-muted-foreground flex justify-between">
            <span id={progressLabelId}>
              {phase === 'installing' ? t('update.installing') : t('update.downloading')}
            </span>
            {percent !== null ? <span className="tabular-nums">{percent}%</span> : null}
          </div>
          <Progress value={percent} aria-labelledby={progressLabelId} />
        </div>
      ) : null}
    </div>
  );
}
