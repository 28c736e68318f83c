/** The launcher's card: search, type filters, the list or image wall, and the tag footer. */
import { memo, useMemo, type MouseEvent as ReactMouseEvent, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import { Loader2, Lock, SearchX } from 'lucide-react';
import { HistoryCardContextMenu } from '@/components/history/HistoryCardContextMenu';
import { CompositeSearchBar } from '@/components/history/SearchControls';
import type { CompositeSearchBarProps } from '@/components/history/useCompositeSearchBar';
import type { SearchTagOption } from '@/components/history/composite-search-model';
import { IMAGE_WALL_COLUMN_COUNT, type QuickFilter } from '../constants';
import { useImageAspectRatioCache, useQuickPanelImageAspectRatioEpoch } from '../image-aspect-cache';
import { packImageWallColumns } from '../imageWallPacker';
import type { DisplayItem } from '../useHistorySearch';
import { QuickPanelTagFilterBar, QuickPanelTypeFilterBar } from './FilterBars';
import { ImageGridItem } from './ImageGridItem';
import { PanelItem, type RowHandlers } from './PanelItem';

export interface EntryMenuActions {
  onCopy: (id: string) => void;
  onPasteFilePaths: (id: string) => void;
  onToggleFavorite: (id: string, current: boolean) => void;
  onDelete: (id: string) => void;
}

export interface HistoryPaneProps {
  locked: boolean;
  loading: boolean;
  searching: boolean;
  unlocking: boolean;
  unlockError: string | null;
  onUnlock: () => void;
  searchBar: CompositeSearchBarProps;
  activeFilter: QuickFilter;
  onFilterSelect: (filter: QuickFilter) => void;
  tags: readonly SearchTagOption[];
  tagFilter: string | null;
  onTagToggle: (tag: string) => void;
  items: readonly DisplayItem[];
  favorites: ReadonlyMap<string, boolean>;
  selectedIndex: number;
  hoveredIndex: number | null;
  keyboardMode: boolean;
  rowHandlers: RowHandlers;
  menu: EntryMenuActions;
  /** The list box's id; its options' ids are made from it (`resultOptionId`). */
  listId: string;
  listRef: RefObject<HTMLDivElement | null>;
  onListPointerMove: (event: ReactMouseEvent) => void;
  onListPointerLeave: () => void;
  /** Renders only the first rows of the list (all when absent); the rest follow once shown. */
  rowLimit?: number;
}

interface ListRowProps {
  item: DisplayItem;
  index: number;
  tile: boolean;
  selected: boolean;
  hovered: boolean;
  keyboardMode: boolean;
  favorited: boolean;
  handlers: RowHandlers;
  menu: EntryMenuActions;
  optionId: string;
}

/** The id of the option that shows the row at `index` of the list box `listId`. */
export function resultOptionId(listId: string, index: number): string {
  return `${listId}-option-${index}`;
}

/** A row with its menu; it renders again only when something of its own changed. */
const ListRow = memo(function ListRow({ tile, menu, ...shared }: ListRowProps) {
  const source = useMemo(
    () => ({ ...shared.item.source, isFavorited: shared.favorited }),
    [shared.item.source, shared.favorited],
  );
  return (
    <HistoryCardContextMenu
      item={source}
      filePathsAction="paste"
      onCopy={menu.onCopy}
      onFilePathsAction={menu.onPasteFilePaths}
      onToggleFavorite={menu.onToggleFavorite}
      onDelete={menu.onDelete}
      // Rows never take the focus and an option allows no menu attributes.
      announceMenu={false}
    >
      {tile ? <ImageGridItem {...shared} /> : <PanelItem {...shared} />}
    </HistoryCardContextMenu>
  );
});

function Centered({ children }: { children: ReactNode }) {
  return (
    <div className="text-muted-foreground flex h-full flex-col items-center justify-center gap-1.5 px-6 text-center text-[0.8125rem]">
      {children}
    </div>
  );
}

export function isFavorited(item: DisplayItem, favorites: ReadonlyMap<string, boolean>): boolean {
  return favorites.get(item.id) ?? !!item.source.isFavorited;
}

export function HistoryPane(props: HistoryPaneProps) {
  const { t } = useTranslation();
  const cache = useImageAspectRatioCache();
  const epoch = useQuickPanelImageAspectRatioEpoch();
  const imageWall = props.activeFilter === 'image';
  const columns = useMemo(
    () =>
      imageWall
        ? packImageWallColumns(props.items, IMAGE_WALL_COLUMN_COUNT, (item) => cache.peek(item.id))
        : [],
    // The epoch stands for every measurement the cache took.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [imageWall, props.items, cache, epoch],
  );

  if (props.locked && !props.loading)
    return (
      <div className="flex h-full flex-col" data-testid="quick-panel-locked">
        <div className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center">
          <Lock className="text-muted-foreground size-7" />
          <div className="text-[0.875rem] font-medium">{t('quickPanel.history.locked.title')}</div>
          <div className="text-muted-foreground text-[0.8125rem]">
            {t('quickPanel.history.locked.description')}
          </div>
          <button
            type="button"
            className="bg-primary text-primary-foreground mt-1 inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-[0.8125rem] disabled:opacity-60"
            disabled={props.unlocking}
            onClick={props.onUnlock}
          >
            {props.unlocking && <Loader2 className="size-3.5 animate-spin" />}
            {props.unlocking
              ? t('quickPanel.history.locked.unlocking')
              : t('quickPanel.history.locked.action')}
          </button>
          {props.unlockError && (
            <div className="text-destructive-text text-[0.75rem]">{props.unlockError}</div>
          )}
        </div>
        <div className="text-muted-foreground border-t px-3 py-1.5 text-[0.6875rem]">
          {t('quickPanel.history.status.close')}
        </div>
      </div>
    );

  const row = (item: DisplayItem, index: number, tile: boolean) => (
    <ListRow
      key={item.id}
      item={item}
      index={index}
      tile={tile}
      selected={index === props.selectedIndex}
      hovered={index === props.hoveredIndex}
      keyboardMode={props.keyboardMode}
      favorited={isFavorited(item, props.favorites)}
      handlers={props.rowHandlers}
      menu={props.menu}
      optionId={resultOptionId(props.listId, index)}
    />
  );

  const noResults = !props.loading && !props.searching && props.items.length === 0;
  const holdsRows = !props.loading && !props.searching && props.items.length > 0;
  let body: ReactNode;
  if (props.loading)
    body = (
      <Centered>
        <Loader2 className="size-4 animate-spin" />
        {t('quickPanel.list.loading')}
      </Centered>
    );
  else if (props.searching)
    body = (
      <Centered>
        <Loader2 className="size-4 animate-spin" />
        {t('quickPanel.list.searching')}
      </Centered>
    );
  else if (props.items.length === 0) body = null;
  else if (imageWall)
    body = (
      <div className="flex gap-1.5 p-1.5" data-testid="quick-panel-image-wall">
        {columns.map((column, columnIndex) => (
          <div key={columnIndex} className="flex min-w-0 flex-1 flex-col gap-1.5" data-column={columnIndex}>
            {column.map(({ item, index }) => row(item, index, true))}
          </div>
        ))}
      </div>
    );
  else
    body = (
      <div className="flex flex-col gap-0.5 p-1.5">
        {props.items.slice(0, props.rowLimit).map((item, i) => row(item, i, false))}
      </div>
    );

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex flex-col gap-1.5 px-2 pt-2 pb-1.5">
        <CompositeSearchBar {...props.searchBar} />
        <QuickPanelTypeFilterBar active={props.activeFilter} onSelect={props.onFilterSelect} />
      </div>
      {/* A list box holds options, so the role and its name stay on the rows' container only while it
          holds rows. "No results" is said beside it, in a region that is always there so that a
          screen reader hears it when a search empties the list. */}
      <div
        role="status"
        aria-live="polite"
        className={noResults ? 'flex min-h-0 flex-1 flex-col' : 'sr-only'}
        data-testid="quick-panel-list-status"
      >
        {noResults && (
          <Centered>
            <SearchX className="size-5" aria-hidden />
            <span className="text-foreground">{t('quickPanel.list.noResults')}</span>
            <span>{t('quickPanel.list.noResultsHint')}</span>
          </Centered>
        )}
      </div>
      <div
        ref={props.listRef}
        id={props.listId}
        role={holdsRows ? 'listbox' : undefined}
        aria-label={holdsRows ? t('quickPanel.list.label') : undefined}
        className={cn('min-h-0 overflow-y-auto', !noResults && 'flex-1')}
        onMouseMove={props.onListPointerMove}
        onMouseLeave={props.onListPointerLeave}
        data-testid="quick-panel-list"
      >
        {body}
      </div>
      <QuickPanelTagFilterBar tags={props.tags} tagFilter={props.tagFilter} onToggle={props.onTagToggle} />
    </div>
  );
}
