/**
 * The launcher. Every show gets a fresh session, so no query, filter, selection or preview of the
 * previous show flashes up: the one mounted while the panel was hidden, or one mounted by the show.
 * Focus stays in the search box; the box's keys drive the list.
 */
import {
  startTransition,
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
} from 'react';
import { useTranslation } from 'react-i18next';
import { favoriteClipboardItem, unfavoriteClipboardItem } from '@/api/clipboard-items';
import { deleteClipboardEntry, restoreClipboardEntry } from '@/api/daemon/clipboard';
import { trySilentUnlock } from '@/api/daemon/encryption';
import { pasteableFilePaths } from '@/components/clipboard/clipboard-utils';
import type { CompositeSearchBarProps } from '@/components/history/useCompositeSearchBar';
import type { LiveSearchResult } from '@/hooks/history/useLiveSearch';
import { isFileItem } from '@/components/history/types';
import { toast } from '@/components/ui/toast-store';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { useHistorySourceOptions } from '@/hooks/history/useHistorySourceOptions';
import { useSearchTags } from '@/hooks/history/useSearchTags';
import { useShortcutScope } from '@/hooks/useShortcutScope';
import { errorText } from '@/lib/error-text';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { cn } from '@/lib/cn';
import { playUiSound } from '@/lib/ui-sound';
import { useAppDispatch } from '@/store';
import { fetchSpaceMembers } from '@/store/slices/devicesSlice';
import { QUICK_FILTER_ORDER, type QuickFilter } from './constants';
import { useEscapeDismisses } from './escape-dismisses';
import { ClipboardPreviewPane } from './components/ClipboardPreviewPane';
import { HistoryPane, resultOptionId, type EntryMenuActions } from './components/HistoryPane';
import type { RowHandlers } from './components/PanelItem';
import { navigationReducer, useQuickPanelNavigation } from './navigation';
import { readPanelScale, subscribePanelScaleChanges } from './panel-scale';
import { ScaleShortcuts, useQuickPanelTextScale } from './scale-shortcuts';
import { asQuickFilter, toggleTag, useQuickPanelSearchFilters } from './search-filters';
import { useHistorySearch, useWarmHistoryList } from './useHistorySearch';
import { usePreviewDriver } from './usePreviewDriver';
import type { LauncherStandby } from './show-protocol';
import { setQuickPanelLayout } from './window-layout';

const log = createLogger('clipboard-history-panel');
/**
 * The rows a show mounts with: more than the tallest list shows at the smallest scale. The rest
 * render right after, in the background, so the window is not kept waiting for rows below the fold.
 */
export const FIRST_RENDER_ROWS = 16;
const ignore = () => undefined;

/** The panel's scale, following its changes. */
function usePanelScale(): number {
  const [scale, setScale] = useState(readPanelScale);
  useEffect(() => subscribePanelScaleChanges(setScale), []);
  return scale;
}

/**
 * Calls `then` each time the page becomes visible, that is each time the window is shown. Work
 * that can wait for the show waits for this, so it does not compete with the show itself.
 */
function whenPageShown(then: () => void): () => void {
  return onVisibility('visible', then);
}

/** Calls `then` each time the page becomes hidden: the panel was dismissed. */
function whenPageHidden(then: () => void): () => void {
  return onVisibility('hidden', then);
}

function onVisibility(state: DocumentVisibilityState, then: () => void): () => void {
  const onChange = () => {
    if (document.visibilityState === state) then();
  };
  document.addEventListener('visibilitychange', onChange);
  return () => document.removeEventListener('visibilitychange', onChange);
}

const hasModifier = (event: KeyboardEvent) => event.ctrlKey || event.metaKey;
const digitOf = (event: KeyboardEvent): number | null => {
  const match = /^(?:Digit|Numpad)(\d)$/.exec(event.code) ?? /^(\d)$/.exec(event.key);
  return match ? Number(match[1]) : null;
};

function inputHasSelection(input: HTMLInputElement | null): boolean {
  return !!input && input.selectionStart !== null && input.selectionStart !== input.selectionEnd;
}

/** The row shortcuts that act on the list; while it is stale they are swallowed. */
export function isResultShortcut(event: KeyboardEvent, input: HTMLInputElement | null): boolean {
  const key = event.key;
  if (key === 'Enter' || key === 'ArrowDown' || key === 'ArrowUp') return true;
  if (key === 'Backspace' && event.altKey) return true;
  if (event.ctrlKey && (key === 'n' || key === 'p' || key === 'N' || key === 'P')) return true;
  if (!hasModifier(event)) return false;
  if (digitOf(event) !== null) return true;
  if (event.code === 'KeyC' || key.toLowerCase() === 'c') return !inputHasSelection(input);
  if (event.code === 'KeyV' || key.toLowerCase() === 'v') return (input?.value ?? '') === '';
  return false;
}

