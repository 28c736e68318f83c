import { configureStore } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import { clipboardSlice } from '@/store/slices/clipboardSlice';
import { createClipboardEventReducer, type ClipboardRealtimeEvent } from './clipboardEventReducer';

const newContent = (entryId: string, origin: string, attemptId?: string): ClipboardRealtimeEvent => ({
  topic: 'clipboard',
  eventType: 'clipboard.new_content',
  payload: { entryId, origin, preview: 'x', ...(attemptId ? { attemptId } : {}) },
});
const pending = (entryId: string, attemptId?: string): ClipboardRealtimeEvent => ({
  topic: 'clipboard',
  eventType: 'clipboard.incoming_pending',
  payload: { entryId, fromDevice: 'peer', ...(attemptId ? { attemptId } : {}) },
});

describe('list effects are coalesced', () => {
  it('reads three local entries of 100 ms in one read now and one after the timer', () => {
    let now = 1_000;
    const reducer = createClipboardEventReducer(() => now, 300);
    expect(reducer.reduce(newContent('a', 'local')).effects).toEqual([
      { type: 'flushLocalEntries', entryIds: ['a'] },
    ]);
    now = 1_050;
    expect(reducer.reduce(newContent('b', 'local')).effects).toEqual([
      { type: 'scheduleLocalFlush', delayMs: 250 },
    ]);
    now = 1_100;
    expect(reducer.reduce(newContent('c', 'local')).effects).toEqual([]);
    now = 1_300;
    expect(reducer.flushLocal().effects).toEqual([{ type: 'flushLocalEntries', entryIds: ['b', 'c'] }]);
    expect(reducer.flushLocal().effects).toEqual([]);
  });

  it('reloads for five remote changes in 300 ms once now and once after the timer', () => {
    let now = 0;
    const reducer = createClipboardEventReducer(() => now, 300);
    const effects = [];
    for (let i = 0; i < 5; i++) {
      now = 10 + i * 60;
      const event =
        i % 2 === 0
          ? newContent(`r${i}`, 'remote')
          : { topic: 'clipboard', eventType: 'clipboard.inbound_notice', payload: { action: 'new_entry' } };
      effects.push(...reducer.reduce(event).effects);
    }
    expect(effects).toEqual([
      { type: 'invalidateRemote' },
      { type: 'scheduleRemoteInvalidate', delayMs: 240 },
    ]);
    now = 310;
    expect(reducer.flushRemote().effects).toEqual([{ type: 'invalidateRemote' }]);
  });

  it('ignores inbound notices other than a new entry', () => {
    const reducer = createClipboardEventReducer(() => 0);
    const result = reducer.reduce({
      topic: 'clipboard',
      eventType: 'clipboard.inbound_notice',
      payload: { action: 'x' },
    });
    expect(result).toMatchObject({ actions: [], effects: [] });
  });
});

describe('placeholders follow their attempt', () => {
  const setup = () => {
    const store = configureStore({ reducer: { clipboard: clipboardSlice.reducer } });
    const reducer = createClipboardEventReducer(() => 500);
    const feed = (event: ClipboardRealtimeEvent) =>
      reducer.reduce(event).actions.forEach((a) => store.dispatch(a));
    return { store, feed };
  };

  it('adds placeholders newest first and replaces one of the same entry in place', () => {
    const { store, feed } = setup();
    feed(pending('e', 'a1'));
    feed(pending('f'));
    feed(pending('e', 'a2'));
    expect(store.getState().clipboard.pendingItems).toEqual([
      { entryId: 'f', attemptId: null, fromDevice: 'peer', totalBytes: null, filenames: [], createdAt: 500 },
      { entryId: 'e', attemptId: 'a2', fromDevice: 'peer', totalBytes: null, filenames: [], createdAt: 500 },
    ]);
  });

  it('removes only the arriving attempt, or every placeholder of an entry without one', () => {
    const { store, feed } = setup();
    feed(pending('e', 'a2'));
    feed(newContent('e', 'remote', 'a1'));
    expect(store.getState().clipboard.pendingItems).toHaveLength(1);
    feed(newContent('e', 'remote', 'a2'));
    expect(store.getState().clipboard.pendingItems).toHaveLength(0);
    feed(pending('e', 'a3'));
    feed(newContent('e', 'remote'));
    expect(store.getState().clipboard.pendingItems).toHaveLength(0);
  });

  it('keeps the placeholder while committing and drops it when the attempt fails', () => {
    const { store, feed } = setup();
    feed(pending('e', 'a1'));
    const state = (s: string) => ({
      topic: 'clipboard',
      eventType: 'clipboard.receive_attempt_state_changed',
      payload: { entryId: 'e', attemptId: 'a1', state: s },
    });
    feed(state('committing'));
    expect(store.getState().clipboard.pendingItems).toHaveLength(1);
    feed(state('failed'));
    expect(store.getState().clipboard.pendingItems).toHaveLength(0);
  });

  it('changes nothing for a status event that names an attempt', () => {
    const reducer = createClipboardEventReducer(() => 0);
    const result = reducer.reduce({
      topic: 'file-transfer',
      eventType: 'file-transfer.status_changed',
      payload: { transferId: 't', entryId: 'e', attemptId: 'a', status: 'failed' },
    });
    expect(result.actions).toEqual([]);
  });

  it('removes the placeholder of a cancelled transfer and keeps its normalised reason', () => {
    const reducer = createClipboardEventReducer(() => 0);
    const result = reducer.reduce({
      topic: 'file-transfer',
      eventType: 'file-transfer.status_changed',
      payload: { transferId: 't', entryId: 'e', status: 'cancelled', reason: 'cancelled:remote_peer' },
    });
    expect(result.actions.map((a) => a.type)).toEqual([
      'fileTransfer/linkTransferToEntry',
      'fileTransfer/setEntryTransferStatus',
      'clipboard/removePendingEntry',
      'fileTransfer/markTransferCancelled',
    ]);
    expect(result.actions[3]!.payload).toEqual({ transferId: 't', reason: 'remote_peer' });
  });
});
