import { useRef, useState } from 'react';
import { CheckCircle2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import type { DaemonBootstrapFailure } from '@/lib/ipc-bindings.generated';
import { contactAuthor, exportStartupLogs, openUpdaterAndCheck, STARTUP_SUPPORT_URL } from '@/lib/support';
import { AppStateShell } from './AppStateShell';

type Action = 'export' | 'contact' | 'update';
interface Feedback {
  error: boolean;
  text: string;
}

export function AppStatusActions({
  versionTooOld,
  onRetry,
}: {
  versionTooOld: boolean;
  onRetry: () => void;
}) {
  const { t } = useTranslation();
  const running = useRef<Action | null>(null);
  const [action, setAction] = useState<Action | null>(null);
  const [feedback, setFeedback] = useState<Feedback | null>(null);

  const run = (name: Action, body: () => Promise<Feedback | null>, failureKey: string) => {
    if (running.current !== null) return;
    running.current = name;
    setAction(name);
    setFeedback(null);
    body()
      .then(setFeedback, () => setFeedback({ error: true, text: t(failureKey) }))
      .finally(() => {
        running.current = null;
        setAction(null);
      });
  };
  const busy = action !== null;
  const update = () =>
    run(
      'update',
      async () => {
        await openUpdaterAndCheck();
        return null;
      },
      'startupFailure.updateFailed',
    );

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap gap-2">
        {versionTooOld ? (
          <Button disabled={busy} onClick={update}>
            {t('startupFailure.update')}
          </Button>
        ) : (
          <Button disabled={busy} onClick={onRetry}>
            {t('startupFailure.retry')}
          </Button>
        )}
        {versionTooOld ? null : (
          <Button variant="outline" disabled={busy} onClick={update}>
            {t('settings.sections.about.checkUpdate')}
          </Button>
        )}
        <Button
          variant="outline"
          disabled={busy}
          onClick={() =>
            run(
              'export',
              async () => {
                const path = await exportStartupLogs();
                return path ? { error: false, text: t('startupFailure.exported', { path }) } : null;
              },
              'startupFailure.exportFailed',
            )
          }
        >
          {action === 'export' ? t('startupFailure.exporting') : t('startupFailure.export')}
        </Button>
        <Button
          variant="ghost"
          disabled={busy}
          onClick={() =>
            run(
              'contact',
              async () => {
                await contactAuthor();
                return { error: false, text: t('startupFailure.contactOpened') };
              },
              'startupFailure.contactFailed',
            )
          }
        >
          {t('startupFailure.contact')}
        </Button>
      </div>
      {feedback?.error ? (
        <div role="alert" className="text-ui-caption text-destructive-text">
          <p>{feedback.text}</p>
          <p className="text-foreground select-text">{STARTUP_SUPPORT_URL}</p>
        </div>
      ) : feedback ? (
        <p role="status" className="text-ui-caption flex items-center gap-1.5 text-green-600">
          <CheckCircle2 className="size-4" aria-hidden />
          <span className="select-text">{feedback.text}</span>
        </p>
      ) : null}
    </div>
  );
}

export interface AppStatusScreenProps {
  detail: string | null;
  failure: DaemonBootstrapFailure | null;
  onRetry: () => void;
}

export function AppStatusScreen({ detail, failure, onRetry }: AppStatusScreenProps) {
  const { t } = useTranslation();
  const versionTooOld = failure?.kind === 'versionTooOld';
  return (
    <AppStateShell
      testId="status-screen"
      category={t('startupFailure.unavailable')}
      categoryIcon="alert"
      categoryTone="destructive"
      title={versionTooOld ? t('startupFailure.updateTitle') : t('startupFailure.title')}
      description={versionTooOld ? t('startupFailure.updateDescription') : t('startupFailure.description')}
    >
      <AppStatusActions versionTooOld={versionTooOld} onRetry={onRetry} />
      {detail ? (
        <details className="text-ui-caption text-muted-foreground rounded-lg border p-3">
          <summary className="cursor-pointer">{t('startupFailure.details')}</summary>
          <pre className="mt-2 max-h-48 overflow-auto whitespace-pre-wrap select-text">{detail}</pre>
        </details>
      ) : null}
    </AppStateShell>
  );
}
