import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import { formatFileSize } from '@/lib/format';
import type { TransferProgressInfo } from '@/store/slices/fileTransferSlice';

export interface HistoryCardTransferProgressProps {
  isFileType: boolean;
  isTransferring: boolean;
  transfer?: TransferProgressInfo;
  percent: number;
  hideByteProgress: boolean;
}

/**
 * The card's tint and byte strip. The width never jumps on completion: a finished transfer fades
 * out at the width it last had. Both changes are style transitions, not timers.
 */
export const HistoryCardTransferProgress = memo(function HistoryCardTransferProgress({
  isFileType,
  isTransferring,
  transfer,
  percent,
  hideByteProgress,
}: HistoryCardTransferProgressProps) {
  const { t } = useTranslation();
  if (!isFileType) return null;
  const active = isTransferring && transfer !== undefined;
  const fade = cn('transition-opacity duration-500 ease-out', active ? 'opacity-100' : 'opacity-0');
  const width = `${Math.max(0, Math.min(percent, 100))}%`;
  return (
    <>
      <div
        aria-hidden
        data-transfer-tint
        className={cn('bg-primary/8 pointer-events-none absolute inset-y-0 left-0 -z-0', fade)}
        style={{ width: hideByteProgress ? '100%' : width }}
      />
      {hideByteProgress ? null : (
        <div
          data-transfer-strip
          className={cn('pointer-events-none absolute inset-x-3 bottom-1.5 flex items-center gap-2', fade)}
        >
          {transfer ? (
            <>
              <div className="bg-primary/15 h-px flex-1 overflow-hidden rounded-full">
                <div
                  className="bg-primary/40 h-full transition-[width] duration-300 ease-out"
                  style={{ width }}
                />
              </div>
              <span className="text-muted-foreground text-[10px] tabular-nums">
                {transfer.totalBytes !== null
                  ? `${formatFileSize(transfer.bytesTransferred, t)} / ${formatFileSize(transfer.totalBytes, t)}`
                  : formatFileSize(transfer.bytesTransferred, t)}
              </span>
            </>
          ) : null}
        </div>
      )}
    </>
  );
});
