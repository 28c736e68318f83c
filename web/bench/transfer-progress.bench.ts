// Progress events through the clipboard event reducer, the transfer section and the selectors a
// history card reads, with many transfers in flight; and the section's heap after many finished.
// Run: cd web && npm run bench (page benchmarks live beside the pages: their imports resolve there)
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { bench, describe } from 'vitest';
import { cardTransferInputs } from '@/components/clipboard/transfer-inputs';
import { createClipboardEventReducer } from '@/hooks/clipboardEventReducer';
import { clipboardSlice } from '@/store/slices/clipboardSlice';
import {
  fileTransferSlice,
  selectEntryTransferStatus,
  selectTransferByEntryId,
} from '@/store/slices/fileTransferSlice';

const reducer = combineReducers({
  fileTransfer: fileTransferSlice.reducer,
  clipboard: clipboardSlice.reducer,
});

function progress(i: number, bytes: number, ts: number) {
  return {
    topic: 'file-transfer',
    eventType: 'file-transfer.progress',
    ts,
    payload: {
      transferId: `t${i}`,
      entryId: `e${i}`,
      peerId: 'peer',
      direction: 'receiving',
      bytesTransferred: bytes,
      totalBytes: 1 << 30,
    },
  };
}

for (const concurrent of [10, 200, 1000]) {
  describe(`${concurrent} concurrent transfers`, () => {
    const store = configureStore({
      reducer,
      middleware: (d) => d({ serializableCheck: false, immutableCheck: false }),
    });
    const events = createClipboardEventReducer(() => 0);
    let tick = 0;
    for (let i = 0; i < concurrent; i++)
      events.reduce(progress(i, 1, 1)).actions.forEach((a) => store.dispatch(a));
    bench('one progress frame, then every card reads its inputs', () => {
      tick++;
      const i = tick % concurrent;
      for (const action of events.reduce(progress(i, tick * 1024, 1 + tick)).actions) store.dispatch(action);
      const state = store.getState();
      for (let card = 0; card < concurrent; card++) {
        const id = `e${card}`;
        cardTransferInputs(selectEntryTransferStatus(state, id), selectTransferByEntryId(state, id), false);
      }
    });
  });
}

describe('finished transfers', () => {
  bench(
    'heap of the section after 5 000 finished transfers',
    () => {
      const before = process.memoryUsage().heapUsed;
      const store = configureStore({
        reducer,
        middleware: (d) => d({ serializableCheck: false, immutableCheck: false }),
      });
      const events = createClipboardEventReducer(() => 0);
      for (let i = 0; i < 5_000; i++) {
        for (const a of events.reduce(progress(i, 1 << 20, 1)).actions) store.dispatch(a);
        const done = {
          topic: 'file-transfer',
          eventType: 'file-transfer.status_changed',
          payload: { transferId: `t${i}`, entryId: `e${i}`, status: 'completed' },
        };
        for (const a of events.reduce(done).actions) store.dispatch(a);
      }
      const records = Object.keys(store.getState().fileTransfer.activeTransfers).length;
      const after = process.memoryUsage().heapUsed;
      console.log(
        `finished records kept: ${records}; heap grew by about ${((after - before) / 1048576).toFixed(1)} MiB`,
      );
    },
    { iterations: 3, warmupIterations: 0 },
  );
});
