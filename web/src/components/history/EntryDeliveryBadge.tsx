/** Where an entry came from and how far it got, with a per-device card and resend buttons. */
import { memo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import {
  Check,
  CircleAlert,
  CircleDashed,
  Cloud,
  History,
  Laptop,
  LoaderCircle,
  RotateCw,
  TriangleAlert,
} from 'lucide-react';
import type { EntryDeliveryView } from '@/api/clipboard-delivery';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/ui/primitives';
import { useResendAction } from '@/hooks/history/useResendAction';
import { cn } from '@/lib/cn';
import { deviceLabel, summarizeDelivery, targetResendable, type DeliverySummary } from './delivery-model';

const SUMMARY_TONE: Record<DeliverySummary, string> = {
  synced: 'text-emerald-600',
  syncing: 'text-sky-600',
  partial: 'text-amber-600',
  failed: 'text-red-600',
  waiting: 'text-muted-foreground',
  superseded: 'text-muted-foreground',
  pending: 'text-muted-foreground',
};

function SummaryIcon({ summary }: { summary: DeliverySummary }) {
  const className = 'size-3.5';
  switch (summary) {
    case 'synced':
      return <Check className={className} />;
    case 'syncing':
      return <LoaderCircle className={cn(className, 'animate-spin')} />;
    case 'partial':
    case 'failed':
      return <TriangleAlert className={className} />;
    case 'superseded':
      return <History className={className} />;
    default:
      return <CircleDashed className={className} />;
  }
}

function statusText(status: EntryDeliveryView['deliveries'][number]['status'], t: TFunction) {
  if (status.tag === 'failed')
    return t('delivery.status.failedWithReason', { reason: t(`delivery.failureReason.${status.reason}`) });
  return t(`delivery.status.${status.tag}`);
}

export const EntryDeliveryBadge = memo(function EntryDeliveryBadge({
  view,
}: {
  view: EntryDeliveryView | null;
}) {
  const { t } = useTranslation();
  const resend = useResendAction();
  const [open, setOpen] = useState(false);
  if (!view) return null;
  const source = view.source;
  const summary = summarizeDelivery(view);
  const entryBusy = resend.isEntryInFlight(view.entryId);
  const anyLeft = view.deliveries.some((target) => targetResendable(target.status.tag));
  return (
    <span className="inline-flex items-center gap-2" data-testid="entry-delivery-badge">
      <span className="text-muted-foreground inline-flex items-center gap-1">
        {source.tag === 'local' && (
          <>
            <Laptop className="size-3.5" />
            {t('delivery.source.localShort')}
          </>
        )}
        {source.tag === 'remote' && (
          <>
            <Cloud className="size-3.5" />
            {t('delivery.source.remoteShort', { device: deviceLabel(source.deviceName, source.deviceId) })}
          </>
        )}
        {source.tag === 'historical' && (
          <>
            <History className="size-3.5" />
            {t('delivery.source.historicalShort')}
          </>
        )}
      </span>
      {summary && (
        <Popover open={open} onOpenChange={setOpen}>
          <PopoverTrigger asChild>
            <button
              type="button"
              aria-label={t('delivery.popover.ariaTrigger')}
              className={cn('inline-flex items-center gap-1 rounded px-1', SUMMARY_TONE[summary])}
              onMouseEnter={() => setOpen(true)}
            >
              <SummaryIcon summary={summary} />
              {t(`delivery.summary.${summary}`)}
            </button>
          </PopoverTrigger>
          <PopoverContent
            align="end"
            collisionPadding={12}
            className="flex max-h-[min(24rem,var(--radix-popover-content-available-height))] w-[min(20rem,calc(100vw-1.5rem))] flex-col p-0"
            data-testid="delivery-popover"
            onMouseLeave={() => setOpen(false)}
          >
            <div className="flex items-center justify-between gap-3 border-b px-3 py-2">
              <span className="min-w-0 truncate text-sm font-medium">{t('delivery.popover.title')}</span>
              {source.tag === 'local' && (
                <button
                  type="button"
                  className="text-primary hover:bg-primary/10 inline-flex shrink-0 items-center gap-1 rounded-md px-1.5 py-0.5 text-xs whitespace-nowrap disabled:opacity-50 disabled:hover:bg-transparent"
                  disabled={!anyLeft || entryBusy}
                  aria-label={
                    anyLeft
                      ? t('delivery.resend.button.entryAria')
                      : t('delivery.resend.button.entryDisabled')
                  }
                  title={anyLeft ? undefined : t('delivery.resend.button.entryDisabled')}
                  onClick={() => void resend.resendAll(view.entryId)}
                >
                  <RotateCw className={cn('size-3', entryBusy && 'animate-spin')} />
                  {entryBusy ? t('delivery.resend.button.pending') : t('delivery.resend.button.entry')}
                </button>
              )}
            </div>
            {/* Each target on two lines, so long names and failure reasons wrap inside the card. */}
            <ul className="flex min-h-0 flex-col gap-2 overflow-y-auto px-3 py-2.5">
              {view.deliveries.map((target) => {
                const label = deviceLabel(target.targetDeviceName, target.targetDeviceId);
                const delivered = target.status.tag === 'delivered' || target.status.tag === 'duplicate';
                return (
                  <li key={target.targetDeviceId} className="flex items-start gap-2 text-xs">
                    {delivered ? (
                      <Check className="mt-px size-3.5 shrink-0 text-emerald-600" />
                    ) : target.status.tag === 'failed' ? (
                      <CircleAlert className="mt-px size-3.5 shrink-0 text-red-600" />
                    ) : (
                      <CircleDashed className="text-muted-foreground mt-px size-3.5 shrink-0" />
                    )}
                    <span className="flex min-w-0 flex-1 flex-col">
                      <span
                        className={cn('truncate font-medium', !target.targetDeviceName && 'font-mono')}
                        title={label === target.targetDeviceId ? undefined : target.targetDeviceId}
                      >
                        {label}
                      </span>
                      <span className="text-muted-foreground break-words">
                        {statusText(target.status, t)}
                      </span>
                    </span>
                    {source.tag === 'local' && targetResendable(target.status.tag) && (
                      <button
                        type="button"
                        aria-label={t('delivery.resend.button.peerAria', { device: label })}
                        disabled={entryBusy || resend.isPeerInFlight(view.entryId, target.targetDeviceId)}
                        className="text-primary hover:bg-primary/10 shrink-0 rounded-md p-1 disabled:opacity-50 disabled:hover:bg-transparent"
                        onClick={() => void resend.resendToPeer(view.entryId, target.targetDeviceId)}
                      >
                        <RotateCw className="size-3" />
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          </PopoverContent>
        </Popover>
      )}
    </span>
  );
});
