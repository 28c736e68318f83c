/** The History page's one owner of state that spans the filters, the list and the preview. */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { StateSnapshot, VirtuosoHandle } from 'react-virtuoso';
import { favoriteClipboardItem, unfavoriteClipboardItem } from '@/api/clipboard-items';
import { restoreClipboardEntry } from '@/api/daemon/clipboard';
import { promotedEntryId, useCopyFeedback, useDeleteFlow } from '@/components/history/entry-actions';
import type { DisplayClipboardItem } from '@/components/history/types';
import { announcer } from '@/components/ui/announcer-store';
import { toast } from '@/components/ui/toast-store';
import { readHistorySessionSnapshot, updateHistorySessionSelection } from '@/hooks/history/history-session';
import { useHistoryData } from '@/hooks/history/useHistoryData';
import { useSearchTags } from '@/hooks/history/useSearchTags';
import { daemonWs } from '@/lib/daemon-ws';
import { useAppDispatch } from '@/store';
import { copyToClipboard, removeClipboardItem } from '@/store/slices/clipboardSlice';

/** The list in display order: favourite overrides applied, the last copied entry first. */
export function composeOrderedItems(
  base: DisplayClipboardItem[],
  overrides: ReadonlyMap<string, boolean>,
  promotedId: string | null,
): DisplayClipboardItem[] {
  let items = base;
  if (overrides.size > 0)
    items = items.map((item) =>
      overrides.has(item.id) && overrides.get(item.id) !== item.isFavorited
        ? { ...item, isFavorited: overrides.get(item.id) }
        : item,
    );
  if (promotedId) {
    const index = items.findIndex((item) => item.id === promotedId);
    if (index > 0) items = [items[index]!, ...items.slice(0, index), ...items.slice(index + 1)];
  }
  return items;
}

/** The selection decided again for a new list; it follows a new entry arriving on top of a selected first. */
export function decideSelection(
  currentId: string | null,
  previous: readonly DisplayClipboardItem[] | null,
  next: readonly DisplayClipboardItem[],
): string | null {
  let id = currentId !== null && next.some((item) => item.id === currentId) ? currentId : null;
  if (id === null && next.length > 0) id = next[0]!.id;
  const oldFirst = previous?.[0]?.id;
  const newFirst = next[0]?.id;
  if (
    previous &&
    currentId !== null &&
    currentId === oldFirst &&
    newFirst !== undefined &&
    newFirst !== oldFirst &&
    !previous.some((item) => item.id === newFirst)
  )
    id = newFirst;
  return id;
}

/**
 * Whether the focus is where a removal of `id` leaves it with nowhere to be: nowhere already, on
 * the removed card, in the action bar (which is rebuilt for the next selection) or in the closing
 * delete dialog.
 */
export function focusFollowsRemoval(id: string, active: Element | null = document.activeElement): boolean {
  if (!active || active === document.body || active === document.documentElement) return true;
  const card = active.closest('[data-testid="history-card"]');
  if (card) return card.getAttribute('data-entry-id') === id;
  return !!active.closest('[data-testid="clipboard-action-bar"], [role="alertdialog"]');
}

