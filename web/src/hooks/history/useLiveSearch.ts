/**
 * One live list for a query model: seeded by the search endpoint, grown by re-asking from the top
 * with a larger limit, patched by local captures and refetched on remote changes. Shared with the
 * quick panel, which passes its own page size.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { querySearch } from '@/api/daemon/search';
import { DaemonErrorCode, isDaemonApiError } from '@/api/daemon/errors';
import { clipboardEntryToDisplayItem, searchResultToDisplayItem } from '@/components/history/projections';
import type { ClipboardEntry, DisplayClipboardItem } from '@/components/history/types';
import { useEncryptionSessionState } from '@/hooks/useEncryptionSessionState';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import type { HistoryLiveSnapshot } from './history-services';
import {
  DEFAULT_PAGE_SIZE,
  canPatchLive,
  growQueryWindow,
  matchesFilter,
  modelToSearchParams,
  prependLiveItem,
  removeLiveItem,
  resolveQueryWindowLimit,
  sameModel,
  shouldRefetchOnSearchStatus,
  type LiveSearchQueryModel,
  type QueryWindow,
} from './liveSearchModel';
import { useClipboardEventStream } from './useClipboardEventStream';

const log = createLogger('live-search');

export interface LiveSearchResult {
  items: DisplayClipboardItem[];
  /** The model `items` answer; the previous one while a new model's query runs. */
  itemsModel: LiveSearchQueryModel;
  isLoading: boolean;
  total: number | null;
  hasMore: boolean;
  state: 'ready' | 'degraded';
  growWindow: () => void;
  removeItem: (id: string) => void;
}

interface ListState {
  items: DisplayClipboardItem[];
  itemsModel: LiveSearchQueryModel;
  isLoading: boolean;
  total: number | null;
  hasMore: boolean;
  state: 'ready' | 'degraded';
}

/**
 * Whether a capture patched into the list is one more match, so the total the list reports follows
 * the rows it shows. An entry already listed only moves. One not listed is new when the list holds
 * every match; when it holds only the first ones, an entry copied again (captured before its latest
 * activity) was counted already, somewhere further down.
 */
export function addsToTotal(
  list: { items: readonly { id: string }[]; total: number | null; hasMore: boolean },
  entry: Pick<ClipboardEntry, 'id' | 'createdAt' | 'activeTime'>,
): boolean {
  if (list.total === null || list.items.some((item) => item.id === entry.id)) return false;
  return !list.hasMore || entry.createdAt >= entry.activeTime;
}

/** A stored list seeds only the same model, and a keyword list only while the session is open. */
export function canSeedFromSnapshot(
  snapshot: HistoryLiveSnapshot | null | undefined,
  model: LiveSearchQueryModel,
  encryptionReady: boolean,
): snapshot is HistoryLiveSnapshot {
  return !!snapshot && sameModel(snapshot.model, model) && (model.query === '' || encryptionReady);
}

