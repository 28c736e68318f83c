/** The search state as a daemon query, and the rules for patching a live list in place. */
import { filterToContentTypes, filterToTags } from '@/api/clipboard-items';
import type { SearchParams } from '@/api/daemon/search';
import type { DisplayClipboardItem, SearchState, TimeRangePreset } from '@/components/history/types';

export const PAGE_SIZE = 100;
export const DEFAULT_PAGE_SIZE = PAGE_SIZE;
export const MAX_LIVE_ITEMS = 200;

export interface LiveSearchQueryModel {
  query: string;
  contentTypes?: string;
  tags?: string;
  sourceDevices?: string;
  extensions?: string;
  timeRange?: TimeRangePreset;
}

export interface QueryWindow {
  model: LiveSearchQueryModel;
  pageSize: number;
  limit: number;
}

export function sameModel(a: LiveSearchQueryModel, b: LiveSearchQueryModel): boolean {
  return (
    a.query === b.query &&
    a.contentTypes === b.contentTypes &&
    a.tags === b.tags &&
    a.sourceDevices === b.sourceDevices &&
    a.extensions === b.extensions &&
    (a.timeRange ?? undefined) === (b.timeRange ?? undefined)
  );
}

export function searchStateToModel(state: SearchState): LiveSearchQueryModel {
  const model: LiveSearchQueryModel = { query: state.submittedQuery.trim() };
  const contentType = filterToContentTypes(state.activeFilter);
  if (contentType) model.contentTypes = contentType;
  const tags = [filterToTags(state.activeFilter), state.tagFilter].filter((tag): tag is string => !!tag);
  if (tags.length > 0) model.tags = tags.join(',');
  if (state.sourceFilter) model.sourceDevices = state.sourceFilter;
  if (state.extensionFilter) model.extensions = state.extensionFilter;
  model.timeRange = state.timeRange;
  return model;
}

/** The wire form: `query` always, lists only when set, no `timePreset` for all time, never `offset`. */
export function modelToSearchParams(model: LiveSearchQueryModel, limit: number): SearchParams {
  const params: SearchParams = { query: model.query, limit };
  if (model.contentTypes) params.contentTypes = [model.contentTypes];
  if (model.tags) params.tags = [model.tags];
  if (model.sourceDevices) params.sourceDevices = [model.sourceDevices];
  if (model.extensions) params.extensions = [model.extensions];
  if (model.timeRange && model.timeRange !== 'all_time') params.timePreset = model.timeRange;
  return params;
}

export function isSearchActive(state: SearchState): boolean {
  return (
    state.submittedQuery.trim() !== '' ||
    filterToContentTypes(state.activeFilter) !== undefined ||
    filterToTags(state.activeFilter) !== undefined ||
    !!state.tagFilter ||
    !!state.sourceFilter ||
    !!state.extensionFilter ||
    state.timeRange !== 'all_time'
  );
}

const splitList = (value: string | undefined) =>
  (value ?? '')
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');

/** Only filters the page can judge itself; "code" and "image" are the daemon's to decide. */
export function canPatchLive(model: LiveSearchQueryModel): boolean {
  if (model.query.trim() !== '') return false;
  if (model.sourceDevices || model.extensions) return false;
  if (model.timeRange && model.timeRange !== 'all_time') return false;
  return splitList(model.tags).every((tag) => tag === 'link' || tag === 'favorited');
}

export function displayTypeToContentType(type: DisplayClipboardItem['type']): string {
  switch (type) {
    case 'richtext':
      return 'html';
    case 'unknown':
      return 'other';
    default:
      return type;
  }
}

export function matchesFilter(item: DisplayClipboardItem, model: LiveSearchQueryModel): boolean {
  const types = splitList(model.contentTypes);
  if (types.length > 0 && !types.includes(displayTypeToContentType(item.type))) return false;
  const tags = splitList(model.tags);
  if (tags.length === 0) return true;
  return tags.some((tag) => {
    if (tag === 'link' || tag === 'code') return item.contentTags?.includes(tag) ?? false;
    if (tag === 'favorited') return item.isFavorited === true;
    return false;
  });
}

export function prependLiveItem(
  items: DisplayClipboardItem[],
  item: DisplayClipboardItem,
): DisplayClipboardItem[] {
  const rest = items.filter((existing) => existing.id !== item.id);
  return [item, ...rest].slice(0, MAX_LIVE_ITEMS);
}

/** The same list object when the id is absent, so nothing re-renders. */
export function removeLiveItem(items: DisplayClipboardItem[], id: string): DisplayClipboardItem[] {
  return items.some((item) => item.id === id) ? items.filter((item) => item.id !== id) : items;
}

export function shouldRefetchOnSearchStatus(payload: unknown, listState: 'ready' | 'degraded'): boolean {
  if (listState !== 'degraded' || typeof payload !== 'object' || payload === null) return false;
  const record = payload as Record<string, unknown>;
  const word = record.state ?? record.status;
  return word === 'ready';
}

export function resolveQueryWindowLimit(
  window: QueryWindow | null,
  model: LiveSearchQueryModel,
  pageSize: number,
): number {
  return window && window.pageSize === pageSize && sameModel(window.model, model) ? window.limit : pageSize;
}

export function growQueryWindow(
  window: QueryWindow | null,
  model: LiveSearchQueryModel,
  pageSize: number,
): QueryWindow {
  return { model, pageSize, limit: resolveQueryWindowLimit(window, model, pageSize) + pageSize };
}
