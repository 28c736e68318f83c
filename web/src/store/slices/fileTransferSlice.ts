/**
 * Live and durable transfer state of clipboard entries. Live records come from progress samples
 * and end events; durable statuses outlive them so a card still knows how its transfer ended.
 */
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export type TransferDirection = 'sending' | 'receiving';
export type TransferStatus = 'active' | 'completed' | 'failed' | 'cancelled';
export type CancelReason = 'local_user' | 'remote_peer' | 'replaced' | 'timeout' | 'unknown';
export type EntryStatusWord = 'pending' | 'transferring' | 'completed' | 'failed' | 'cancelled';

export interface ItemProgress {
  bytesTransferred: number;
  totalBytes: number | null;
}

export interface TransferProgressInfo {
  transferId: string;
  entryId: string | null;
  attemptId: string | null;
  peerId: string;
  direction: TransferDirection;
  bytesTransferred: number;
  totalBytes: number | null;
  status: TransferStatus;
  errorMessage?: string;
  cancelReason?: string;
  clipboardWriteCancelled?: boolean;
  startedAt: number;
  updatedAt: number;
  bytesPerSecond: number | null;
  estimatedRemainingSeconds: number | null;
  itemProgress: Record<string, ItemProgress>;
}

export interface EntryTransferStatus {
  status: EntryStatusWord;
  reason: string | null;
}

export interface FileTransferState {
  activeTransfers: Record<string, TransferProgressInfo>;
  entryTransferMap: Record<string, string>;
  entryStatusById: Record<string, EntryTransferStatus>;
  currentAttemptByEntry: Record<string, string>;
}

export interface TransferProgressSample {
  transferId: string;
  entryId?: string;
  attemptId?: string;
  peerId: string;
  direction: TransferDirection;
  bytesTransferred: number;
  totalBytes?: number | null;
  eventTs?: number;
}

export interface ReceiveAttempt {
  entryId: string;
  attemptId: string;
  state: string;
  totalBytes: number;
  completedBytes: number;
}

export const ENTRY_STATUS_WORDS: readonly EntryStatusWord[] = [
  'pending',
  'transferring',
  'completed',
  'failed',
  'cancelled',
];

const ENDED: readonly string[] = ['completed', 'failed', 'cancelled'];

export function isEntryStatusWord(value: unknown): value is EntryStatusWord {
  return typeof value === 'string' && (ENTRY_STATUS_WORDS as readonly string[]).includes(value);
}

/** Entry, U+0000, attempt: one record per receive attempt; else one per transfer. */
export function aggregateTransferId(
  transferId: string,
  entryId?: string | null,
  attemptId?: string | null,
): string {
  return entryId && attemptId ? `${entryId}\u0000${attemptId}` : transferId;
}

export function normalizeCancelReason(reason: string | null | undefined): string | undefined {
  if (!reason) return undefined;
  return reason.startsWith('cancelled:') ? reason.slice('cancelled:'.length) : reason;
}

export const initialFileTransferState: FileTransferState = {
  activeTransfers: {},
  entryTransferMap: {},
  entryStatusById: {},
  currentAttemptByEntry: {},
};

/**
 * Whether the page already saw this attempt end or move on: its answer from the daemon was taken
 * before those events and must not bring it back as "transferring".
 */
export function isReceiveAttemptPast(state: FileTransferState, entryId: string, attemptId: string): boolean {
  const current = state.currentAttemptByEntry[entryId];
  if (current !== undefined && current !== attemptId) return true;
  const record = state.activeTransfers[aggregateTransferId(entryId, entryId, attemptId)];
  if (record && ENDED.includes(record.status)) return true;
  const durable = state.entryStatusById[entryId];
  return current === attemptId && durable !== undefined && ENDED.includes(durable.status);
}

/** The record ids that belong to an entry's attempt, so "completed" marks only its own record. */
function recordOfAttempt(state: FileTransferState, entryId: string, attemptId: string) {
  const id = state.entryTransferMap[entryId];
  const record = id === undefined ? undefined : state.activeTransfers[id];
  return record && record.attemptId === attemptId ? record : undefined;
}

