/** The launcher's search and filter state: one reducer, fresh for every show. */
import { useReducer } from 'react';
import type { TimeRangePreset } from '@/components/history/types';
import { QUICK_FILTER_ORDER, type QuickFilter } from './constants';

export interface QuickPanelSearchFilters {
  query: string;
  activeFilter: QuickFilter;
  tagFilter: string | null;
  sourceFilter: string | null;
  extensionFilter: string | null;
  timeRange: TimeRangePreset;
}

export const INITIAL_QUICK_PANEL_FILTERS: QuickPanelSearchFilters = {
  query: '',
  activeFilter: 'all',
  tagFilter: null,
  sourceFilter: null,
  extensionFilter: null,
  timeRange: 'all_time',
};

export type SearchFilterAction =
  | { type: 'query'; value: string }
  | { type: 'filter'; value: QuickFilter }
  | { type: 'tag'; value: string | null }
  | { type: 'source'; value: string | null }
  | { type: 'extension'; value: string | null }
  | { type: 'time'; value: TimeRangePreset }
  | { type: 'cycle'; order: readonly QuickFilter[]; direction: 1 | -1 };

/** Steps through `order` with wrap-around; a filter outside it starts from the first entry. */
export function cycleFilter(
  current: QuickFilter,
  order: readonly QuickFilter[],
  direction: 1 | -1,
): QuickFilter {
  if (order.length === 0) return current;
  const index = order.indexOf(current);
  if (index < 0) return order[0]!;
  return order[(index + direction + order.length) % order.length]!;
}

function set<K extends keyof QuickPanelSearchFilters>(
  state: QuickPanelSearchFilters,
  key: K,
  value: QuickPanelSearchFilters[K],
): QuickPanelSearchFilters {
  return state[key] === value ? state : { ...state, [key]: value };
}

export function searchFiltersReducer(
  state: QuickPanelSearchFilters,
  action: SearchFilterAction,
): QuickPanelSearchFilters {
  switch (action.type) {
    case 'query':
      return set(state, 'query', action.value);
    case 'filter':
      return set(state, 'activeFilter', action.value);
    case 'tag':
      return set(state, 'tagFilter', action.value);
    case 'source':
      return set(state, 'sourceFilter', action.value);
    case 'extension':
      return set(state, 'extensionFilter', action.value);
    case 'time':
      return set(state, 'timeRange', action.value);
    case 'cycle':
      return set(state, 'activeFilter', cycleFilter(state.activeFilter, action.order, action.direction));
  }
}

/** A type-filter value from the shared search bar; the panel's own order narrows it. */
export function asQuickFilter(value: string): QuickFilter {
  return (QUICK_FILTER_ORDER as readonly string[]).includes(value) ? (value as QuickFilter) : 'all';
}

export function useQuickPanelSearchFilters() {
  return useReducer(searchFiltersReducer, INITIAL_QUICK_PANEL_FILTERS);
}

/** Toggles one tag in a comma-separated set; null when none is left. */
export function toggleTag(tagFilter: string | null, tag: string): string | null {
  const tags = (tagFilter ?? '').split(',').filter((part) => part !== '');
  const next = tags.includes(tag) ? tags.filter((part) => part !== tag) : [...tags, tag];
  return next.length === 0 ? null : next.join(',');
}
