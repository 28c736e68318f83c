/** The search controls: suggestion list, chips, the filter strip, the popover and the compact bar. */
import { forwardRef, useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import {
  Check,
  Clock,
  Code,
  File,
  FileCode,
  FileText,
  Folder,
  Hash,
  Image as ImageIcon,
  Laptop,
  Link as LinkIcon,
  Search,
  SlidersHorizontal,
  Smartphone,
  Star,
  X,
} from 'lucide-react';
import { useShortcut } from '@/hooks/useShortcut';
import { cn } from '@/lib/cn';
import {
  buildCandidates,
  DIMENSIONS,
  hasActiveFilters,
  tagLabel,
  type CandidateIcon,
  type ChipData,
  type Dimension,
  type PanelOption,
  type SearchTagOption,
} from './composite-search-model';
import {
  useCompositeSearchBar,
  type CompositeSearchBarProps,
  type CompositeSearchBarState,
} from './useCompositeSearchBar';

const ICONS: Record<CandidateIcon, typeof Search> = {
  text: FileText,
  image: ImageIcon,
  file: File,
  code: Code,
  link: LinkIcon,
  folder: Folder,
  hash: Hash,
  laptop: Laptop,
  phone: Smartphone,
  clock: Clock,
  fileCode: FileCode,
  star: Star,
};

export function OptionIcon({ icon, className }: { icon: CandidateIcon; className?: string }) {
  const Icon = ICONS[icon];
  return <Icon className={cn('size-3.5 shrink-0', className)} />;
}

export function SuggestionPanel({
  id,
  options,
  highlight,
  onHighlight,
  onSelect,
}: {
  id: string;
  options: PanelOption[];
  highlight: number;
  onHighlight: (index: number) => void;
  onSelect: (index: number) => void;
}) {
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    list.current
      ?.querySelector<HTMLElement>(`[data-index="${highlight}"]`)
      ?.scrollIntoView?.({ block: 'nearest' });
  }, [highlight]);
  return (
    <ul
      ref={list}
      id={id}
      role="listbox"
      className="max-h-[18rem] overflow-y-auto py-1"
      data-testid="suggestion-panel"
    >
      {options.map((option, index) => (
        <li key={option.id}>
          {option.header && (
            <div className="text-muted-foreground px-3 pt-2 pb-1 text-[0.6875rem] uppercase">
              {option.header}
            </div>
          )}
          <div
            role="option"
            aria-selected={index === highlight}
            data-index={index}
            className={cn(
              'flex cursor-default items-center gap-2 rounded-md px-3 py-1.5 text-sm',
              index === highlight && 'bg-foreground/8',
            )}
            onMouseDown={(event) => event.preventDefault()}
            onMouseEnter={() => onHighlight(index)}
            onClick={() => onSelect(index)}
          >
            <OptionIcon icon={option.icon} />
            <span className="flex-1 truncate">{option.label}</span>
            {option.hint && <span className="text-muted-foreground font-mono text-xs">{option.hint}</span>}
            {option.isActive && <Check className="text-primary size-3.5" />}
          </div>
        </li>
      ))}
    </ul>
  );
}

export function FilterChip({ chip, onRemove }: { chip: ChipData; onRemove: () => void }) {
  const { t } = useTranslation();
  return (
    <span
      className="bg-primary/10 text-primary inline-flex items-center gap-1 rounded-full py-0.5 pr-1 pl-2 text-xs"
      data-testid="filter-chip"
    >
      <OptionIcon icon={chip.icon} className="size-3" />
      {chip.label}
      <button
        type="button"
        aria-label={t('history.composite.removeFilter', { filter: chip.label })}
        className="hover:bg-primary/15 zq-focus-ring rounded-full p-0.5"
        onMouseDown={(event) => event.preventDefault()}
        onClick={onRemove}
      >
        <X className="size-3" />
      </button>
    </span>
  );
}

/** The bordered box around the search input; it carries the input's focus ring. */
const SEARCH_BOX_CLASS = 'zq-focus-within-ring flex items-center gap-2 rounded-lg border px-2 py-1.5';

export const CompositeSearchInput = forwardRef<
  HTMLInputElement,
  {
    bar: CompositeSearchBarState;
    placeholder?: string;
    activation?: 'focus' | 'intentional';
    resultList?: CompositeSearchBarProps['resultList'];
  }