export const fileTransferSlice = createSlice({
  name: 'fileTransfer',
  initialState: initialFileTransferState,
  reducers: {
    updateTransferProgress(state, action: PayloadAction<TransferProgressSample>) {
      const sample = action.payload;
      if (!sample || typeof sample.transferId !== 'string') return;
      const { entryId, attemptId } = sample;
      if (entryId && attemptId) {
        const current = state.currentAttemptByEntry[entryId];
        if (current !== undefined && current !== attemptId) return;
        state.currentAttemptByEntry[entryId] = attemptId;
      }
      const now = typeof sample.eventTs === 'number' ? sample.eventTs : Date.now();
      const id = aggregateTransferId(sample.transferId, entryId, attemptId);
      const previous = state.activeTransfers[id];
      const itemProgress = { ...(previous?.itemProgress ?? {}) };
      itemProgress[sample.transferId] = {
        bytesTransferred: Number(sample.bytesTransferred) || 0,
        totalBytes: typeof sample.totalBytes === 'number' ? sample.totalBytes : null,
      };
      let bytes = 0;
      let total: number | null = 0;
      for (const item of Object.values(itemProgress)) {
        bytes += item.bytesTransferred;
        total = total !== null && item.totalBytes !== null ? total + item.totalBytes : null;
      }
      const startedAt = previous?.startedAt ?? now;
      const elapsed = Math.max((now - startedAt) / 1000, 0.001);
      const speed = bytes > 0 ? bytes / elapsed : null;
      const totalBytes = total ?? previous?.totalBytes ?? null;
      const estimate =
        totalBytes && speed && speed > 0 && bytes <= totalBytes
          ? Math.max((totalBytes - bytes) / speed, 0)
          : null;
      const status: TransferStatus = previous && previous.status !== 'active' ? previous.status : 'active';
      state.activeTransfers[id] = {
        ...previous,
        transferId: id,
        entryId: entryId ?? previous?.entryId ?? null,
        attemptId: attemptId ?? previous?.attemptId ?? null,
        peerId: sample.peerId,
        direction: sample.direction,
        bytesTransferred: bytes,
        totalBytes,
        status,
        startedAt,
        updatedAt: now,
        bytesPerSecond: speed,
        estimatedRemainingSeconds: estimate,
        itemProgress,
      };
      if (entryId) state.entryTransferMap[entryId] = id;
    },
    markTransferCompleted(state, action: PayloadAction<{ transferId: string }>) {
      const record = state.activeTransfers[action.payload?.transferId];
      if (!record) return;
      record.status = 'completed';
      record.updatedAt = Date.now();
      record.estimatedRemainingSeconds = null;
    },
    markTransferFailed(state, action: PayloadAction<{ transferId: string; error?: string }>) {
      const record = state.activeTransfers[action.payload?.transferId];
      if (!record) return;
      record.status = 'failed';
      if (action.payload.error !== undefined) record.errorMessage = action.payload.error;
      record.updatedAt = Date.now();
      record.estimatedRemainingSeconds = null;
    },
    markTransferCancelled(state, action: PayloadAction<{ transferId: string; reason?: string }>) {
      const record = state.activeTransfers[action.payload?.transferId];
      if (!record) return;
      record.status = 'cancelled';
      if (action.payload.reason !== undefined) record.cancelReason = action.payload.reason;
      record.updatedAt = Date.now();
      record.estimatedRemainingSeconds = null;
    },
    linkTransferToEntry(state, action: PayloadAction<{ transferId: string; entryId: string }>) {
      const { transferId, entryId } = action.payload ?? {};
      if (typeof transferId !== 'string' || typeof entryId !== 'string') return;
      const record = state.activeTransfers[transferId];
      if (record) record.entryId = entryId;
      state.entryTransferMap[entryId] = transferId;
    },
    cancelClipboardWrite(state) {
      for (const record of Object.values(state.activeTransfers)) {
        if (record.status === 'active') record.clipboardWriteCancelled = true;
      }
    },
    setEntryTransferStatus(
      state,
      action: PayloadAction<{ entryId: string; status: EntryStatusWord; reason?: string | null }>,
    ) {
      const { entryId, status, reason } = action.payload ?? {};
      if (typeof entryId !== 'string' || !isEntryStatusWord(status)) return;
      state.entryStatusById[entryId] = { status, reason: reason ?? null };
    },
    setReceiveAttemptState(
      state,
      action: PayloadAction<{ entryId: string; attemptId: string; state: string }>,
    ) {
      const { entryId, attemptId, state: word } = action.payload ?? {};
      if (typeof entryId !== 'string' || typeof attemptId !== 'string') return;
      const current = state.currentAttemptByEntry[entryId];
      if (current !== undefined && current !== attemptId && word !== 'receiving') return;
      state.currentAttemptByEntry[entryId] = attemptId;
      const record = recordOfAttempt(state, entryId, attemptId);
      if (record) {
        if (word === 'completed' || word === 'failed' || word === 'cancelled') record.status = word;
        record.updatedAt = Date.now();
      }
      const durable: EntryStatusWord | undefined =
        word === 'receiving' || word === 'committing'
          ? 'transferring'
          : word === 'completed' || word === 'failed' || word === 'cancelled'
            ? word
            : undefined;
      if (durable) state.entryStatusById[entryId] = { status: durable, reason: null };
    },
    hydrateReceiveAttempts(state, action: PayloadAction<ReceiveAttempt[]>) {
      if (!Array.isArray(action.payload)) return;
      const now = Date.now();
      for (const receive of action.payload) {
        if (!receive || typeof receive.entryId !== 'string' || typeof receive.attemptId !== 'string')
          continue;
        const { entryId, attemptId } = receive;
        if (isReceiveAttemptPast(state, entryId, attemptId)) continue;
        state.currentAttemptByEntry[entryId] = attemptId;
        const id = aggregateTransferId(entryId, entryId, attemptId);
        state.activeTransfers[id] = {
          transferId: id,
          entryId,
          attemptId,
          peerId: '',
          direction: 'receiving',
          bytesTransferred: Number(receive.completedBytes) || 0,
          totalBytes: receive.totalBytes ? receive.totalBytes : null,
          status: 'active',
          startedAt: now,
          updatedAt: now,
          bytesPerSecond: null,
          estimatedRemainingSeconds: null,
          itemProgress: {},
        };
        state.entryTransferMap[entryId] = id;
        state.entryStatusById[entryId] = { status: 'transferring', reason: null };
      }
    },
    hydrateEntryTransferStatuses(
      state,
      action: PayloadAction<{ entryId: string; status: EntryStatusWord; reason?: string | null }[]>,
    ) {
      if (!Array.isArray(action.payload)) return;
      for (const item of action.payload) {
        if (!item || typeof item.entryId !== 'string' || !isEntryStatusWord(item.status)) continue;
        state.entryStatusById[item.entryId] = { status: item.status, reason: item.reason ?? null };
      }
    },
    removeEntryTransferStatus(state, action: PayloadAction<string>) {
      delete state.entryStatusById[action.payload];
      delete state.currentAttemptByEntry[action.payload];
    },
    clearCompletedTransfers(state) {
      for (const [id, record] of Object.entries(state.activeTransfers)) {
        if (record.status !== 'completed') continue;
        delete state.activeTransfers[id];
        if (record.entryId && state.entryTransferMap[record.entryId] === id)
          delete state.entryTransferMap[record.entryId];
      }
    },
    removeTransfer(state, action: PayloadAction<string>) {
      const record = state.activeTransfers[action.payload];
      if (!record) return;
      delete state.activeTransfers[action.payload];
      if (record.entryId && state.entryTransferMap[record.entryId] === action.payload)
        delete state.entryTransferMap[record.entryId];
    },
  },
});

