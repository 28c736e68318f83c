/** The launcher's live list: the filters as a search model, the rows it shows, and what is loading. */
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { filterToContentTypes, filterToTags } from '@/api/clipboard-items';
import { isFileItem, isTextItem, type DisplayClipboardItem } from '@/components/history/types';
import type { LiveSearchQueryModel } from '@/hooks/history/liveSearchModel';
import { useLiveSearch, type LiveSearchResult } from '@/hooks/history/useLiveSearch';
import { useEncryptionSessionState } from '@/hooks/useEncryptionSessionState';
import { PAGE_SIZE, SEARCH_DEBOUNCE_MS } from './constants';
import { INITIAL_QUICK_PANEL_FILTERS, type QuickPanelSearchFilters } from './search-filters';

export interface DisplayItem {
  id: string;
  type: DisplayClipboardItem['type'];
  /** One line of text. */
  preview: string;
  activeTime: number;
  isUnavailable: boolean;
  /** The rich item of the live list, for the preview, thumbnails and the context menu. */
  source: DisplayClipboardItem;
}

type Translate = (key: string) => string;

/** The row's line: a link's first URL, a file's first name, the text, or an image's label. */
export function panelPreview(item: DisplayClipboardItem, t: Translate): string {
  const content = item.content;
  if (isTextItem(content) && content.link_urls && content.link_urls.length > 0) return content.link_urls[0]!;
  if (isFileItem(content) && content.file_names.length > 0) return content.file_names[0]!;
  if (isTextItem(content)) return content.display_text;
  if (item.type === 'image') {
    const text = (item.textPreview ?? '').trim();
    return text !== '' ? text : t('history.type.image');
  }
  return item.textPreview ?? '';
}

export function toDisplayItem(item: DisplayClipboardItem, t: Translate): DisplayItem {
  return {
    id: item.id,
    type: item.type,
    preview: panelPreview(item, t),
    activeTime: item.activeTime,
    isUnavailable: item.isUnavailable ?? false,
    source: item,
  };
}

export function filtersToModel(filters: QuickPanelSearchFilters, query: string): LiveSearchQueryModel {
  const model: LiveSearchQueryModel = { query: query.trim() };
  const contentTypes = filterToContentTypes(filters.activeFilter);
  if (contentTypes) model.contentTypes = contentTypes;
  const tags = [filterToTags(filters.activeFilter), filters.tagFilter].filter((tag): tag is string => !!tag);
  if (tags.length > 0) model.tags = tags.join(',');
  if (filters.sourceFilter) model.sourceDevices = filters.sourceFilter;
  if (filters.extensionFilter) model.extensions = filters.extensionFilter;
  model.timeRange = filters.timeRange;
  return model;
}

/** Narrowed: anything that makes the list smaller than the plain history. */
export function isNarrowed(filters: QuickPanelSearchFilters, query: string): boolean {
  return (
    query.trim() !== '' ||
    filters.timeRange !== 'all_time' ||
    filters.activeFilter !== 'all' ||
    !!filters.tagFilter ||
    !!filters.sourceFilter ||
    !!filters.extensionFilter
  );
}

/** Typing applies 300 ms after the last keystroke; a box emptied (after trimming) applies at once. */
export function useDebouncedQuery(query: string): string {
  const [applied, setApplied] = useState(query);
  const immediate = query.trim() === '';
  useEffect(() => {
    if (immediate) return;
    const timer = setTimeout(() => setApplied(query), SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query, immediate]);
  return immediate ? '' : applied;
}

/**
 * The plain history (no query, no filter), kept live for the life of the page: every show starts
 * on it, so the launcher has its rows when it mounts, before the window is shown, rather than a
 * round trip to the daemon after. Like any live list it follows the daemon's events meanwhile.
 */
export function useWarmHistoryList(): LiveSearchResult {
  const model = filtersToModel(INITIAL_QUICK_PANEL_FILTERS, '');
  return useLiveSearch(model, null, PAGE_SIZE);
}

/** `warm`: the page's plain-history list, used whenever the filters narrow nothing. */
export function useHistorySearch(filters: QuickPanelSearchFilters, warm: LiveSearchResult | null = null) {
  const { t } = useTranslation();
  const query = useDebouncedQuery(filters.query);
  const model = filtersToModel(filters, query);
  const narrowed = isNarrowed(filters, query);
  const useWarm = warm !== null && !narrowed;
  const own = useLiveSearch(model, null, PAGE_SIZE, !useWarm);
  const live = useWarm ? warm : own;
  // The warm list re-asking behind rows it already shows is not a load: those rows stand.
  const isLoading = useWarm ? warm.isLoading && warm.items.length === 0 : live.isLoading;
  const { isLocked } = useEncryptionSessionState();
  const items = useMemo(() => live.items.map((item) => toDisplayItem(item, t as Translate)), [live.items, t]);
  return {
    items,
    isSearching: isLoading && narrowed,
    loading: isLoading && !narrowed,
    total: live.total,
    isLocked,
    removeItem: live.removeItem,
  };
}
