/** The History page: entry list on the left, preview on the right, search in the toolbar. */
import { useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { m } from 'motion/react';
import { ClipboardPreview } from '@/components/clipboard/preview/ClipboardPreview';
import { ClipboardActionBar } from '@/components/history/ClipboardActionBar';
import { DeleteConfirmDialog } from '@/components/history/DeleteConfirmDialog';
import type { CompositeSearchBarProps } from '@/components/history/useCompositeSearchBar';
import { HistoryFilterPanel, HistoryMorphingSearch } from '@/components/history/SearchControls';
import { SidebarSlotContext } from '@/components/layout/slots';
import {
  ResizableHandle,
  ResizablePanel as Panel,
  ResizablePanelGroup as PanelGroup,
} from '@/components/ui/fields';
import { readHistorySessionSnapshot, writeHistorySessionSnapshot } from '@/hooks/history/history-session';
import { useShortcut } from '@/hooks/useShortcut';
import { useShortcutScope } from '@/hooks/useShortcutScope';
import { useTransferProgress } from '@/hooks/useTransferProgress';
import { createLogger } from '@/lib/logger';
import { useAppDispatch } from '@/store';
import { fetchSpaceMembers } from '@/store/slices/devicesSlice';
import { HISTORY_PREVIEW_ENTRY_TRANSITION, HistoryGrid } from './HistoryGrid';
import { useHistoryController } from './useHistoryController';

const log = createLogger('history-page');

export function HistoryPage() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const controller = useHistoryController();
  const toolbar = useContext(SidebarSlotContext)?.contentToolbarHost ?? null;
  const [searchOpen, setSearchOpen] = useState(false);

  useShortcutScope('clipboard');
  useTransferProgress();
  useEffect(() => {
    dispatch(fetchSpaceMembers())
      .unwrap()
      .catch((error: unknown) => log.warn({ error: String(error) }, 'failed to prime paired-device list'));
  }, [dispatch]);

  const { filter, filterActions } = controller;
  const searchProps: CompositeSearchBarProps = useMemo(
    () => ({
      activeFilter: filter.activeFilter,
      tagFilter: filter.tagFilter,
      sourceFilter: filter.sourceFilter,
      timeRange: filter.timeRange,
      extensionFilter: filter.extensionFilter,
      onContentFilterChange: filterActions.setContentFilter,
      onTagFilterChange: filterActions.setTagFilter,
      onSourceFilterChange: filterActions.setSourceFilter,
      onTimeRangeChange: filterActions.setTimeRange,
      onExtensionFilterChange: filterActions.setExtensionFilter,
      onQueryChange: filterActions.setQuery,
      onQuerySubmit: (text: string) => filterActions.submitQuery(text.trim()),
      sourceOptions: controller.sourceOptions,
      tagOptions: controller.searchableTags,
      totalCount: controller.browseCount,
      inputRef: controller.searchInputRef,
    }),
    [
      filter,
      filterActions,
      controller.sourceOptions,
      controller.searchableTags,
      controller.browseCount,
      controller.searchInputRef,
    ],
  );
  const hasActivity =
    filter.submittedQuery.trim() !== '' ||
    filter.activeFilter !== 'all' ||
    !!filter.tagFilter ||
    !!filter.sourceFilter ||
    !!filter.extensionFilter ||
    filter.timeRange !== 'all_time';

  const openSearch = useCallback(() => setSearchOpen(true), []);
  useShortcut({
    key: 'mod+f',
    id: 'clipboard.search',
    scope: 'clipboard',
    enableOnFormTags: true,
    handler: openSearch,
  });
  // "/" by its key, "、" (the same key under a Japanese input method) by the typed character.
  // The typed character: "/" sits on another key (with Shift) on many layouts.
  useShortcut({ key: '/', scope: 'clipboard', useKey: true, handler: openSearch });
  useShortcut({ key: '、', scope: 'clipboard', useKey: true, handler: openSearch });
  useShortcut({
    key: 'c',
    scope: 'clipboard',
    preventDefault: false,
    handler: () => {
      const id = controller.hoveredInList();
      if (id) void controller.handleCopy(id);
    },
  });
  useShortcut({
    key: 'd',
    scope: 'clipboard',
    preventDefault: false,
    handler: () => {
      const id = controller.hoveredInList();
      if (id) controller.requestDelete(id);
    },
  });
  useShortcut({
    key: 'f',
    id: 'clipboard.favorite',
    scope: 'clipboard',
    preventDefault: false,
    enabled: controller.selectedItem !== null,
    handler: () => {
      const item = controller.selectedItem;
      if (item) void controller.handleToggleFavorite(item.id, !!item.isFavorited);
    },
  });

  // Leaving the page keeps the whole session, scroll position included.
  const latest = useRef(controller);
  latest.current = controller;
  useLayoutEffect(
    () => () => {
      const current = latest.current;
      const handle = current.listRef.current;
      let scrollState = null as Parameters<typeof writeHistorySessionSnapshot>[0]['scrollState'];
      handle?.getState((state) => {
        scrollState = state;
      });
      const previous = readHistorySessionSnapshot();
      writeHistorySessionSnapshot({
        searchState: current.filter,
        live: current.liveSnapshot.items.length > 0 ? current.liveSnapshot : (previous?.live ?? null),
        selectedId: current.selectedId,
        seenIds: [...current.seenIds],
        scrollState: scrollState ?? current.scrollState,
      });
    },
    [],
  );

  // Where the focus goes when what had it went away (a removed card, a rebuilt action bar, a
  // dialog whose opener is gone): the selected card, brought into view first, or the list itself
  // when it is empty.
  const listRegion = useRef<HTMLDivElement>(null);
  const focusSelection = useCallback(() => {
    let frames = 0;
    let scrolled = false;
    const attempt = () => {
      const { selectedId, items, listRef } = latest.current;
      const region = listRegion.current;
      if (!region) return;
      // Waiting for rows: give up once the user has put the focus somewhere themselves.
      const active = document.activeElement;
      if (frames > 0 && active && active !== document.body && !active.closest('[role="alertdialog"]')) return;
      const index = selectedId === null ? -1 : items.findIndex((item) => item.id === selectedId);
      const card = [...region.querySelectorAll<HTMLElement>('[data-testid="history-card"]')].find(
        (element) => element.getAttribute('data-entry-id') === selectedId,
      );
      const list = region.querySelector<HTMLElement>('[data-history-list-focus]');
      if (card) return card.focus();
      if (items.length === 0 && list) return list.focus();
      if (index >= 0 && !scrolled) {
        scrolled = true;
        listRef.current?.scrollIntoView({ index });
      }
      // The list may still be drawing the rows (or its empty state): a few frames, then the list.
      if (++frames < 30) requestAnimationFrame(attempt);
      else list?.focus();
    };
    attempt();
  }, []);
  const { focusAfterRemoval } = controller;
  useEffect(() => {
    if (focusAfterRemoval > 0) focusSelection();
  }, [focusAfterRemoval, focusSelection]);

  const selected = controller.selectedItem;
  const { setScrollState } = controller;
  const onScrollStateRestored = useCallback(() => setScrollState(null), [setScrollState]);
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="history-page">
      {toolbar &&
        createPortal(
          <div className="flex min-w-0 flex-1 items-center justify-end gap-2">
            <HistoryFilterPanel props={searchProps} />
            <HistoryMorphingSearch
              open={searchOpen}
              onOpenChange={setSearchOpen}
              props={searchProps}
              hasActivity={hasActivity}
              resultCount={controller.browseCount}
              inputRef={controller.searchInputRef}
            />
          </div>,
          toolbar,
        )}
      {controller.indexState === 'degraded' && (
        <div
          className="border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-800"
          data-testid="index-degraded"
        >
          {t('clipboard.search.degraded')}
        </div>
      )}
      <PanelGroup orientation="horizontal" className="min-h-0 flex-1">
        <Panel defaultSize="42" minSize="20rem" maxSize="36rem">
          <div ref={listRegion} className="h-full">
            <HistoryGrid
              items={controller.items}
              seenIds={controller.seenIds}
              selectedId={controller.selectedId}
              listRef={controller.listRef}
              scrollState={controller.scrollState}
              isSearchActive={controller.isSearchActive}
              submittedQuery={filter.submittedQuery}
              searchLoading={controller.searchLoading}
              copySuccessId={controller.copySuccessId}
              deletingId={controller.deletingId}
              hasMore={controller.hasMore}
              onLoadMore={controller.handleLoadMore}
              onCopy={controller.handleCopy}
              onFilePathsAction={controller.handleCopyFilePaths}
              onDelete={controller.requestDelete}
              onToggleFavorite={controller.handleToggleFavorite}
              onCardClick={controller.handleCardClick}
              onHoverChange={controller.handleHoverChange}
              onScrollStateRestored={onScrollStateRestored}
            />
          </div>
        </Panel>
        <ResizableHandle />
        <Panel defaultSize="58" minSize="35">
          <m.div
            key={selected?.id ?? 'none'}
            className="h-full"
            initial={{ opacity: 0, y: 16 }}
            animate={{ opacity: 1, y: 0 }}
            transition={HISTORY_PREVIEW_ENTRY_TRANSITION}
          >
            <ClipboardPreview
              item={selected}
              actions={(delivery) => (
                <ClipboardActionBar
                  item={selected}
                  delivery={delivery}
                  copied={selected !== null && controller.copySuccessId === selected.id}
                  onCopy={controller.handleCopy}
                  onToggleFavorite={controller.handleToggleFavorite}
                  onDelete={controller.requestDelete}
                />
              )}
            />
          </m.div>
        </Panel>
      </PanelGroup>
      <DeleteConfirmDialog
        open={controller.deleteDialogOpen}
        onOpenChange={controller.setDeleteDialogOpen}
        onConfirm={controller.confirmDelete}
        onOpenerGone={focusSelection}
        count={1}
      />
    </div>
  );
}

export default HistoryPage;
