import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clipboardSlice } from '@/store/slices/clipboardSlice';
import { aggregateTransferId, fileTransferSlice } from '@/store/slices/fileTransferSlice';
import { envelope, startDaemonHarness } from '@/test/daemon-harness';
import { useTransferProgress } from './useTransferProgress';

type Handler = (event: { topic: string; eventType: string; payload: unknown; ts: number }) => void;
const ws = vi.hoisted(() => ({ handlers: new Set<Handler>() }));
vi.mock('@/lib/daemon-ws', async (original) => ({
  ...(await original<typeof import('@/lib/daemon-ws')>()),
  daemonWs: {
    subscribe: (_topics: string[], handler: Handler) => {
      ws.handlers.add(handler);
      return () => ws.handlers.delete(handler);
    },
  },
}));
const push = (eventType: string, payload: unknown) =>
  act(() =>
    ws.handlers.forEach((h) => h({ topic: eventType.split('.')[0]!, eventType, payload, ts: 5_000 })),
  );

let harness: ReturnType<typeof startDaemonHarness>;
let answer: (value: Response) => void;
beforeEach(() => {
  ws.handlers.clear();
  harness = startDaemonHarness(() => new Promise<Response>((resolve) => (answer = resolve)));
});
afterEach(() => harness.stop());

function mount() {
  const store = configureStore({
    reducer: combineReducers({ fileTransfer: fileTransferSlice.reducer, clipboard: clipboardSlice.reducer }),
  });
  const wrapper = ({ children }: { children: ReactNode }) => <Provider store={store}>{children}</Provider>;
  const hook = renderHook(() => useTransferProgress(), { wrapper });
  return { store, hook };
}

describe('useTransferProgress', () => {
  it('applies events that come before the answer, then lets the answer write live attempts whole', async () => {
    const { store } = mount();
    await vi.waitFor(() =>
      expect(harness.sent.some((r) => r.url.pathname === '/clipboard/receives')).toBe(true),
    );
    push('file-transfer.progress', {
      transferId: 't',
      entryId: 'live',
      attemptId: 'a1',
      peerId: 'p',
      direction: 'receiving',
      bytesTransferred: 3,
      totalBytes: 10,
    });
    push('clipboard.receive_attempt_state_changed', { entryId: 'done', attemptId: 'b1', state: 'completed' });
    expect(
      store.getState().fileTransfer.activeTransfers[aggregateTransferId('t', 'live', 'a1')]!.peerId,
    ).toBe('p');
    await act(async () => {
      answer(
        envelope([
          { entryId: 'live', attemptId: 'a1', state: 'receiving', totalBytes: 10, completedBytes: 6 },
          { entryId: 'done', attemptId: 'b1', state: 'receiving', totalBytes: 0, completedBytes: 1 },
        ]),
      );
      await vi.waitFor(() => expect(store.getState().clipboard.pendingItems).toHaveLength(1));
    });
    const state = store.getState();
    expect(state.fileTransfer.activeTransfers[aggregateTransferId('t', 'live', 'a1')]).toMatchObject({
      peerId: '',
      bytesTransferred: 6,
    });
    expect(state.fileTransfer.entryStatusById.done!.status).toBe('completed');
    expect(state.clipboard.pendingItems.map((p) => p.entryId)).toEqual(['live']);
  });

  it('ignores the answer and events after unmount', async () => {
    const { store, hook } = mount();
    await vi.waitFor(() => expect(harness.sent.length).toBeGreaterThan(0));
    hook.unmount();
    expect(ws.handlers.size).toBe(0);
    await act(async () => {
      answer(
        envelope([{ entryId: 'e', attemptId: 'a', state: 'receiving', totalBytes: 1, completedBytes: 0 }]),
      );
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(store.getState().fileTransfer.activeTransfers).toEqual({});
  });
});
