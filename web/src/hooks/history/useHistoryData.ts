/** The History page's data: the search state, the live list with placeholders ahead, the snapshot. */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Filter } from '@/api/clipboard-items';
import { placeholderToDisplayItem } from '@/components/history/projections';
import {
  INITIAL_SEARCH_STATE,
  type DisplayClipboardItem,
  type SearchState,
  type TimeRangePreset,
} from '@/components/history/types';
import { useAppSelector } from '@/store';
import { readHistorySessionSnapshot, writeHistorySessionSnapshot } from './history-session';
import type { HistoryLiveSnapshot } from './history-services';
import {
  PAGE_SIZE,
  isSearchActive as searchIsActive,
  sameModel,
  searchStateToModel,
} from './liveSearchModel';
import { useHistorySourceOptions } from './useHistorySourceOptions';
import { useLiveSearch } from './useLiveSearch';

export const QUERY_DEBOUNCE_MS = 800;

export interface SearchActions {
  setContentFilter: (value: Filter) => void;
  setTagFilter: (value: string | null) => void;
  setSourceFilter: (value: string | null) => void;
  setExtensionFilter: (value: string | null) => void;
  setTimeRange: (value: TimeRangePreset) => void;
  setQuery: (value: string) => void;
  submitQuery: (value: string) => void;
}

/** The search register with its debounce: typing submits 800 ms after the last change, clearing at once. */
export function useSearchState(initial: SearchState) {
  const [filter, setFilter] = useState<SearchState>(initial);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const actions = useMemo<SearchActions>(() => {
    const set =
      <K extends keyof SearchState>(key: K) =>
      (value: SearchState[K]) =>
        setFilter((previous) => (previous[key] === value ? previous : { ...previous, [key]: value }));
    const submitQuery = (value: string) => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      set('submittedQuery')(value);
    };
    return {
      setContentFilter: set('activeFilter'),
      setTagFilter: set('tagFilter'),
      setSourceFilter: set('sourceFilter'),
      setExtensionFilter: set('extensionFilter'),
      setTimeRange: set('timeRange'),
      submitQuery,
      setQuery: (value: string) => {
        set('searchQuery')(value);
        if (timer.current) clearTimeout(timer.current);
        timer.current = null;
        const trimmed = value.trim();
        if (trimmed === '') submitQuery('');
        else timer.current = setTimeout(() => submitQuery(trimmed), QUERY_DEBOUNCE_MS);
      },
    };
  }, []);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return { filter, actions };
}

export function useHistoryData() {
  const { t } = useTranslation();
  const [stored] = useState(() => readHistorySessionSnapshot());
  const { filter, actions } = useSearchState({ ...INITIAL_SEARCH_STATE, ...stored?.searchState });
  const model = useMemo(() => searchStateToModel(filter), [filter]);
  const live = useLiveSearch(model, stored?.live ?? null, PAGE_SIZE);
  const sourceOptions = useHistorySourceOptions();
  const isSearchActive = searchIsActive(filter);
  const pending = useAppSelector((state) => state.clipboard.pendingItems);
  const members = useAppSelector((state) => state.devices.spaceMembers);

  const baseItems = useMemo<DisplayClipboardItem[]>(() => {
    if (isSearchActive || pending.length === 0) return live.items;
    const inList = new Set(live.items.map((item) => item.id));
    const placeholders = pending
      .filter((entry) => !inList.has(entry.entryId))
      .map((entry) => placeholderToDisplayItem(entry, members, t as never));
    return placeholders.length === 0 ? live.items : [...placeholders, ...live.items];
  }, [isSearchActive, pending, live.items, members, t]);

  // Stored under the model its items answer: while a new filter's query runs the list still holds
  // the previous filter's entries, which must never come back under the new filter's chip.
  const liveSnapshot = useMemo<HistoryLiveSnapshot>(
    () => ({
      model: live.itemsModel,
      items: live.items,
      total: live.total,
      hasMore: live.hasMore,
      state: live.state,
    }),
    [live.itemsModel, live.items, live.total, live.hasMore, live.state],
  );
  const answersFilter = sameModel(liveSnapshot.model, model);

  useEffect(() => {
    if (liveSnapshot.items.length === 0 || !answersFilter) return;
    const previous = readHistorySessionSnapshot();
    writeHistorySessionSnapshot({
      searchState: filter,
      live: liveSnapshot,
      selectedId: previous?.selectedId ?? null,
      seenIds: previous?.seenIds ?? [],
      scrollState: previous?.scrollState ?? null,
    });
  }, [liveSnapshot, filter, answersFilter]);

  const { growWindow } = live;
  const handleLoadMore = useCallback(() => growWindow(), [growWindow]);

  return {
    filter,
    actions,
    sourceOptions,
    baseItems,
    liveSnapshot,
    browseCount: live.total ?? live.items.length,
    isSearchActive,
    searchLoading: live.isLoading,
    hasMore: live.hasMore,
    handleLoadMore,
    indexState: live.state,
    removeItem: live.removeItem,
  };
}