export const {
  updateTransferProgress,
  markTransferCompleted,
  markTransferFailed,
  markTransferCancelled,
  linkTransferToEntry,
  cancelClipboardWrite,
  setEntryTransferStatus,
  setReceiveAttemptState,
  hydrateReceiveAttempts,
  hydrateEntryTransferStatuses,
  removeEntryTransferStatus,
  clearCompletedTransfers,
  removeTransfer,
} = fileTransferSlice.actions;

type WithFileTransfer = { fileTransfer: FileTransferState };

export const selectTransferByEntryId = (state: WithFileTransfer, entryId: string) => {
  const id = state.fileTransfer.entryTransferMap[entryId];
  return id === undefined ? undefined : state.fileTransfer.activeTransfers[id];
};

export const selectEntryTransferStatus = (state: WithFileTransfer, entryId: string) =>
  state.fileTransfer.entryStatusById[entryId];

export const selectActiveTransfers = (state: WithFileTransfer) =>
  Object.values(state.fileTransfer.activeTransfers).filter((record) => record.status === 'active');

export const selectIsEntryTransferring = (state: WithFileTransfer, entryId: string) =>
  selectTransferByEntryId(state, entryId)?.status === 'active';

/** What a view shows for an entry: the live record where it speaks, else the durable status. */
export function resolveEntryTransferStatus(
  durable: EntryTransferStatus | undefined | null,
  record: TransferProgressInfo | undefined | null,
): EntryStatusWord | undefined {
  if (record?.status === 'failed') return 'failed';
  if (record?.status === 'cancelled') return 'cancelled';
  if (record?.status === 'active') return 'transferring';
  if (
    record?.status === 'completed' &&
    (!durable || durable.status === 'pending' || durable.status === 'transferring')
  )
    return 'completed';
  if (durable?.status === 'failed' && durable.reason?.startsWith('cancelled:')) return 'cancelled';
  return durable?.status;
}
