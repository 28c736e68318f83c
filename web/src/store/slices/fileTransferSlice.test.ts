import { combineReducers, configureStore, type UnknownAction } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import { createClipboardEventReducer, type ClipboardRealtimeEvent } from '@/hooks/clipboardEventReducer';
import { clipboardSlice } from './clipboardSlice';
import {
  aggregateTransferId,
  fileTransferSlice,
  hydrateReceiveAttempts,
  markTransferFailed,
  normalizeCancelReason,
  resolveEntryTransferStatus,
  selectTransferByEntryId,
  setReceiveAttemptState,
  updateTransferProgress,
  type EntryTransferStatus,
  type TransferProgressInfo,
} from './fileTransferSlice';

const reducer = combineReducers({
  fileTransfer: fileTransferSlice.reducer,
  clipboard: clipboardSlice.reducer,
});
const newStore = () => configureStore({ reducer });

const sample = (extra: Partial<Parameters<typeof updateTransferProgress>[0]> = {}) =>
  updateTransferProgress({
    transferId: 't1',
    peerId: 'peer',
    direction: 'receiving',
    bytesTransferred: 100,
    totalBytes: 1000,
    eventTs: 10_000,
    ...extra,
  });

describe('progress aggregation', () => {
  it('counts the first sample over 1 ms', () => {
    const store = newStore();
    store.dispatch(sample());
    const record = store.getState().fileTransfer.activeTransfers.t1!;
    expect(record.bytesPerSecond).toBe(100_000);
    expect(record.estimatedRemainingSeconds).toBeCloseTo(0.009);
    expect(record.status).toBe('active');
  });

  it('adds up two transfers of one attempt and keeps the total only when both have one', () => {
    const store = newStore();
    const key = aggregateTransferId('x', 'e', 'a1');
    store.dispatch(
      sample({ transferId: 'x', entryId: 'e', attemptId: 'a1', bytesTransferred: 10, totalBytes: 100 }),
    );
    store.dispatch(
      sample({
        transferId: 'y',
        entryId: 'e',
        attemptId: 'a1',
        bytesTransferred: 30,
        totalBytes: 200,
        eventTs: 12_000,
      }),
    );
    let record = store.getState().fileTransfer.activeTransfers[key]!;
    expect(record).toMatchObject({
      transferId: key,
      bytesTransferred: 40,
      totalBytes: 300,
      bytesPerSecond: 20,
    });
    expect(record.estimatedRemainingSeconds).toBe(13);
    expect(selectTransferByEntryId(store.getState(), 'e')).toBe(record);
    store.dispatch(
      sample({ transferId: 'z', entryId: 'e', attemptId: 'a1', bytesTransferred: 5, totalBytes: null }),
    );
    record = store.getState().fileTransfer.activeTransfers[key]!;
    expect(record.totalBytes).toBe(300);
    expect(record.bytesTransferred).toBe(45);
  });

  it('drops samples of an older attempt and older attempt states', () => {
    const store = newStore();
    store.dispatch(setReceiveAttemptState({ entryId: 'e', attemptId: 'new', state: 'receiving' }));
    store.dispatch(sample({ entryId: 'e', attemptId: 'old' }));
    expect(store.getState().fileTransfer.activeTransfers).toEqual({});
    store.dispatch(setReceiveAttemptState({ entryId: 'e', attemptId: 'old', state: 'completed' }));
    expect(store.getState().fileTransfer.entryStatusById.e).toEqual({ status: 'transferring', reason: null });
    expect(store.getState().fileTransfer.currentAttemptByEntry.e).toBe('new');
  });

  it('does not revive a failed transfer with a late sample', () => {
    const store = newStore();
    store.dispatch(sample());
    store.dispatch(markTransferFailed({ transferId: 't1', error: 'disk full' }));
    store.dispatch(sample({ bytesTransferred: 500, eventTs: 11_000 }));
    expect(store.getState().fileTransfer.activeTransfers.t1).toMatchObject({
      status: 'failed',
      errorMessage: 'disk full',
      bytesTransferred: 500,
    });
  });
});

describe('hydration', () => {
  const receive = { entryId: 'e', attemptId: 'a1', state: 'receiving', totalBytes: 0, completedBytes: 7 };

  it('writes the record whole, with a zero total as null', () => {
    const store = newStore();
    store.dispatch(sample({ transferId: 'x', entryId: 'e', attemptId: 'a1', bytesTransferred: 3 }));
    store.dispatch(hydrateReceiveAttempts([receive]));
    const record = store.getState().fileTransfer.activeTransfers[aggregateTransferId('x', 'e', 'a1')]!;
    expect(record).toMatchObject({ peerId: '', bytesTransferred: 7, totalBytes: null, itemProgress: {} });
    expect(store.getState().fileTransfer.entryStatusById.e!.status).toBe('transferring');
  });

  it('skips an attempt that another attempt replaced', () => {
    const store = newStore();
    store.dispatch(setReceiveAttemptState({ entryId: 'e', attemptId: 'a2', state: 'receiving' }));
    store.dispatch(hydrateReceiveAttempts([receive]));
    expect(store.getState().fileTransfer.currentAttemptByEntry.e).toBe('a2');
    expect(store.getState().fileTransfer.activeTransfers).toEqual({});
  });

  it('skips an attempt the page already saw end', () => {
    const store = newStore();
    store.dispatch(setReceiveAttemptState({ entryId: 'e', attemptId: 'a1', state: 'completed' }));
    store.dispatch(hydrateReceiveAttempts([receive]));
    expect(store.getState().fileTransfer.entryStatusById.e!.status).toBe('completed');
    expect(store.getState().fileTransfer.activeTransfers).toEqual({});
  });
});