interface SessionSlot {
  /** Remounts the launcher when it changes. */
  key: number;
  /** The show the mounted launcher serves; 0 while it waits for one. */
  requestId: number;
  /** The last show id this panel was given. */
  forShow: number;
}

export function ClipboardHistoryPanel({
  showRequestId,
  onPrepared,
  standby,
}: {
  showRequestId: number;
  onPrepared: (id: number) => void;
  /** Where a launcher mounted ahead of its show waits; without it every show mounts one. */
  standby?: LauncherStandby;
}) {
  const warm = useWarmHistoryList();

  // Every show gets a launcher that no earlier show has touched: the one mounted while the panel
  // was hidden when there is one, else a new mount.
  const [slot, setSlot] = useState<SessionSlot>({ key: 0, requestId: showRequestId, forShow: showRequestId });
  if (slot.forShow !== showRequestId) {
    setSlot({
      key: slot.requestId === 0 ? slot.key : slot.key + 1,
      requestId: showRequestId,
      forShow: showRequestId,
    });
  }
  // Once the panel has been on screen and is hidden again, its launcher is done: a fresh one
  // mounts while nobody looks and waits for the next show. The page hears of the hide late when
  // it is busy, possibly after the next show was handed over, so only the launcher of the show
  // that was on screen is let go.
  const mountedKey = useRef(slot.key);
  mountedKey.current = slot.key;
  const seen = useRef<number | null>(null);
  useEffect(() => {
    if (!standby) return;
    const stopShown = whenPageShown(() => {
      seen.current = mountedKey.current;
    });
    const stopHidden = whenPageHidden(() => {
      const shown = seen.current;
      if (shown === null) return;
      seen.current = null;
      setSlot((current) =>
        current.requestId === 0 || current.key !== shown
          ? current
          : { ...current, key: current.key + 1, requestId: 0 },
      );
    });
    return () => {
      stopShown();
      stopHidden();
    };
  }, [standby]);

  return (
    <ShortcutProvider key={slot.key}>
      <ClipboardHistoryPanelSession
        key={slot.key}
        requestId={slot.requestId}
        onPrepared={onPrepared}
        standby={standby}
        warm={warm}
      />
    </ShortcutProvider>
  );
}

