import { useEffect, useSyncExternalStore } from 'react';
import { AnimatePresence, m } from 'motion/react';
import { CheckCircle2, Info, Loader2, X, XCircle } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import { useReducedMotion } from '@/lib/visual-effects';
import { EASE_OUT } from './motion-tokens';
import { usePageServices } from '@/services/context';
import { MAX_TOASTS, toast as toastApi, type Toast } from './toast-store';

const STATUS_CLASS: Record<Toast['status'], string> = {
  neutral: 'text-muted-foreground',
  info: 'text-primary',
  loading: 'text-primary',
  success: 'text-green-600',
  error: 'text-destructive-text',
};

function StatusIcon({ toast }: { toast: Toast }) {
  if (toast.icon) return <>{toast.icon}</>;
  const className = cn('size-4 shrink-0', STATUS_CLASS[toast.status]);
  switch (toast.status) {
    case 'loading':
      return <Loader2 className={cn(className, 'animate-spin')} aria-hidden />;
    case 'success':
      return <CheckCircle2 className={className} aria-hidden />;
    case 'error':
      return <XCircle className={className} aria-hidden />;
    default:
      return <Info className={className} aria-hidden />;
  }
}

/** Dismisses timed toasts; timers are rebuilt whenever the list changes. */
export function useToastTimers(toasts: readonly Toast[], now: () => number = Date.now): void {
  useEffect(() => {
    const timers = toasts
      .filter((toast) => toast.duration > 0 && Number.isFinite(toast.duration))
      .map((toast) =>
        setTimeout(() => toastApi.dismiss(toast.id), Math.max(0, toast.duration - (now() - toast.createdAt))),
      );
    return () => timers.forEach(clearTimeout);
  }, [toasts, now]);
}

export function Toaster() {
  const { t } = useTranslation();
  const toastStore = usePageServices().toasts.store;
  const toasts = useSyncExternalStore(toastStore.subscribe, toastStore.getSnapshot);
  const reduced = useReducedMotion();
  useToastTimers(toasts);
  const visible = toasts.slice(-MAX_TOASTS);
  return (
    <ol
      aria-live="polite"
      aria-label={t('common.notifications')}
      className="pointer-events-none fixed right-4 bottom-4 z-50 flex w-80 flex-col gap-2"
    >
      <AnimatePresence initial={false}>
        {visible.map((item, index) => (
          <m.li
            key={item.id}
            layout={!reduced}
            style={{ zIndex: index + 1 }}
            initial={reduced ? { opacity: 0 } : { opacity: 0, y: 22, scale: 0.96, filter: 'blur(10px)' }}
            animate={{ opacity: 1, y: 0, x: 0, scale: 1, filter: 'blur(0px)' }}
            exit={
              reduced
                ? { opacity: 0 }
                : {
                    opacity: 0,
                    x: 32,
                    scale: 0.96,
                    filter: 'blur(8px)',
                    transition: { duration: 0.18, ease: EASE_OUT },
                  }
            }
            transition={{ type: 'spring', stiffness: 420, damping: 34, mass: 0.75 }}
            drag={item.dismissible ? 'x' : false}
            dragElastic={0.18}
            dragSnapToOrigin
            onDragEnd={(_, info) => {
              if (Math.abs(info.offset.x) > 72 || Math.abs(info.velocity.x) > 520) toastApi.dismiss(item.id);
            }}
            className="bg-card text-card-foreground pointer-events-auto flex items-start gap-3 rounded-xl border p-3 shadow-lg"
          >
            <StatusIcon toast={item} />
            <div className="min-w-0 flex-1">
              <div className="text-ui-body font-medium">{item.title}</div>
              {item.description ? (
                <div className="text-ui-caption text-muted-foreground">{item.description}</div>
              ) : null}
              {item.action ? (
                <button
                  type="button"
                  className="text-primary mt-1 text-sm font-medium"
                  onClick={item.action.onClick}
                >
                  {item.action.label}
                </button>
              ) : null}
            </div>
            {item.dismissible ? (
              <button
                type="button"
                aria-label={t('common.dismissNotification')}
                className="text-muted-foreground hover:text-foreground"
                onClick={() => toastApi.dismiss(item.id)}
              >
                <X className="size-4" aria-hidden />
              </button>
            ) : null}
          </m.li>
        ))}
      </AnimatePresence>
    </ol>
  );
}
