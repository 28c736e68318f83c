/**
 * What the daemon's clipboard and file-transfer events mean for the store. Pure: the clock comes
 * in and timers go out as effects, so the owner of the stream decides how to wait.
 */
import type { UnknownAction } from '@reduxjs/toolkit';
import {
  addPendingEntry,
  removePendingEntry,
  removePendingEntryForAttempt,
} from '@/store/slices/clipboardSlice';
import {
  cancelClipboardWrite,
  isEntryStatusWord,
  linkTransferToEntry,
  markTransferCancelled,
  markTransferCompleted,
  markTransferFailed,
  normalizeCancelReason,
  setEntryTransferStatus,
  setReceiveAttemptState,
  updateTransferProgress,
  type TransferDirection,
} from '@/store/slices/fileTransferSlice';

export interface ClipboardRealtimeEvent {
  topic: string;
  eventType: string;
  payload: unknown;
  ts?: number;
}

export interface ClipboardReducerState {
  lastLocalFetchMs?: number;
  lastRemoteInvalidateMs?: number;
  localFlushScheduled: boolean;
  remoteInvalidateScheduled: boolean;
  pendingLocalEntryIds: string[];
}

export type ClipboardListEffect =
  | { type: 'flushLocalEntries'; entryIds: string[] }
  | { type: 'scheduleLocalFlush'; delayMs: number }
  | { type: 'invalidateRemote' }
  | { type: 'scheduleRemoteInvalidate'; delayMs: number };

export interface ClipboardReducerResult {
  actions: UnknownAction[];
  effects: ClipboardListEffect[];
  state: ClipboardReducerState;
}

export const initialClipboardReducerState: ClipboardReducerState = {
  localFlushScheduled: false,
  remoteInvalidateScheduled: false,
  pendingLocalEntryIds: [],
};

type Payload = Record<string, unknown>;

const text = (payload: Payload, key: string): string | undefined =>
  typeof payload[key] === 'string' ? (payload[key] as string) : undefined;
const num = (payload: Payload, key: string): number | undefined =>
  typeof payload[key] === 'number' ? (payload[key] as number) : undefined;

function localNewEntry(state: ClipboardReducerState, entryId: string, now: number, throttleMs: number) {
  const pending = state.pendingLocalEntryIds.includes(entryId)
    ? state.pendingLocalEntryIds
    : [...state.pendingLocalEntryIds, entryId];
  const last = state.lastLocalFetchMs;
  if (last === undefined || now - last >= throttleMs) {
    return {
      state: { ...state, pendingLocalEntryIds: [], lastLocalFetchMs: now, localFlushScheduled: false },
      effects: [{ type: 'flushLocalEntries', entryIds: pending } as ClipboardListEffect],
    };
  }
  if (state.localFlushScheduled) return { state: { ...state, pendingLocalEntryIds: pending }, effects: [] };
  return {
    state: { ...state, pendingLocalEntryIds: pending, localFlushScheduled: true },
    effects: [{ type: 'scheduleLocalFlush', delayMs: throttleMs - (now - last) } as ClipboardListEffect],
  };
}

function remoteChange(state: ClipboardReducerState, now: number, throttleMs: number) {
  const last = state.lastRemoteInvalidateMs;
  if (last === undefined || now - last >= throttleMs) {
    return {
      state: { ...state, lastRemoteInvalidateMs: now },
      effects: [{ type: 'invalidateRemote' } as ClipboardListEffect],
    };
  }
  if (state.remoteInvalidateScheduled) return { state, effects: [] };
  return {
    state: { ...state, remoteInvalidateScheduled: true },
    effects: [
      { type: 'scheduleRemoteInvalidate', delayMs: throttleMs - (now - last) } as ClipboardListEffect,
    ],
  };
}

