/** The History page's in-memory session snapshot: what a return to the page shows at once. */
import { pageServices } from '@/services/registry';
import { HISTORY_SESSION_ITEM_CAP, type HistorySessionSnapshot } from './history-services';

export function readHistorySessionSnapshot(): HistorySessionSnapshot | null {
  return pageServices().history.session;
}

/** Keeps 100 items and 100 seen ids; a selection beyond the kept items is stored with no scroll. */
export function capHistorySessionSnapshot(snapshot: HistorySessionSnapshot): HistorySessionSnapshot {
  const live = snapshot.live
    ? { ...snapshot.live, items: snapshot.live.items.slice(0, HISTORY_SESSION_ITEM_CAP) }
    : null;
  const seenIds = snapshot.seenIds.slice(0, HISTORY_SESSION_ITEM_CAP);
  const kept = snapshot.selectedId !== null && !!live?.items.some((item) => item.id === snapshot.selectedId);
  return {
    searchState: { ...snapshot.searchState },
    live,
    seenIds,
    selectedId: kept ? snapshot.selectedId : null,
    scrollState: kept ? snapshot.scrollState : null,
  };
}

export function writeHistorySessionSnapshot(snapshot: HistorySessionSnapshot): void {
  pageServices().history.session = capHistorySessionSnapshot(snapshot);
}

export function updateHistorySessionSelection(selectedId: string | null): void {
  const history = pageServices().history;
  if (history.session) history.session = { ...history.session, selectedId };
}