export function useLiveSearch(
  model: LiveSearchQueryModel,
  initialSnapshot: HistoryLiveSnapshot | null = null,
  pageSize: number = DEFAULT_PAGE_SIZE,
  /** Off: no query and no refetches; the caller shows another list meanwhile. */
  enabled = true,
): LiveSearchResult {
  // Until the daemon has told the session's state, the list stays loading: taking the guess for
  // "locked" would clear it and flash the empty state on every mount.
  const { encryptionReady, known: encryptionKnown } = useEncryptionSessionState();
  const [list, setList] = useState<ListState>(() =>
    canSeedFromSnapshot(initialSnapshot, model, encryptionReady)
      ? {
          items: initialSnapshot.items,
          itemsModel: initialSnapshot.model,
          total: initialSnapshot.total,
          hasMore: initialSnapshot.hasMore,
          state: initialSnapshot.state,
          isLoading: true,
        }
      : { items: [], itemsModel: model, total: null, hasMore: false, state: 'ready', isLoading: true },
  );
  const [window, setWindow] = useState<QueryWindow | null>(null);
  const [refetchCount, setRefetchCount] = useState(0);
  const seed = useRef(initialSnapshot);
  const modelRef = useRef(model);
  modelRef.current = model;
  const listRef = useRef(list);
  listRef.current = list;

  // The model object changes each render; the query only when one of its fields does.
  const [stableModel, setStableModel] = useState(model);
  if (!sameModel(stableModel, model)) setStableModel(model);
  const limit = resolveQueryWindowLimit(window, stableModel, pageSize);

  useEffect(() => {
    if (!enabled || !encryptionKnown) return;
    const controller = new AbortController();
    if (!encryptionReady) {
      const keepSeed = canSeedFromSnapshot(seed.current, stableModel, false);
      setList((previous) => ({
        items: keepSeed ? previous.items : [],
        itemsModel: keepSeed ? previous.itemsModel : stableModel,
        total: null,
        hasMore: false,
        state: 'ready',
        isLoading: false,
      }));
      return () => controller.abort();
    }
    setList((previous) => (previous.isLoading ? previous : { ...previous, isLoading: true }));
    querySearch(modelToSearchParams(stableModel, limit), controller.signal)
      .then((answer) => {
        if (controller.signal.aborted) return;
        const result = answer.data;
        setList({
          items: (result.items ?? []).map(searchResultToDisplayItem),
          itemsModel: stableModel,
          total: typeof result.total === 'number' ? result.total : null,
          hasMore: !!result.hasMore,
          state: result.state === 'degraded' ? 'degraded' : 'ready',
          isLoading: false,
        });
      })
      .catch((error: unknown) => {
        if (controller.signal.aborted) return;
        if (isDaemonApiError(error) && error.code === DaemonErrorCode.ENCRYPTION_NOT_READY) {
          // The lock raced the query; the unlock asks again.
        } else if (isDaemonApiError(error) && error.code === DaemonErrorCode.SERVICE_UNAVAILABLE) {
          log.warn('Live search unavailable: search index rebuilding or not ready');
        } else {
          log.error({ error: String(error) }, 'Live search query failed');
        }
        setList({
          items: [],
          itemsModel: stableModel,
          total: 0,
          hasMore: false,
          state: 'ready',
          isLoading: false,
        });
      });
    return () => controller.abort();
  }, [stableModel, limit, encryptionReady, encryptionKnown, refetchCount, enabled]);

  const refetch = useCallback(() => setRefetchCount((count) => count + 1), []);

  const onLocalItem = useCallback(
    (entry: ClipboardEntry) => {
      const current = modelRef.current;
      if (!canPatchLive(current)) {
        refetch();
        return;
      }
      const item = clipboardEntryToDisplayItem(entry);
      if (!matchesFilter(item, current)) return;
      setList((previous) => ({
        ...previous,
        items: prependLiveItem(previous.items, item),
        total: addsToTotal(previous, entry) ? previous.total! + 1 : previous.total,
      }));
    },
    [refetch],
  );

  useClipboardEventStream({ onLocalItem, onRemoteInvalidate: refetch, enabled: enabled && encryptionReady });

  useEffect(() => {
    if (!enabled) return;
    return daemonWs.subscribe(['search'], (event) => {
      if (shouldRefetchOnSearchStatus(event.payload, listRef.current.state)) refetch();
    });
  }, [refetch, enabled]);

  useEffect(() => {
    if (!enabled || !encryptionReady) return;
    return daemonWs.onReconnect(refetch);
  }, [enabled, encryptionReady, refetch]);

  const growWindow = useCallback(() => {
    setWindow((previous) => growQueryWindow(previous, modelRef.current, pageSize));
  }, [pageSize]);

  const removeItem = useCallback((id: string) => {
    setList((previous) => {
      const items = removeLiveItem(previous.items, id);
      if (items === previous.items) return previous;
      const total = previous.total === null ? null : Math.max(0, previous.total - 1);
      return { ...previous, items, total };
    });
  }, []);

  return { ...list, growWindow, removeItem };
}