export function reduceClipboardRealtimeEvent(
  state: ClipboardReducerState,
  event: ClipboardRealtimeEvent,
  now: number,
  throttleMs: number,
): ClipboardReducerResult {
  const nothing = { actions: [], effects: [], state };
  const payload = event?.payload;
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return nothing;
  const p = payload as Payload;
  const entryId = text(p, 'entryId');
  const attemptId = text(p, 'attemptId');
  switch (event.eventType) {
    case 'clipboard.inbound_notice':
      return p.action === 'new_entry' ? { actions: [], ...remoteChange(state, now, throttleMs) } : nothing;
    case 'clipboard.incoming_pending': {
      if (!entryId) return nothing;
      const filenames = Array.isArray(p.filenames) ? p.filenames.filter((n) => typeof n === 'string') : [];
      const actions: UnknownAction[] = [
        addPendingEntry({
          entryId,
          attemptId: attemptId ?? null,
          fromDevice: text(p, 'fromDevice') ?? '',
          totalBytes: num(p, 'totalBytes') ?? null,
          filenames,
          createdAt: now,
        }),
        setEntryTransferStatus({ entryId, status: 'transferring', reason: null }),
      ];
      if (attemptId) actions.push(setReceiveAttemptState({ entryId, attemptId, state: 'receiving' }));
      return { actions, effects: [], state };
    }
    case 'clipboard.new_content': {
      if (!entryId) return nothing;
      const actions: UnknownAction[] = [
        attemptId ? removePendingEntryForAttempt({ entryId, attemptId }) : removePendingEntry(entryId),
        cancelClipboardWrite(),
      ];
      const list =
        p.origin === 'local'
          ? localNewEntry(state, entryId, now, throttleMs)
          : remoteChange(state, now, throttleMs);
      return { actions, ...list };
    }
    case 'clipboard.receive_attempt_state_changed': {
      const word = text(p, 'state');
      if (!entryId || !attemptId || !word) return nothing;
      const actions: UnknownAction[] = [setReceiveAttemptState({ entryId, attemptId, state: word })];
      if (word === 'completed' || word === 'cancelled' || word === 'failed')
        actions.push(removePendingEntryForAttempt({ entryId, attemptId }));
      return { actions, effects: [], state };
    }
    case 'file-transfer.status_changed': {
      const transferId = text(p, 'transferId');
      const status = text(p, 'status');
      if (attemptId || !transferId || !status) return nothing;
      const reason = text(p, 'reason');
      const actions: UnknownAction[] = [];
      if (entryId) actions.push(linkTransferToEntry({ transferId, entryId }));
      if (entryId && isEntryStatusWord(status))
        actions.push(setEntryTransferStatus({ entryId, status, reason: reason ?? null }));
      if (status === 'failed') actions.push(markTransferFailed({ transferId, error: reason }));
      else if (status === 'cancelled') {
        if (entryId) actions.push(removePendingEntry(entryId));
        actions.push(markTransferCancelled({ transferId, reason: normalizeCancelReason(reason) }));
      } else if (status === 'completed') actions.push(markTransferCompleted({ transferId }));
      return { actions, effects: [], state };
    }
    case 'file-transfer.progress': {
      const transferId = text(p, 'transferId');
      const direction = text(p, 'direction');
      if (!transferId || (direction !== 'sending' && direction !== 'receiving')) return nothing;
      const actions: UnknownAction[] = [
        updateTransferProgress({
          transferId,
          entryId,
          attemptId,
          peerId: text(p, 'peerId') ?? '',
          direction: direction as TransferDirection,
          bytesTransferred: num(p, 'bytesTransferred') ?? 0,
          totalBytes: num(p, 'totalBytes') ?? null,
          eventTs: event.ts,
        }),
      ];
      if (entryId && !attemptId) actions.push(linkTransferToEntry({ transferId, entryId }));
      return { actions, effects: [], state };
    }
    default:
      return nothing;
  }
}

export function flushClipboardLocal(state: ClipboardReducerState, now: number): ClipboardReducerResult {
  if (state.pendingLocalEntryIds.length === 0)
    return { actions: [], effects: [], state: { ...state, localFlushScheduled: false } };
  return {
    actions: [],
    effects: [{ type: 'flushLocalEntries', entryIds: state.pendingLocalEntryIds }],
    state: { ...state, localFlushScheduled: false, pendingLocalEntryIds: [], lastLocalFetchMs: now },
  };
}

export function flushClipboardRemote(state: ClipboardReducerState, now: number): ClipboardReducerResult {
  return {
    actions: [],
    effects: [{ type: 'invalidateRemote' }],
    state: { ...state, remoteInvalidateScheduled: false, lastRemoteInvalidateMs: now },
  };
}

export interface ClipboardEventReducer {
  reduce(event: ClipboardRealtimeEvent): ClipboardReducerResult;
  flushLocal(): ClipboardReducerResult;
  flushRemote(): ClipboardReducerResult;
}

/** One reducer instance per stream; a new one passes its first local entry and remote change on at once. */
export function createClipboardEventReducer(now: () => number, throttleMs = 300): ClipboardEventReducer {
  let state = initialClipboardReducerState;
  const keep = (result: ClipboardReducerResult) => {
    state = result.state;
    return result;
  };
  return {
    reduce: (event) => keep(reduceClipboardRealtimeEvent(state, event, now(), throttleMs)),
    flushLocal: () => keep(flushClipboardLocal(state, now())),
    flushRemote: () => keep(flushClipboardRemote(state, now())),
  };
}
