import { CircleCheck, RotateCw, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { cn } from '@/lib/cn';

export const RESTART_SUCCESS_VISIBLE_MS = 1500;

export interface RestartBannerProps {
  visible: boolean;
  message: string;
  /** Resolves with whether the restart succeeded. */
  onRestart: () => Promise<boolean>;
  loading: boolean;
  error: string | null;
  onDismissError: () => void;
}

/** A notice that a change needs a background restart, with the button that does it. */
export function RestartBanner({
  visible,
  message,
  onRestart,
  loading,
  error,
  onDismissError,
}: RestartBannerProps) {
  const { t } = useTranslation();
  const [succeeded, setSucceeded] = useState(false);

  useEffect(() => {
    if (!succeeded) return;
    const timer = setTimeout(() => setSucceeded(false), RESTART_SUCCESS_VISIBLE_MS);
    return () => clearTimeout(timer);
  }, [succeeded]);

  const restart = () => {
    void onRestart().then((ok) => {
      if (ok) setSucceeded(true);
    });
  };

  const content = succeeded ? (
    <p className="text-ui-body flex items-center gap-2 text-emerald-600 dark:text-emerald-400">
      <CircleCheck className="size-4" aria-hidden />
      {t('settings.restartBanner.successMessage')}
    </p>
  ) : visible ? (
    <div className="flex flex-col gap-2 rounded-xl border border-amber-500/40 bg-amber-500/10 p-3">
      <div className="flex items-start gap-3">
        <RotateCw className={cn('mt-0.5 size-4 shrink-0', loading && 'animate-spin')} aria-hidden />
        <div className="flex flex-1 flex-col gap-1">
          <p className="text-ui-body">{message}</p>
          {error && <p className="text-ui-caption text-destructive-text">{error}</p>}
        </div>
        <Button size="sm" disabled={loading} onClick={restart}>
          {loading
            ? t('settings.restartBanner.restartingButton')
            : error
              ? t('settings.restartBanner.retryButton')
              : t('settings.restartBanner.restartButton')}
        </Button>
        {error && !loading && (
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t('settings.restartBanner.dismissAriaLabel')}
            onClick={onDismissError}
          >
            <X className="size-4" aria-hidden />
          </Button>
        )}
      </div>
    </div>
  ) : null;

  return (
    <div
      role="status"
      aria-live="polite"
      className={cn(content === null && 'hidden')}
      data-testid="restart-banner"
    >
      {content}
    </div>
  );
}
