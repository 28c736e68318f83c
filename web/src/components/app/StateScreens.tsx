import type { ReactNode } from 'react';
import { AlertTriangle, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

export function AppStateFrame({ titleBar, children }: { titleBar?: ReactNode; children: ReactNode }) {
  return (
    <div className="bg-sidebar flex h-full w-full flex-col">
      {titleBar}
      <div className="flex min-h-0 flex-1 items-center justify-center p-8">{children}</div>
    </div>
  );
}

export function StartupScreen({ phase }: { phase: 'default' | 'membershipRecovery' }) {
  const { t } = useTranslation();
  const recovering = phase === 'membershipRecovery';
  return (
    <div className="flex max-w-md flex-col items-center gap-3 text-center" data-testid="startup-screen">
      <Loader2 className="text-primary size-6 animate-spin" aria-hidden />
      <div className="text-ui-caption text-muted-foreground">{t('upgradeProgress.startupCategory')}</div>
      <h1 className="text-ui-title font-semibold">
        {recovering ? t('upgradeProgress.membershipRecovering') : t('upgradeProgress.preparing')}
      </h1>
      <p className="text-ui-body text-muted-foreground">
        {recovering
          ? t('upgradeProgress.membershipRecoveringDescription')
          : t('upgradeProgress.startingDescription')}
      </p>
    </div>
  );
}

export function StatusScreen({ detail, onRetry }: { detail: string | null; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex max-w-md flex-col items-center gap-3 text-center" data-testid="status-screen">
      <AlertTriangle className="text-destructive size-6" aria-hidden />
      <div className="text-ui-caption text-muted-foreground">{t('startupFailure.unavailable')}</div>
      <h1 className="text-ui-title font-semibold">{t('startupFailure.title')}</h1>
      <p className="text-ui-body text-muted-foreground">{t('startupFailure.description')}</p>
      {detail ? (
        <details className="text-ui-caption text-muted-foreground w-full text-left">
          <summary>{t('startupFailure.details')}</summary>
          <pre className="whitespace-pre-wrap">{detail}</pre>
        </details>
      ) : null}
      <button
        type="button"
        className="bg-primary text-primary-foreground rounded-lg px-4 py-2"
        onClick={onRetry}
      >
        {t('startupFailure.retry')}
      </button>
    </div>
  );
}

/** A screen whose feature arrives later. */
export function NotAvailableYet({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <div
      className="flex h-full flex-col items-center justify-center gap-2 p-8 text-center"
      data-testid="not-available"
    >
      <h1 className="text-ui-section font-semibold">{title}</h1>
      <p className="text-ui-body text-muted-foreground">{t('common.notAvailableYet')}</p>
    </div>
  );
}

/** The first-run setup screen's place: it reports completion through `onComplete`. */
export function SetupScreen(_props: { onComplete: () => void }) {
  const { t } = useTranslation();
  return <NotAvailableYet title={t('setup.title')} />;
}

/** The unlock screen's place: it reports an unlock or a reset of the space. */
export function UnlockScreen(_props: { onUnlocked: () => void; onReset: () => void }) {
  const { t } = useTranslation();
  return <NotAvailableYet title={t('unlock.title')} />;
}