describe('resolveEntryTransferStatus', () => {
  const record = (status: TransferProgressInfo['status']) => ({ status }) as TransferProgressInfo;
  const durable = (status: EntryTransferStatus['status'], reason: string | null = null) => ({
    status,
    reason,
  });
  it.each([
    [durable('completed'), record('failed'), 'failed'],
    [durable('completed'), record('cancelled'), 'cancelled'],
    [durable('failed'), record('active'), 'transferring'],
    [undefined, record('completed'), 'completed'],
    [durable('transferring'), record('completed'), 'completed'],
    [durable('failed'), record('completed'), 'failed'],
    [durable('failed', 'cancelled:remote_peer'), undefined, 'cancelled'],
    [durable('failed', 'disk full'), undefined, 'failed'],
    [durable('pending'), undefined, 'pending'],
    [undefined, undefined, undefined],
  ])('%j with %j shows %s', (d, r, expected) => {
    expect(resolveEntryTransferStatus(d, r)).toBe(expected);
  });

  it('strips the cancelled prefix from a reason', () => {
    expect(normalizeCancelReason('cancelled:remote_peer')).toBe('remote_peer');
    expect(normalizeCancelReason('timeout')).toBe('timeout');
    expect(normalizeCancelReason('')).toBeUndefined();
  });
});

describe('clipboard events through the reducer', () => {
  const apply = (store: ReturnType<typeof newStore>, actions: UnknownAction[]) =>
    actions.forEach((a) => store.dispatch(a));
  const events: ClipboardRealtimeEvent[] = [
    {
      topic: 'clipboard',
      eventType: 'clipboard.incoming_pending',
      payload: { entryId: 'e', attemptId: 'a1', fromDevice: 'p', totalBytes: 10 },
    },
    {
      topic: 'file-transfer',
      eventType: 'file-transfer.progress',
      ts: 5_000,
      payload: {
        transferId: 't',
        entryId: 'e',
        attemptId: 'a1',
        peerId: 'p',
        direction: 'receiving',
        bytesTransferred: 4,
        totalBytes: 10,
      },
    },
    {
      topic: 'clipboard',
      eventType: 'clipboard.receive_attempt_state_changed',
      payload: { entryId: 'e', attemptId: 'a1', state: 'committing' },
    },
    {
      topic: 'clipboard',
      eventType: 'clipboard.new_content',
      payload: { entryId: 'e', attemptId: 'a1', origin: 'remote' },
    },
    {
      topic: 'clipboard',
      eventType: 'clipboard.receive_attempt_state_changed',
      payload: { entryId: 'e', attemptId: 'a1', state: 'completed' },
    },
  ];

  it('gives the same state when two subscribers each reduce every clipboard event', () => {
    const clock = 1_000;
    const once = newStore();
    const twice = newStore();
    const a = createClipboardEventReducer(() => clock);
    const b = createClipboardEventReducer(() => clock);
    const c = createClipboardEventReducer(() => clock);
    for (const event of events) {
      apply(once, a.reduce(event).actions);
      apply(twice, b.reduce(event).actions);
      if (event.topic === 'clipboard') apply(twice, c.reduce(event).actions);
    }
    const strip = (s: ReturnType<typeof once.getState>) =>
      JSON.parse(JSON.stringify(s, (k, v) => (k === 'updatedAt' ? 0 : v)));
    expect(strip(twice.getState())).toEqual(strip(once.getState()));
    expect(once.getState().fileTransfer.entryStatusById.e!.status).toBe('completed');
    expect(once.getState().clipboard.pendingItems).toEqual([]);
  });

  it.each([
    ['clipboard.incoming_pending', undefined],
    ['clipboard.new_content', null],
    ['file-transfer.progress', 'text'],
    ['file-transfer.status_changed', [1, 2]],
    ['clipboard.receive_attempt_state_changed', 42],
  ])('%s with a payload of %j changes and throws nothing', (eventType, payload) => {
    const store = newStore();
    const before = store.getState();
    const result = createClipboardEventReducer(() => 0).reduce({ topic: 'clipboard', eventType, payload });
    apply(store, result.actions);
    expect(result.actions).toEqual([]);
    expect(store.getState()).toBe(before);
  });
});