function ClipboardHistoryPanelSession({
  requestId,
  onPrepared,
  standby,
  warm,
}: {
  requestId: number;
  onPrepared: (id: number) => void;
  standby: LauncherStandby | undefined;
  warm: LiveSearchResult;
}) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const scale = usePanelScale();
  useQuickPanelTextScale();
  const [filters, filterDispatch] = useQuickPanelSearchFilters();
  const search = useHistorySearch(filters, warm);
  const [nav, navDispatch] = useQuickPanelNavigation();
  const navRef = useRef(nav);
  navRef.current = nav;
  const [favorites, setFavorites] = useState<ReadonlyMap<string, boolean>>(() => new Map());
  const [transitions, setTransitions] = useState(false);
  // A launcher mounted ahead of its show has time for every row; one mounted by the show has not.
  const [rowLimit, setRowLimit] = useState<number | undefined>(() =>
    requestId === 0 ? undefined : FIRST_RENDER_ROWS,
  );
  const serving = requestId !== 0;
  const claimed = useRef(0);
  const [unlocking, setUnlocking] = useState(false);
  const [unlockError, setUnlockError] = useState<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const listId = `quick-panel-list-${useId()}`;
  const listColumnRef = useRef<HTMLDivElement>(null);
  const tags = useSearchTags();
  const sourceOptions = useHistorySourceOptions();
  useShortcutScope('quickPanel');

  const items = search.items;
  const count = items.length;
  const selectedIndex = count === 0 ? 0 : Math.min(nav.selectedIndex, count - 1);
  const hoveredIndex = nav.hoveredIndex !== null && nav.hoveredIndex < count ? nav.hoveredIndex : null;
  const active = hoveredIndex ?? selectedIndex;

  // The rows below the first ones follow once the window is on screen (at once if it is).
  useEffect(() => {
    const showAll = () => startTransition(() => setRowLimit(undefined));
    if (document.visibilityState === 'visible') {
      showAll();
      return;
    }
    return whenPageShown(showAll);
  }, []);

  useEffect(() => {
    if (!serving) return;
    dispatch(fetchSpaceMembers())
      .unwrap()
      .catch((error: unknown) => log.warn({ error: errorText(error) }, 'failed to prime paired-device list'));
  }, [dispatch, serving]);

  // Waiting for a show: the show's own task hands over its id, and the launcher is prepared.
  useLayoutEffect(() => {
    if (requestId !== 0 || !standby) return;
    return standby.wait((id) => {
      claimed.current = id;
      onPrepared(id);
      inputRef.current?.focus();
    });
  }, [requestId, standby, onPrepared]);

  // Mounted for this show, or handed it: report it prepared at once. A hidden page runs no
  // frames and its timers are throttled, so nothing on the way to the window being shown may
  // wait for either.
  useLayoutEffect(() => {
    if (requestId === 0) return;
    if (claimed.current !== requestId) onPrepared(requestId);
    inputRef.current?.focus();
    // Transitions only once the first layout stands, so the mount itself does not animate.
    const timer = setTimeout(() => setTransitions(true), 0);
    return () => clearTimeout(timer);
  }, [requestId, onPrepared]);

  useEffect(() => navDispatch({ type: 'count', count }), [count, navDispatch]);
  useEffect(() => {}, [count]);

  const ids = useMemo(() => items.map((item) => item.id), [items]);
  const preview = usePreviewDriver({
    ids,
    selectedIndex,
    hoveredIndex,
    isLocked: search.isLocked,
    scale,
    measureListWidth: () => listColumnRef.current?.getBoundingClientRect().width ?? 0,
    enabled: serving,
  });
  const expanded = preview.state.mode === 'expanded';
  useEffect(() => {
    if (serving) setQuickPanelLayout(scale, expanded).catch(ignore);
  }, [scale, expanded, serving]);

  // The selected row stays in sight.
  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>(`[data-index="${selectedIndex}"]`)
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [selectedIndex, count]);

  // Escape anywhere dismisses, unless a context menu is open: then it only closes the menu.
  useEscapeDismisses(
    true,
    useCallback(() => {
      if (document.querySelector('[data-zq-menu-surface]')) return false;
      navDispatch({ type: 'hover', index: null });
      commands.dismissQuickPanel().catch(ignore);
    }, [navDispatch]),
  );

  const { touch, cancelPending } = preview;

  const selectRow = useCallback(
    async (index: number, plain: boolean) => {
      const item = items[index];
      if (!item) return;
      try {
        await restoreClipboardEntry(item.id, plain ? { plainOnly: true } : {});
        await commands.pasteToPreviousApp();
        playUiSound('success');
      } catch (error) {
        log.error({ error: errorText(error) }, 'Failed to restore clipboard entry');
      }
    },
    [items],
  );

  const copyEntry = useCallback(
    async (id: string) => {
      try {
        await restoreClipboardEntry(id);
        playUiSound('success');
      } catch (error) {
        log.error({ error: errorText(error) }, 'Failed to copy clipboard entry');
        toast.error(t('clipboard.errors.copyFailed'));
        return;
      }
      commands
        .dismissQuickPanel()
        .catch((error: unknown) =>
          log.warn({ error: errorText(error) }, 'failed to dismiss quick panel after copy'),
        );
    },
    [t],
  );

  const pasteFilePaths = useCallback(
    async (id: string) => {
      const item = items.find((candidate) => candidate.id === id);
      const paths = item && isFileItem(item.source.content) ? pasteableFilePaths(item.source.content) : [];
      if (paths.length === 0) {
        toast.error(t('clipboard.errors.copyFailed'));
        return;
      }
      try {
        await commands.typeFilePathsToPreviousApp({ filePaths: paths });
        playUiSound('success');
      } catch (error) {
        log.error({ error: errorText(error) }, 'Failed to paste file paths');
        toast.error(t('clipboard.errors.copyFailed'));
      }
    },
    [items, t],
  );

  const toggleFavorite = useCallback(
    async (id: string, current: boolean) => {
      const next = !current;
      setFavorites((map) => new Map(map).set(id, next));
      try {
        await (next ? favoriteClipboardItem(id) : unfavoriteClipboardItem(id));
      } catch (error) {
        setFavorites((map) => new Map(map).set(id, current));
        log.error({ error: errorText(error) }, 'Failed to toggle favorite');
        toast.error(t('clipboard.errors.favoriteFailed'));
      }
    },
    [t],
  );

  const { removeItem } = search;
  const deleteEntry = useCallback(
    async (id: string) => {
      const index = items.findIndex((item) => item.id === id);
      if (index < 0) return;
      try {
        await deleteClipboardEntry(id);
      } catch (error) {
        log.error({ error: errorText(error) }, 'Failed to delete clipboard entry');
        return;
      }
      navDispatch({ type: 'preserveNext', index: Math.max(0, Math.min(index, items.length - 2)) });
      cancelPending();
      removeItem(id);
    },
    [items, navDispatch, cancelPending, removeItem],
  );

  const silentUnlock = useCallback(async () => {
    setUnlocking(true);
    setUnlockError(null);
    try {
      await trySilentUnlock();
    } catch (error) {
      setUnlockError(errorText(error));
    } finally {
      setUnlocking(false);
    }
  }, []);

  const selectFilter = useCallback(
    (filter: QuickFilter) => {
      filterDispatch({ type: 'filter', value: filter });
      navDispatch({ type: 'select', index: 0, keyboard: true });
      touch('selection');
      inputRef.current?.focus();
    },
    [filterDispatch, navDispatch, touch],
  );

  const setTagFilter = useCallback(
    (value: string | null) => {
      filterDispatch({ type: 'tag', value });
      navDispatch({ type: 'select', index: 0, keyboard: true });
      touch('selection');
      inputRef.current?.focus();
    },
    [filterDispatch, navDispatch, touch],
  );

  const moveSelection = (delta: 1 | -1) => {
    navDispatch({ type: 'move', delta });
    touch('selection');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (search.isLocked) {
      if (event.key === 'Enter' && !unlocking) {
        event.preventDefault();
        void silentUnlock();
      }
      return;
    }
    if (event.key === 'Tab') {
      event.preventDefault();
      filterDispatch({ type: 'cycle', order: QUICK_FILTER_ORDER, direction: event.shiftKey ? -1 : 1 });
      navDispatch({ type: 'select', index: 0, keyboard: true });
      touch('selection');
      return;
    }
    if (search.loading || search.isSearching) {
      if (isResultShortcut(event, inputRef.current)) event.preventDefault();
      return;
    }
    if (event.key === 'Backspace' && event.altKey) {
      event.preventDefault();
      const item = items[active];
      if (item) void deleteEntry(item.id);
      return;
    }
    const digit = hasModifier(event) ? digitOf(event) : null;
    if (digit !== null) {
      event.preventDefault();
      const index = digit === 0 ? 9 : digit - 1;
      if (index < count) {
        navDispatch({ type: 'select', index, keyboard: true });
        touch('selection');
        void selectRow(index, event.altKey);
      }
      return;
    }
    if (hasModifier(event) && (event.code === 'KeyC' || event.key.toLowerCase() === 'c')) {
      if (inputHasSelection(inputRef.current)) return;
      event.preventDefault();
      const item = items[active];
      if (item) void copyEntry(item.id);
      return;
    }
    if (hasModifier(event) && (event.code === 'KeyV' || event.key.toLowerCase() === 'v')) {
      if ((inputRef.current?.value ?? '') !== '') return;
      event.preventDefault();
      void selectRow(active, event.altKey);
      return;
    }
    const next = event.ctrlKey && !event.altKey && !event.metaKey && (event.key === 'n' || event.key === 'N');
    const previous =
      event.ctrlKey && !event.altKey && !event.metaKey && (event.key === 'p' || event.key === 'P');
    if (event.key === 'ArrowDown' || next) {
      event.preventDefault();
      moveSelection(1);
      return;
    }
    if (event.key === 'ArrowUp' || previous) {
      event.preventDefault();
      moveSelection(-1);
      return;
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      void selectRow(active, event.altKey);
    }
  };

  const rowHandlers: RowHandlers = useMemo(
    () => ({
      onActivate: (index, plain) => void selectRow(index, plain),
      onHover: (index, x, y) => {
        const action = { type: 'pointer', x, y, index } as const;
        const before = navRef.current;
        const after = navigationReducer(before, action);
        navDispatch(action);
        // Only a row the pointer really came to leads the preview; a resting pointer leads nothing.
        if (after.hoveredIndex !== null && after.hoveredIndex !== before.hoveredIndex) touch('hover');
      },
      onRightClick: (index) => {
        navDispatch({ type: 'select', index });
        touch('selection');
      },
    }),
    [selectRow, navDispatch, touch],
  );

  const menu: EntryMenuActions = useMemo(
    () => ({
      onCopy: (id) => void copyEntry(id),
      onPasteFilePaths: (id) => void pasteFilePaths(id),
      onToggleFavorite: (id, current) => void toggleFavorite(id, current),
      onDelete: (id) => void deleteEntry(id),
    }),
    [copyEntry, pasteFilePaths, toggleFavorite, deleteEntry],
  );

  const searchBar: CompositeSearchBarProps = {
    activeFilter: filters.activeFilter,
    tagFilter: filters.tagFilter,
    sourceFilter: filters.sourceFilter,
    timeRange: filters.timeRange,
    extensionFilter: filters.extensionFilter,
    onContentFilterChange: (value) => selectFilter(asQuickFilter(value)),
    onTagFilterChange: setTagFilter,
    onSourceFilterChange: (value) => {
      filterDispatch({ type: 'source', value });
      touch('selection');
    },
    onTimeRangeChange: (value) => {
      filterDispatch({ type: 'time', value });
      touch('selection');
    },
    onExtensionFilterChange: (value) => {
      filterDispatch({ type: 'extension', value });
      touch('selection');
    },
    onQueryChange: (text) => {
      filterDispatch({ type: 'query', value: text });
      touch('selection');
    },
    onQuerySubmit: (text) => filterDispatch({ type: 'query', value: text }),
    sourceOptions,
    tagOptions: tags,
    totalCount: search.total ?? count,
    inputRef,
    onUnhandledKeyDown: onKeyDown,
    suggestionActivation: 'intentional',
    clearShortcutEnabled: false,
    resultList: {
      id: listId,
      // Only rows that stand for the current results: none while locked, loading or searching.
      activeOptionId:
        count > 0 && !search.isLocked && !search.loading && !search.isSearching
          ? resultOptionId(listId, selectedIndex)
          : undefined,
    },
  };

  const { state } = preview;
  const shownItem = items.find((item) => item.id === state.entryId)?.source ?? null;
  const reversed = state.side === 'left';
  const gapSide = reversed ? 'marginRight' : 'marginLeft';
  const listStyle =
    state.mode === 'reserving' && state.historyLockedWidth !== null
      ? { flex: `0 0 ${state.historyLockedWidth}px` }
      : { flex: '1 1 0' };
  const previewStyle =
    state.mode === 'closed'
      ? { flex: '0 0 0px', opacity: 0, transform: `translateX(${reversed ? '-0.5rem' : '0.5rem'})` }
      : {
          flex: '1 1 0',
          [gapSide]: '0.5rem',
          ...(state.mode === 'reserving' ? { visibility: 'hidden' as const } : {}),
        };

  return (
    <div
      className={cn('flex h-full min-h-0', reversed ? 'flex-row-reverse' : 'flex-row')}
      data-testid="quick-panel-launcher"
      data-preview-mode={state.mode}
      data-preview-side={state.side}
    >
      <ScaleShortcuts expanded={expanded} />
      <div ref={listColumnRef} className="quick-panel-card min-w-0 overflow-hidden" style={listStyle}>
        <HistoryPane
          locked={search.isLocked}
          loading={search.loading}
          searching={search.isSearching}
          unlocking={unlocking}
          unlockError={unlockError}
          onUnlock={() => void silentUnlock()}
          searchBar={searchBar}
          activeFilter={filters.activeFilter}
          onFilterSelect={selectFilter}
          tags={tags}
          tagFilter={filters.tagFilter}
          onTagToggle={(tag) => setTagFilter(toggleTag(filters.tagFilter, tag))}
          items={items}
          favorites={favorites}
          selectedIndex={selectedIndex}
          hoveredIndex={hoveredIndex}
          keyboardMode={nav.isKeyboardNav}
          rowHandlers={rowHandlers}
          menu={menu}
          listId={listId}
          listRef={listRef}
          onListPointerMove={(event) =>
            navDispatch({ type: 'pointer', x: event.screenX, y: event.screenY, index: null })
          }
          onListPointerLeave={() => navDispatch({ type: 'hover', index: null })}
          rowLimit={rowLimit}
        />
      </div>
      <div
        className={cn(
          'quick-panel-card quick-panel-preview min-w-0 overflow-hidden',
          state.mode === 'reserving' && 'pointer-events-none',
          transitions && 'transition-[opacity,transform] duration-200 ease-out',
        )}
        style={previewStyle}
        aria-hidden={state.mode !== 'expanded'}
        data-testid="quick-panel-preview-column"
      >
        {state.mode === 'expanded' && (
          <div key={state.entryId ?? 'none'} className={cn('h-full', transitions && 'quick-panel-fade-in')}>
            <ClipboardPreviewPane item={shownItem} />
          </div>
        )}
      </div>
    </div>
  );
}