export function useHistoryController() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const data = useHistoryData();
  const searchableTags = useSearchTags();
  const [stored] = useState(() => readHistorySessionSnapshot());
  const searchInputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<VirtuosoHandle>(null);
  const [overrides, setOverrides] = useState<Map<string, boolean>>(() => new Map());
  const { copySuccessId, promotion, markCopied: showCopied, newContent, endPromotion } = useCopyFeedback();
  const markCopied = useCallback(
    (id: string) => {
      showCopied(id);
      announcer.announce(t('clipboard.actionBar.copied'));
    },
    [showCopied, t],
  );
  // Every capture, here or on a peer, may end the promotion of the last copied entry.
  useEffect(
    () =>
      daemonWs.subscribe(['clipboard'], (event) => {
        if (event.eventType !== 'clipboard.new_content') return;
        const entryId = (event.payload as { entryId?: unknown } | null)?.entryId;
        if (typeof entryId === 'string' && entryId !== '') newContent(entryId);
      }),
    [newContent],
  );
  const promotedId = promotedEntryId(promotion, data.baseItems);
  useEffect(() => {
    if (promotion !== null && promotedId === null) endPromotion(promotion.id);
  }, [promotion, promotedId, endPromotion]);

  const items = useMemo(
    () => composeOrderedItems(data.baseItems, overrides, promotedId),
    [data.baseItems, overrides, promotedId],
  );

  // Decided during rendering, so the preview never shows a stale entry for a frame.
  const [selection, setSelection] = useState<{ id: string | null; list: DisplayClipboardItem[] | null }>(
    () => ({
      id: stored?.selectedId ?? null,
      list: null,
    }),
  );
  let selectedId = selection.id;
  if (selection.list !== items) {
    // Until the first rows arrive (a returning keyword search waits for the encryption session
    // before it may show its snapshot) the restored selection waits for them instead of lapsing.
    const awaitingFirstRows = items.length === 0 && (selection.list === null || selection.list.length === 0);
    if (!(awaitingFirstRows && selection.id !== null && selection.id === stored?.selectedId)) {
      selectedId = decideSelection(selection.id, selection.list, items);
    }
    setSelection({ id: selectedId, list: items });
  }
  useEffect(() => {
    if (selectedId !== null) updateHistorySessionSelection(selectedId);
  }, [selectedId]);

  const seenIds = useRef<Set<string>>(new Set(stored?.seenIds ?? []));
  const [scrollState, setScrollState] = useState<StateSnapshot | null>(stored?.scrollState ?? null);
  const hovered = useRef<string | null>(null);
  const itemsRef = useRef(items);
  itemsRef.current = items;

  const handleHoverChange = useCallback((id: string, isHovered: boolean) => {
    if (isHovered) hovered.current = id;
    else if (hovered.current === id) hovered.current = null;
  }, []);

  const handleCopy = useCallback(
    async (id: string) => {
      const result = await dispatch(copyToClipboard(id));
      if (copyToClipboard.fulfilled.match(result)) {
        markCopied(id);
        return true;
      }
      toast.error((result.payload as string | undefined) ?? t('clipboard.errors.copyFailed'));
      return false;
    },
    [dispatch, markCopied, t],
  );

  const handleCopyFilePaths = useCallback(
    async (id: string) => {
      try {
        await restoreClipboardEntry(id, { filePathsOnly: true });
        markCopied(id);
        return true;
      } catch {
        toast.error(t('clipboard.errors.copyFailed'));
        return false;
      }
    },
    [markCopied, t],
  );

  const handleToggleFavorite = useCallback(
    async (id: string, current: boolean) => {
      const next = !current;
      setOverrides((map) => new Map(map).set(id, next));
      try {
        await (next ? favoriteClipboardItem(id) : unfavoriteClipboardItem(id));
      } catch {
        setOverrides((map) => new Map(map).set(id, current));
        toast.error(t('clipboard.errors.favoriteFailed'));
      }
    },
    [t],
  );

  const { removeItem } = data;
  // Bumped when a removal took away the element that had the focus: the page then gives the focus
  // to the card selected afterwards (or to the list when it is empty).
  const [focusAfterRemoval, setFocusAfterRemoval] = useState(0);
  const remove = useCallback(
    async (id: string) => {
      const result = await dispatch(removeClipboardItem(id));
      if (removeClipboardItem.fulfilled.match(result)) {
        const follow = focusFollowsRemoval(id);
        removeItem(id);
        announcer.announce(t('clipboard.actionBar.deleted'));
        if (follow) setFocusAfterRemoval((count) => count + 1);
      } else toast.error(t('clipboard.errors.deleteFailed', { defaultValue: 'Delete failed' }));
    },
    [dispatch, removeItem, t],
  );
  const deleteFlow = useDeleteFlow(remove);

  const handleCardClick = useCallback((id: string) => setSelection((state) => ({ ...state, id })), []);

  const hoveredInList = () => {
    const id = hovered.current;
    return id !== null && itemsRef.current.some((item) => item.id === id) ? id : null;
  };

  return {
    filter: data.filter,
    filterActions: data.actions,
    sourceOptions: data.sourceOptions,
    searchableTags,
    browseCount: data.browseCount,
    indexState: data.indexState,
    isSearchActive: data.isSearchActive,
    searchLoading: data.searchLoading,
    searchInputRef,
    liveSnapshot: data.liveSnapshot,
    items,
    seenIds: seenIds.current,
    listRef,
    scrollState,
    setScrollState,
    hasMore: data.hasMore,
    handleLoadMore: data.handleLoadMore,
    handleHoverChange,
    hoveredInList,
    selectedId,
    copySuccessId,
    deletingId: deleteFlow.deletingId,
    selectedItem: items.find((item) => item.id === selectedId) ?? null,
    handleCopy,
    handleCopyFilePaths,
    requestDelete: deleteFlow.requestDelete,
    handleToggleFavorite,
    handleCardClick,
    deleteDialogOpen: deleteFlow.deleteDialogOpen,
    setDeleteDialogOpen: deleteFlow.setDeleteDialogOpen,
    confirmDelete: deleteFlow.confirmDelete,
    focusAfterRemoval,
  };
}