>(function CompositeSearchInput({ bar, placeholder, activation = 'focus', resultList }, ref) {
  const { t } = useTranslation();
  const namesResults = !!resultList && !bar.expanded;
  return (
    <input
      ref={ref}
      value={bar.buffer}
      placeholder={placeholder}
      // Named on its own: the placeholder, its only other name, goes away while a chip is in the box.
      aria-label={t('history.composite.title')}
      role="combobox"
      aria-expanded={bar.expanded}
      aria-controls={namesResults ? resultList.id : bar.panelId}
      aria-activedescendant={namesResults ? resultList.activeOptionId : undefined}
      // The ring is drawn by the box around the input (SEARCH_BOX_CLASS).
      className="min-w-[6rem] flex-1 bg-transparent text-sm outline-none"
      onChange={(event) => bar.handleInputChange(event.target.value)}
      onKeyDown={bar.handleKeyDown}
      onFocus={bar.openOnFocus}
      onBlur={() => activation === 'focus' && bar.setOpen(false)}
      data-testid="composite-search-input"
    />
  );
});

/** Escape in the page (outside fields) clears the compact bar while it holds anything. */
export function CompositeSearchClearShortcut({ bar }: { bar: CompositeSearchBarState }) {
  useShortcut({
    key: 'escape',
    scope: 'clipboard',
    enabled: bar.hasContent,
    handler: () => bar.clearAll({ focus: false }),
  });
  return null;
}

/** The quick panel's compact bar. */
export function CompositeSearchBar(props: CompositeSearchBarProps) {
  const { t } = useTranslation();
  const bar = useCompositeSearchBar(props);
  return (
    <div className="relative">
      <div className={cn(SEARCH_BOX_CLASS, bar.open && 'flex-wrap')}>
        {props.showFilterPanelButton && (
          <button
            type="button"
            aria-label={t('history.composite.openFilters', { defaultValue: '' }) || undefined}
            onClick={bar.openFilters}
          >
            <SlidersHorizontal className="size-4" />
          </button>
        )}
        <Search className="text-muted-foreground size-4" />
        {bar.visibleChips.map((chip) => (
          <FilterChip key={chip.dimension} chip={chip} onRemove={() => bar.resetDimension(chip.dimension)} />
        ))}
        {bar.hiddenChipCount > 0 && (
          <button
            type="button"
            className="text-xs"
            aria-label={t('history.composite.moreFilters', { count: bar.hiddenChipCount })}
            onClick={() => bar.setOpen(true)}
          >
            +{bar.hiddenChipCount}
          </button>
        )}
        <CompositeSearchInput
          ref={props.inputRef}
          bar={bar}
          activation={props.suggestionActivation}
          resultList={props.resultList}
          placeholder={bar.chips.length === 0 ? t('history.searchPlaceholder') : undefined}
        />
        {props.totalCount > 0 && !bar.open && bar.chips.length === 0 && (
          <span className="text-muted-foreground text-xs">
            {t('history.subtitle', { count: props.totalCount })}
          </span>
        )}
        {bar.hasContent && (
          <button type="button" aria-label={t('history.composite.clearAll')} onClick={() => bar.clearAll()}>
            <X className="size-4" />
          </button>
        )}
      </div>
      {bar.expanded && (
        <div className="bg-card zq-menu-shadow absolute inset-x-0 top-full z-40 mt-1 rounded-lg border">
          <SuggestionPanel
            id={bar.panelId}
            options={bar.options}
            highlight={bar.clampedHighlight}
            onHighlight={bar.setHighlight}
            onSelect={bar.selectOption}
          />
        </div>
      )}
      {props.clearShortcutEnabled !== false && <CompositeSearchClearShortcut bar={bar} />}
    </div>
  );
}

export interface FilterPanelProps {
  props: CompositeSearchBarProps;
}

