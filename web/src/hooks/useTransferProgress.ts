/**
 * Keeps the page's transfer section current: one answer of the receives in flight at mount, then
 * the daemon's clipboard and file-transfer events through the same reducer as the history list.
 */
import { useEffect } from 'react';
import { useStore } from 'react-redux';
import type { Store, UnknownAction } from '@reduxjs/toolkit';
import { listEntryReceives } from '@/api/file-transfer';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { createClipboardEventReducer } from '@/hooks/clipboardEventReducer';
import { addPendingEntry } from '@/store/slices/clipboardSlice';
import {
  hydrateReceiveAttempts,
  isReceiveAttemptPast,
  type FileTransferState,
  type ReceiveAttempt,
} from '@/store/slices/fileTransferSlice';

const log = createLogger('use-transfer-progress');

type TransferStore = Store<{ fileTransfer: FileTransferState }, UnknownAction>;

function asReceive(value: unknown): ReceiveAttempt | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.entryId !== 'string' || typeof v.attemptId !== 'string') return null;
  return {
    entryId: v.entryId,
    attemptId: v.attemptId,
    state: typeof v.state === 'string' ? v.state : 'receiving',
    totalBytes: typeof v.totalBytes === 'number' ? v.totalBytes : 0,
    completedBytes: typeof v.completedBytes === 'number' ? v.completedBytes : 0,
  };
}

/** Applies the daemon's list of receives in flight, leaving out what live events already moved past. */
export function applyReceiveHydration(store: TransferStore, answer: unknown, now: number): void {
  if (!Array.isArray(answer)) return;
  const state = store.getState().fileTransfer;
  const receives = answer
    .map(asReceive)
    .filter((r): r is ReceiveAttempt => r !== null && !isReceiveAttemptPast(state, r.entryId, r.attemptId));
  store.dispatch(hydrateReceiveAttempts(receives));
  for (const receive of receives) {
    store.dispatch(
      addPendingEntry({
        entryId: receive.entryId,
        attemptId: receive.attemptId,
        fromDevice: '',
        totalBytes: receive.totalBytes || null,
        filenames: [],
        createdAt: now,
      }),
    );
  }
}

function logDevEvent(eventType: string, payload: unknown): void {
  if (!__ZQ_DEV_BUILD__ || typeof payload !== 'object' || payload === null) return;
  const p = payload as Record<string, unknown>;
  if (eventType === 'file-transfer.status_changed')
    log.debug(
      { transferId: p.transferId, entryId: p.entryId, status: p.status, reason: p.reason },
      'file transfer status changed',
    );
  else if (eventType === 'file-transfer.progress')
    log.debug(
      {
        transferId: p.transferId,
        entryId: p.entryId,
        peerId: p.peerId,
        direction: p.direction,
        bytesTransferred: p.bytesTransferred,
        totalBytes: p.totalBytes,
      },
      'file transfer progress',
    );
}

export function useTransferProgress(): void {
  const store = useStore() as unknown as TransferStore;
  useEffect(() => {
    let mounted = true;
    const reducer = createClipboardEventReducer(() => Date.now(), 300);
    listEntryReceives().then(
      (answer) => {
        if (mounted) applyReceiveHydration(store, answer, Date.now());
      },
      (error: unknown) => {
        if (mounted) log.warn({ error: String(error) }, 'receive attempt hydration failed');
      },
    );
    const unsubscribe = daemonWs.subscribe(['file-transfer', 'clipboard'], (event) => {
      if (!mounted) return;
      logDevEvent(event.eventType, event.payload);
      const result = reducer.reduce({
        topic: event.topic,
        eventType: event.eventType,
        payload: event.payload,
        ts: event.ts,
      });
      for (const action of result.actions) store.dispatch(action);
    });
    return () => {
      mounted = false;
      unsubscribe();
    };
  }, [store]);
}
