/** The virtual list of history rows. */
import {
  forwardRef,
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentPropsWithoutRef,
  type RefObject,
} from 'react';
import { useTranslation } from 'react-i18next';
import { m } from 'motion/react';
import { Virtuoso, type StateSnapshot, type VirtuosoHandle } from 'react-virtuoso';
import { LoaderCircle } from 'lucide-react';
import { HistoryCard } from '@/components/history/HistoryCard';
import { HistoryCardContextMenu } from '@/components/history/HistoryCardContextMenu';
import type { DisplayClipboardItem } from '@/components/history/types';
import { cn } from '@/lib/cn';

export const HISTORY_ENTRY_ANIMATION = {
  initial: { opacity: 0, y: 16 },
  animate: { opacity: 1, y: 0 },
  transition: { type: 'spring' as const, stiffness: 400, damping: 30 },
};
export const HISTORY_PREVIEW_ENTRY_TRANSITION = {
  type: 'spring' as const,
  stiffness: 400,
  damping: 30,
  delay: 0.08,
};

export interface RowActions {
  onCopy: (id: string) => void;
  onFilePathsAction: (id: string) => void;
  onDelete: (id: string) => void;
  onToggleFavorite: (id: string, current: boolean) => void;
  onCardClick: (id: string) => void;
  onHoverChange: (id: string, hovered: boolean) => void;
}

export const HistoryGridRow = memo(function HistoryGridRow({
  item,
  seen,
  markSeen,
  selected,
  copied,
  deleting,
  last,
  actions,
}: {
  item: DisplayClipboardItem;
  seen: boolean;
  markSeen: (id: string) => void;
  selected: boolean;
  copied: boolean;
  deleting: boolean;
  last: boolean;
  actions: RowActions;
}) {
  // Decided once per mounted row: a later render (the id is seen by then) must not take the
  // animation away halfway and leave the row faded.
  const [entering] = useState(!seen);
  useEffect(() => markSeen(item.id), [item.id, markSeen]);
  return (
    <m.div
      {...(entering ? HISTORY_ENTRY_ANIMATION : {})}
      className={cn(!last && 'border-b', selected && 'zq-tinted bg-primary/8')}
      data-selected={selected || undefined}
      data-entering={entering || undefined}
    >
      <HistoryCardContextMenu
        item={item}
        onCopy={actions.onCopy}
        onFilePathsAction={actions.onFilePathsAction}
        onToggleFavorite={actions.onToggleFavorite}
        onDelete={actions.onDelete}
      >
        <HistoryCard
          item={item}
          isSelected={selected}
          isCopied={copied}
          isDeleting={deleting}
          onCopy={actions.onCopy}
          onToggleFavorite={actions.onToggleFavorite}
          onDelete={actions.onDelete}
          onClick={actions.onCardClick}
          onHoverChange={actions.onHoverChange}
        />
      </HistoryCardContextMenu>
    </m.div>
  );
});

export const HistoryScroller = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<'div'>>(
  function HistoryScroller(props, ref) {
    return (
      <div
        {...props}
        ref={ref}
        className={cn('zq-scroll-area zq-focus-inset', props.className)}
        data-history-list-focus
        data-testid="history-scroller"
      />
    );
  },
);
export const HistoryList = forwardRef<HTMLDivElement, ComponentPropsWithoutRef<'div'>>(
  function HistoryList(props, ref) {
    return <div {...props} ref={ref} className="w-full" />;
  },
);

export interface HistoryGridProps extends RowActions {
  items: DisplayClipboardItem[];
  seenIds: Set<string>;
  selectedId: string | null;
  listRef: RefObject<VirtuosoHandle | null>;
  scrollState: StateSnapshot | null;
  isSearchActive: boolean;
  submittedQuery: string;
  searchLoading: boolean;
  copySuccessId: string | null;
  deletingId: string | null;
  hasMore: boolean;
  onLoadMore: () => void;
  onScrollStateRestored: () => void;
}

