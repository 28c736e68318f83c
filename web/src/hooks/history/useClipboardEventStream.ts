/**
 * The History page's subscription to the daemon's clipboard topic: each event goes through its own
 * reducer; store actions are dispatched, list effects carried out with timers owned here.
 */
import { useEffect, useRef } from 'react';
import { getClipboardEntries, type ClipboardEntry as ClipboardEntryDto } from '@/api/daemon/clipboard';
import { querySearch } from '@/api/daemon/search';
import { entryTypeOf, projectClipboardEntry } from '@/components/history/projections';
import type { ClipboardEntry } from '@/components/history/types';
import {
  createClipboardEventReducer,
  type ClipboardListEffect,
  type ClipboardReducerResult,
} from '@/hooks/clipboardEventReducer';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { useAppDispatch } from '@/store';

const log = createLogger('clipboard-event-stream');
export const LOCAL_READ_LIMIT = 50;

/** A text longer than its preview: its record cannot say how many characters it holds. */
const countsBeyondPreview = (record: ClipboardEntryDto) => {
  const type = entryTypeOf(record.contentType);
  return (type === 'text' || type === 'richtext') && !!record.hasDetail;
};

/**
 * The character counts of the newest entries, as the search answers them (the same figures a
 * reload of the list shows). The list records carry only a byte size and a cut preview. Empty when
 * the search cannot answer: the row then shows no count rather than its preview's.
 */
async function newestCharCounts(): Promise<Map<string, number>> {
  const counts = new Map<string, number>();
  try {
    const answer = await querySearch({ query: '', limit: LOCAL_READ_LIMIT });
    for (const hit of answer.data.items ?? [])
      if (typeof hit.charCount === 'number') counts.set(hit.entryId, hit.charCount);
  } catch (error) {
    log.warn({ error: String(error) }, 'character counts of new entries unavailable');
  }
  return counts;
}

/** Reads the newest records and hands over the asked ones in order; a missing one waits for a refetch. */
export async function readLocalEntries(
  entryIds: string[],
  onLocalItem: (entry: ClipboardEntry) => void,
  isLive: () => boolean,
): Promise<void> {
  try {
    const answer = await getClipboardEntries(LOCAL_READ_LIMIT, 0);
    if (!isLive()) return;
    log.debug({ status: answer.status, count: entryIds.length }, 'local list reload (coalesced)');
    const records: ClipboardEntryDto[] = [];
    for (const entryId of entryIds) {
      const record = answer.entries.find((entry) => entry.id === entryId);
      if (!record) {
        log.warn({ entryId }, 'local entry not found in list reload');
        continue;
      }
      records.push(record);
    }
    const counts = records.some(countsBeyondPreview) ? await newestCharCounts() : new Map<string, number>();
    if (!isLive()) return;
    for (const record of records) onLocalItem(projectClipboardEntry(record, counts.get(record.id)));
  } catch (error) {
    log.error({ error: String(error) }, 'Failed to fetch local clipboard entries');
  }
}

const ENTRY_EVENTS = new Set([
  'clipboard.new_content',
  'clipboard.incoming_pending',
  'clipboard.receive_attempt_state_changed',
]);

/** Events whose row acts on an entry but name none change nothing. */
export function lacksEntryId(eventType: string, payload: unknown): boolean {
  if (!ENTRY_EVENTS.has(eventType)) return false;
  const entryId = (payload as { entryId?: unknown } | null)?.entryId;
  return typeof entryId !== 'string' || entryId === '';
}

export interface ClipboardEventStreamOptions {
  onLocalItem: (entry: ClipboardEntry) => void;
  onRemoteInvalidate: () => void;
  throttleMs?: number;
  enabled: boolean;
}

export function useClipboardEventStream({
  onLocalItem,
  onRemoteInvalidate,
  throttleMs = 300,
  enabled,
}: ClipboardEventStreamOptions): void {
  const dispatch = useAppDispatch();
  const handlers = useRef({ onLocalItem, onRemoteInvalidate });
  handlers.current = { onLocalItem, onRemoteInvalidate };

  useEffect(() => {
    if (!enabled) {
      // A locked session, or a list standing in for another one (the quick panel's warm list).
      log.debug('not subscribed to the clipboard topic (disabled)');
      return;
    }
    let live = true;
    let localTimer: ReturnType<typeof setTimeout> | null = null;
    let remoteTimer: ReturnType<typeof setTimeout> | null = null;
    const reducer = createClipboardEventReducer(() => Date.now(), throttleMs);

    const run = (result: ClipboardReducerResult) => {
      for (const action of result.actions) dispatch(action);
      for (const effect of result.effects) carryOut(effect);
    };
    const carryOut = (effect: ClipboardListEffect) => {
      switch (effect.type) {
        case 'flushLocalEntries':
          if (localTimer) clearTimeout(localTimer);
          localTimer = null;
          void readLocalEntries(
            effect.entryIds,
            (entry) => handlers.current.onLocalItem(entry),
            () => live,
          );
          break;
        case 'scheduleLocalFlush':
          localTimer ??= setTimeout(() => {
            localTimer = null;
            if (live) run(reducer.flushLocal());
          }, effect.delayMs);
          break;
        case 'invalidateRemote':
          if (remoteTimer) clearTimeout(remoteTimer);
          remoteTimer = null;
          handlers.current.onRemoteInvalidate();
          break;
        case 'scheduleRemoteInvalidate':
          remoteTimer ??= setTimeout(() => {
            remoteTimer = null;
            if (live) run(reducer.flushRemote());
          }, effect.delayMs);
          break;
      }
    };

    log.info('subscribing to clipboard topic');
    const unsubscribe = daemonWs.subscribe(['clipboard'], (event) => {
      log.debug({ eventType: event.eventType }, 'received event');
      if (lacksEntryId(event.eventType, event.payload)) {
        log.warn({ eventType: event.eventType }, 'clipboard event without an entry id ignored');
        return;
      }
      run(reducer.reduce(event));
    });
    return () => {
      live = false;
      unsubscribe();
      if (localTimer) clearTimeout(localTimer);
      if (remoteTimer) clearTimeout(remoteTimer);
    };
  }, [enabled, throttleMs, dispatch]);
}
