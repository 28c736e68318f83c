/** How the history card and preview turn a transfer record into their inputs and requests. */
import { cancelEntryReceive, cancelFileTransfer } from '@/api/file-transfer';
import { reportError } from '@/lib/ipc';
import {
  resolveEntryTransferStatus,
  type EntryTransferStatus,
  type TransferProgressInfo,
} from '@/store/slices/fileTransferSlice';

/** Whole percent with halves up; not capped, so an overrun shows as such. */
export function transferPercent(
  progress: Pick<TransferProgressInfo, 'bytesTransferred' | 'totalBytes'>,
): number {
  const total = progress.totalBytes;
  return total && total > 0 ? Math.floor((progress.bytesTransferred / total) * 100 + 0.5) : 0;
}

export interface CardTransferInputs {
  isTransferring: boolean;
  transfer: TransferProgressInfo | undefined;
  percent: number;
  hideByteProgress: boolean;
  /** The card leaves room at its bottom for the byte strip. */
  reserveStrip: boolean;
}

/**
 * A directory send reports every member file on one transfer id, so its percentage restarts per
 * file; the card shows a full tint instead. A received directory keeps its real percentage.
 */
export function cardTransferInputs(
  durable: EntryTransferStatus | undefined,
  record: TransferProgressInfo | undefined,
  isDirectory: boolean,
): CardTransferInputs {
  const isTransferring = resolveEntryTransferStatus(durable, record) === 'transferring';
  const hideByteProgress = isDirectory && record?.direction === 'sending';
  return {
    isTransferring,
    transfer: record,
    percent: record ? transferPercent(record) : 0,
    hideByteProgress,
    reserveStrip: isTransferring && record !== undefined && !hideByteProgress,
  };
}

export function previewShowsTransfer(
  durable: EntryTransferStatus | undefined,
  record: TransferProgressInfo | undefined,
): boolean {
  return resolveEntryTransferStatus(durable, record) === 'transferring' && record?.status === 'active';
}

/**
 * The preview's cancel: an attempt is cancelled through its entry, a plain transfer by its id.
 * The outcome arrives as a status event; a failed request goes to error reporting only.
 */
export async function requestTransferCancel(record: TransferProgressInfo): Promise<void> {
  const byAttempt = record.entryId !== null && record.attemptId !== null;
  try {
    if (byAttempt) await cancelEntryReceive(record.entryId!, record.attemptId!);
    else await cancelFileTransfer(record.transferId);
  } catch (error) {
    reportError(error, {
      request: byAttempt ? 'cancelEntryReceive' : 'cancelFileTransfer',
      transferId: record.transferId,
    });
  }
}
