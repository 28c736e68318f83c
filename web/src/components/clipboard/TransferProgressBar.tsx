import { ArrowDownToLine, ArrowUpFromLine, Info, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Popover, PopoverContent, PopoverTrigger, Progress } from '@/components/ui/primitives';
import { cn } from '@/lib/cn';
import { formatDuration, formatFileSize } from '@/lib/format';
import type { TransferProgressInfo } from '@/store/slices/fileTransferSlice';
import { transferPercent } from './transfer-inputs';

export interface TransferProgressBarProps {
  progress: TransferProgressInfo;
  variant?: 'compact' | 'inline' | 'minimal';
  onCancel?: () => void;
  cancelling?: boolean;
}

function DirectionIcon({
  direction,
  className,
}: {
  direction: TransferProgressInfo['direction'];
  className?: string;
}) {
  const Icon = direction === 'sending' ? ArrowUpFromLine : ArrowDownToLine;
  return <Icon className={cn('text-primary size-4 shrink-0', className)} aria-hidden />;
}

export function TransferProgressBar({
  progress,
  variant = 'inline',
  onCancel,
  cancelling = false,
}: TransferProgressBarProps) {
  const { t } = useTranslation();
  const percent = transferPercent(progress);
  const speed = progress.bytesPerSecond ? `${formatFileSize(progress.bytesPerSecond, t)}/s` : null;
  const remaining =
    progress.estimatedRemainingSeconds !== null ? formatDuration(progress.estimatedRemainingSeconds) : null;
  const directionText = t(
    progress.direction === 'sending' ? 'clipboard.transfer.sending' : 'clipboard.transfer.receiving',
  );
  // The receiver drives a transfer, so only it has something to cancel.
  const cancel =
    onCancel && progress.direction === 'receiving' && progress.status === 'active' ? (
      <button
        type="button"
        aria-label={t('clipboard.transfer.cancel')}
        title={t('clipboard.transfer.cancel')}
        disabled={cancelling}
        onClick={onCancel}
        className="bg-foreground/8 hover:bg-foreground/14 flex size-5 shrink-0 items-center justify-center rounded-full disabled:opacity-50"
      >
        <X className="size-3" aria-hidden />
      </button>
    ) : null;

  if (variant === 'minimal') {
    return (
      <div
        className="text-muted-foreground flex items-center gap-1 text-[11px] tabular-nums"
        data-transfer-variant="minimal"
      >
        <span>{percent}%</span>
        {speed ? (
          <>
            <span className="opacity-40">•</span>
            <span>{speed}</span>
          </>
        ) : null}
        {remaining ? (
          <>
            <span className="opacity-40">•</span>
            <span>{remaining}</span>
          </>
        ) : null}
      </div>
    );
  }

  if (variant === 'compact') {
    return (
      <div className="flex items-center gap-2" data-transfer-variant="compact">
        <DirectionIcon direction={progress.direction} />
        <Progress value={Math.min(percent, 100)} className="h-1 flex-1" />
        <span className="text-muted-foreground text-xs tabular-nums">{percent}%</span>
        {cancel}
      </div>
    );
  }

  return (
    <div
      className="border-primary/20 bg-primary/5 flex items-center gap-3 rounded-xl border px-3 py-2"
      data-transfer-variant="inline"
    >
      <DirectionIcon direction={progress.direction} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center justify-between text-xs">
          <span>{directionText}</span>
          <span className="text-muted-foreground tabular-nums">{percent}%</span>
        </div>
        <Progress value={Math.min(percent, 100)} className="mt-1 h-1" />
      </div>
      {cancel}
      <Popover>
        <PopoverTrigger asChild>
          <button
            type="button"
            aria-label={t('clipboard.preview.information')}
            className="hover:bg-foreground/8 flex size-6 items-center justify-center rounded-full"
          >
            <Info className="size-3.5" aria-hidden />
          </button>
        </PopoverTrigger>
        <PopoverContent align="end" className="w-60 text-xs">
          <div className="mb-2 flex items-center gap-2 font-medium">
            <DirectionIcon direction={progress.direction} />
            <span className="flex-1">{directionText}</span>
            <span className="tabular-nums">{percent}%</span>
          </div>
          <div className="text-muted-foreground space-y-1 tabular-nums">
            <div>
              {t('clipboard.transfer.progress', {
                transferred: formatFileSize(progress.bytesTransferred, t),
                total: progress.totalBytes !== null ? formatFileSize(progress.totalBytes, t) : '?',
                percent,
              })}
            </div>
            <div>{speed ?? t('clipboard.transfer.speedPending')}</div>
            <div>{remaining ?? t('clipboard.transfer.remainingPending')}</div>
          </div>
        </PopoverContent>
      </Popover>
    </div>
  );
}