export function HistoryGrid(props: HistoryGridProps) {
  const { t } = useTranslation();
  const { items, seenIds, scrollState, onScrollStateRestored } = props;
  const markSeen = useMarkSeen(seenIds);
  // The list reads its start state once, when it mounts; the controller's copy is dropped as
  // soon as rows show, while the list keeps the one it started from.
  const restore = useRef(scrollState);
  const place = useRestoredPlace(scrollState?.scrollTop ?? null);
  const { onCopy, onFilePathsAction, onDelete, onToggleFavorite, onCardClick, onHoverChange } = props;
  const actions = useMemo<RowActions>(
    () => ({ onCopy, onFilePathsAction, onDelete, onToggleFavorite, onCardClick, onHoverChange }),
    [onCopy, onFilePathsAction, onDelete, onToggleFavorite, onCardClick, onHoverChange],
  );
  // A list that empties starts afresh when rows come back. One that has had no rows yet (its
  // query is still on the way, as when a keyword waits for the encryption session) keeps the
  // scroll state for the rows it is waiting for.
  const hadRows = useRef(false);
  if (items.length > 0) hadRows.current = true;
  else if (hadRows.current) {
    restore.current = null;
    place.forget();
  }
  if (items.length === 0 && props.searchLoading)
    return (
      <div className="text-muted-foreground flex h-full items-center justify-center gap-2">
        <LoaderCircle className="size-4 animate-spin" />
        {t('clipboard.search.searching')}
      </div>
    );
  if (items.length === 0)
    return (
      <div
        className="zq-focus-inset flex h-full flex-col items-center justify-center gap-1 p-6 text-center"
        data-testid="history-empty"
        data-history-list-focus
        tabIndex={-1}
      >
        {props.isSearchActive ? (
          <>
            <div className="font-medium">
              {props.submittedQuery.trim() !== ''
                ? t('clipboard.search.noResults', { query: props.submittedQuery })
                : t('clipboard.search.noResultsFiltered')}
            </div>
            <div className="text-muted-foreground text-sm">{t('clipboard.search.noResultsSub')}</div>
          </>
        ) : (
          <>
            <div className="font-medium">{t('clipboard.content.noClipboardItems')}</div>
            <div className="text-muted-foreground text-sm">{t('clipboard.content.emptyDescription')}</div>
          </>
        )}
      </div>
    );
  return (
    <Virtuoso
      ref={props.listRef}
      className="h-full"
      data={items}
      computeItemKey={(_index, item) => item.id}
      increaseViewportBy={{ top: 240, bottom: 480 }}
      restoreStateFrom={restore.current ?? undefined}
      scrollerRef={place.setScroller}
      totalListHeightChanged={place.apply}
      itemsRendered={(rendered) => {
        if (rendered.length > 0) place.apply();
        if (scrollState && rendered.length > 0) onScrollStateRestored();
      }}
      components={{ Scroller: HistoryScroller, List: HistoryList }}
      endReached={() => {
        if (props.hasMore && !props.searchLoading) props.onLoadMore();
      }}
      itemContent={(index, item) => (
        <HistoryGridRow
          item={item}
          seen={seenIds.has(item.id)}
          markSeen={markSeen}
          selected={item.id === props.selectedId}
          copied={item.id === props.copySuccessId}
          deleting={item.id === props.deletingId}
          last={index === items.length - 1}
          actions={actions}
        />
      )}
    />
  );
}

const USER_MOVES = ['wheel', 'pointerdown', 'keydown', 'touchstart'] as const;

/**
 * Brings the list back to the place it was left at and holds it there until the user moves.
 * The virtual list's own restore fires a few frames after it mounts, whatever the list holds by
 * then: on a busy machine the rows can still be arriving or being measured, the position it sets
 * does not fit yet, and the place is lost. Here the place is set again each time the list has
 * grown tall enough to hold it, or something else moved it away, until the user scrolls, presses
 * or types.
 */
function useRestoredPlace(initialTop: number | null) {
  const pending = useRef(initialTop !== null && initialTop > 0 ? initialTop : null);
  const scroller = useRef<HTMLElement | null>(null);
  const apply = useCallback(() => {
    const top = pending.current;
    const element = scroller.current;
    if (top === null || !element?.isConnected) return;
    if (Math.abs(element.scrollTop - top) < 1) return;
    if (element.scrollHeight - element.clientHeight >= top) element.scrollTop = top;
  }, []);
  const forget = useCallback(() => {
    pending.current = null;
  }, []);
  const setScroller = useCallback(
    (element: HTMLElement | Window | null) => {
      scroller.current?.removeEventListener('scroll', apply);
      scroller.current = element instanceof HTMLElement ? element : null;
      scroller.current?.addEventListener('scroll', apply, { passive: true });
      apply();
    },
    [apply],
  );
  useEffect(() => {
    if (pending.current === null) return;
    for (const type of USER_MOVES) document.addEventListener(type, forget, { capture: true, passive: true });
    return () => {
      for (const type of USER_MOVES) document.removeEventListener(type, forget, { capture: true });
      scroller.current?.removeEventListener('scroll', apply);
    };
  }, [apply, forget]);
  return { apply, forget, setScroller };
}

function useMarkSeen(seenIds: Set<string>) {
  // A set, not state: a row being seen never re-renders anything.
  return useStableCallback((id: string) => {
    seenIds.add(id);
  });
}

function useStableCallback<A extends unknown[]>(fn: (...args: A) => void) {
  const ref = useRef(fn);
  ref.current = fn;
  return useCallback((...args: A) => ref.current(...args), []);
}