/** The toolbar's row of quick filters. */
export function HistoryFilterPanel({ props }: FilterPanelProps) {
  const { t } = useTranslation();
  const selection = {
    type: props.activeFilter,
    tag: props.tagFilter,
    source: props.sourceFilter,
    time: props.timeRange,
    extension: props.extensionFilter,
  };
  const active = hasActiveFilters(selection);
  const tags = buildCandidates('tag', '', {
    t: t as never,
    sourceOptions: props.sourceOptions,
    tagOptions: props.tagOptions,
    selection,
  }).filter((candidate) => candidate.value !== 'favorited');
  const round = (selected: boolean) =>
    cn(
      'zq-focus-ring inline-flex size-8 shrink-0 items-center justify-center rounded-full border text-xs',
      selected ? 'bg-primary text-primary-foreground border-transparent' : 'hover:bg-foreground/6',
    );
  return (
    <div
      // Room inside the scrolling strip for the buttons' focus rings, which it would clip.
      className="flex items-center gap-1.5 overflow-x-auto p-1"
      data-testid="history-filter-panel"
      onWheel={(event) => {
        if (event.deltaY !== 0) event.currentTarget.scrollLeft += event.deltaY;
      }}
    >
      {active ? (
        <button
          type="button"
          title={t('history.composite.clearAll')}
          aria-label={t('history.composite.clearAll')}
          className={round(false)}
          onClick={() => {
            props.onContentFilterChange('all');
            props.onTagFilterChange(null);
            props.onSourceFilterChange(null);
            props.onTimeRangeChange('all_time');
            props.onExtensionFilterChange(null);
          }}
        >
          <X className="size-4" />
        </button>
      ) : (
        <button
          type="button"
          title={t('history.filter.all')}
          aria-label={t('history.filter.all')}
          aria-pressed
          className={round(true)}
          onClick={() => props.onContentFilterChange('all')}
        >
          <Hash className="size-4" />
        </button>
      )}
      <button
        type="button"
        title={t('history.filter.favorited')}
        aria-label={t('history.filter.favorited')}
        aria-pressed={props.activeFilter === 'favorited'}
        className={round(props.activeFilter === 'favorited')}
        onClick={() => props.onContentFilterChange('favorited')}
      >
        <Star className="size-4" />
      </button>
      {tags.map((tag) => (
        <button
          key={tag.value}
          type="button"
          title={tag.label}
          aria-label={tag.label}
          aria-pressed={props.tagFilter === tag.value}
          className={round(props.tagFilter === tag.value)}
          onClick={() => props.onTagFilterChange(props.tagFilter === tag.value ? null : tag.value)}
        >
          <OptionIcon icon={tag.icon} className="size-4" />
        </button>
      ))}
    </div>
  );
}

