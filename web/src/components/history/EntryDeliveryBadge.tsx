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
          <PopoverContent className="w-[20rem]" onMouseLeave={() => setOpen(false)}>
            <div className="mb-2 flex items-center justify-between gap-2">
              <span className="text-sm font-medium">{t('delivery.popover.title')}</span>
              {source.tag === 'local' && (
                <button
                  type="button"
                  className="text-primary inline-flex items-center gap-1 text-xs disabled:opacity-50"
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
            <ul className="flex flex-col gap-1.5">
              {view.deliveries.map((target) => {
                const label = deviceLabel(target.targetDeviceName, target.targetDeviceId);
                const delivered = target.status.tag === 'delivered' || target.status.tag === 'duplicate';
                return (
                  <li key={target.targetDeviceId} className="flex items-center gap-2 text-xs">
                    {delivered ? (
                      <Check className="size-3.5 text-emerald-600" />
                    ) : target.status.tag === 'failed' ? (
                      <CircleAlert className="size-3.5 text-red-600" />
                    ) : (
                      <CircleDashed className="text-muted-foreground size-3.5" />
                    )}
                    <span className={cn('min-w-0 flex-1 truncate', !target.targetDeviceName && 'font-mono')}>
                      {label}
                    </span>
                    <span className="text-muted-foreground">{statusText(target.status, t)}</span>
                    {source.tag === 'local' && targetResendable(target.status.tag) && (
                      <button
                        type="button"
                        aria-label={t('delivery.resend.button.peerAria', { device: label })}
                        disabled={entryBusy || resend.isPeerInFlight(view.entryId, target.targetDeviceId)}
                        className="text-primary disabled:opacity-50"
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