/** The popover's body: chips, categories and values. */
export function HistorySearchPanel({
  bar,
  props,
}: {
  bar: CompositeSearchBarState;
  props: CompositeSearchBarProps;
}) {
  const { t } = useTranslation();
  const [category, setCategory] = useState<Dimension>('type');
  const selection = {
    type: props.activeFilter,
    tag: props.tagFilter,
    source: props.sourceFilter,
    time: props.timeRange,
    extension: props.extensionFilter,
  };
  const context = {
    t: t as never,
    sourceOptions: props.sourceOptions,
    tagOptions: props.tagOptions,
    selection,
  };
  const showOptions = bar.buffer.trim() !== '' && bar.expanded;
  const values = buildCandidates(category, '', context);
  const row = (
    key: string,
    label: ReactNode,
    icon: CandidateIcon | null,
    selected: boolean,
    onClick: () => void,
  ) => (
    <button
      key={key}
      type="button"
      className="hover:bg-foreground/6 flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm"
      onClick={onClick}
    >
      {icon && <OptionIcon icon={icon} />}
      <span className="flex-1 truncate">{label}</span>
      {selected && <Check className="text-primary size-3.5" />}
    </button>
  );
  return (
    <div className="flex flex-col gap-2" data-testid="history-search-panel">
      {(bar.chips.length > 0 || props.activeFilter === 'favorited') && (
        <div className="flex flex-wrap gap-1">
          {props.activeFilter === 'favorited' && (
            <FilterChip
              chip={{ dimension: 'type', label: t('history.filter.favorited'), icon: 'star' }}
              onRemove={() => props.onContentFilterChange('all')}
            />
          )}
          {bar.chips.map((chip) => (
            <FilterChip
              key={chip.dimension}
              chip={chip}
              onRemove={() => bar.resetDimension(chip.dimension)}
            />
          ))}
        </div>
      )}
      <div className="flex min-h-[12rem] gap-2">
        <div className="flex w-28 shrink-0 flex-col gap-0.5 border-r pr-2">
          {DIMENSIONS.map((dimension) => (
            <button
              key={dimension}
              type="button"
              aria-pressed={category === dimension}
              className={cn(
                'rounded-md px-2 py-1.5 text-left text-sm',
                category === dimension ? 'bg-foreground/8 font-medium' : 'hover:bg-foreground/6',
              )}
              onClick={() => {
                setCategory(dimension);
                bar.setOpen(false);
              }}
            >
              {t(`history.composite.dimension.${dimension}`)}
            </button>
          ))}
        </div>
        <div className="min-w-0 flex-1">
          {showOptions ? (
            <SuggestionPanel
              id={bar.panelId}
              options={bar.options}
              highlight={bar.clampedHighlight}
              onHighlight={bar.setHighlight}
              onSelect={bar.selectOption}
            />
          ) : (
            <div className="flex flex-col">
              {category === 'type' &&
                row('all', t('history.filter.all'), 'hash', props.activeFilter === 'all', () =>
                  props.onContentFilterChange('all'),
                )}
              {values.length === 0 && category !== 'type' ? (
                <div className="text-muted-foreground px-2 py-1.5 text-sm">
                  {t('history.composite.noMatches')}
                </div>
              ) : (
                values.map((candidate) =>
                  row(
                    candidate.id,
                    candidate.dimension === 'tag' ? tagLabel(candidate.value, t as never) : candidate.label,
                    candidate.icon,
                    candidate.isActive,
                    () => {
                      switch (candidate.dimension) {
                        case 'type':
                          props.onContentFilterChange(candidate.value as never);
                          break;
                        case 'tag':
                          props.onTagFilterChange(candidate.value);
                          break;
                        case 'source':
                          props.onSourceFilterChange(candidate.value);
                          break;
                        case 'time':
                          props.onTimeRangeChange(candidate.value as never);
                          break;
                        case 'extension':
                          props.onExtensionFilterChange(candidate.value);
                          break;
                      }
                    },
                  ),
                )
              )}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

/** The round search button that opens into the search popover. */
export function HistoryMorphingSearch({
  open,
  onOpenChange,
  props,
  hasActivity,
  resultCount,
  inputRef,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  props: CompositeSearchBarProps;
  hasActivity: boolean;
  resultCount: number;
  inputRef: RefObject<HTMLInputElement | null>;
}) {
  const { t } = useTranslation();
  const bar = useCompositeSearchBar(props);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const returnFocus = useRef<HTMLElement | null>(null);

  useEffect(() => {
    if (!open) return;
    const trigger = button;
    const active = document.activeElement as HTMLElement | null;
    returnFocus.current = active && active !== document.body ? active : null;
    const frame = requestAnimationFrame(() => inputRef.current?.focus());
    const outside = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) onOpenChange(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onOpenChange(false);
    };
    document.addEventListener('pointerdown', outside);
    document.addEventListener('keydown', escape);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener('pointerdown', outside);
      document.removeEventListener('keydown', escape);
      const target = returnFocus.current;
      if (target && document.contains(target)) target.focus();
      else trigger.current?.focus();
    };
  }, [open, onOpenChange, inputRef]);

  if (!open)
    return (
      <button
        ref={button}
        type="button"
        aria-label={t('history.composite.title')}
        className="hover:bg-foreground/6 zq-focus-ring relative inline-flex size-8 items-center justify-center rounded-full border"
        onClick={() => onOpenChange(true)}
        data-testid="history-search-button"
      >
        <Search className="size-4" />
        {hasActivity && <span className="bg-primary absolute top-1 right-1 size-1.5 rounded-full" />}
      </button>
    );
  return (
    <div ref={root} className="relative" data-testid="history-search-popover">
      <div className="bg-card zq-menu-shadow absolute top-0 right-0 z-50 w-[24rem] rounded-xl border p-3">
        <div className={cn(SEARCH_BOX_CLASS, 'mb-2')}>
          <Search className="text-muted-foreground size-4" />
          <CompositeSearchInput ref={inputRef} bar={bar} placeholder={t('history.searchPlaceholder')} />
          <span className="text-muted-foreground text-xs whitespace-nowrap">
            {t('history.composite.results', { count: resultCount })}
          </span>
          <button
            type="button"
            aria-label={t('history.composite.clearAll')}
            onClick={() => {
              bar.clearAll({ focus: false });
              onOpenChange(false);
            }}
          >
            <X className="size-4" />
          </button>
        </div>
        <HistorySearchPanel bar={bar} props={props} />
      </div>
    </div>
  );
}

export type { SearchTagOption };
