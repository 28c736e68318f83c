/** The type filter toggles above the list and the tag toggles in the footer. */
import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { SearchTagOption } from '@/components/history/composite-search-model';
import { cn } from '@/lib/cn';
import { QUICK_FILTER_ORDER, type QuickFilter } from '../constants';

// One fixed height, so a bar of chips is a whole number of rows whatever the font.
const chip = (active: boolean) =>
  cn(
    'zq-focus-ring h-5 shrink-0 rounded-md px-2 text-[0.75rem] leading-5 whitespace-nowrap transition-colors',
    active ? 'bg-primary text-primary-foreground' : 'text-muted-foreground hover:bg-foreground/6',
  );

export function QuickPanelTypeFilterBar({
  active,
  onSelect,
}: {
  active: QuickFilter;
  onSelect: (filter: QuickFilter) => void;
}) {
  const { t } = useTranslation();
  return (
    // Long labels (Russian, Portuguese) take a second row rather than run out of the card.
    <div
      className="flex flex-wrap items-center gap-1 px-1"
      role="toolbar"
      data-testid="quick-panel-type-filters"
    >
      {QUICK_FILTER_ORDER.map((filter) => (
        <button
          key={filter}
          type="button"
          tabIndex={-1}
          aria-pressed={filter === active}
          className={chip(filter === active)}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onSelect(filter)}
        >
          {filter === 'all' ? t('history.filter.all') : t(`history.type.${filter}`)}
        </button>
      ))}
    </div>
  );
}

/** Whether buttons of these widths, with gaps, overflow a bar of that width. */
export function tagsOverflow(barWidth: number, buttonWidths: readonly number[], gap: number): boolean {
  if (buttonWidths.length === 0) return false;
  const total = buttonWidths.reduce((sum, width) => sum + width, 0) + gap * (buttonWidths.length - 1);
  return total > barWidth;
}

export function QuickPanelTagFilterBar({
  tags,
  tagFilter,
  onToggle,
}: {
  tags: readonly SearchTagOption[];
  tagFilter: string | null;
  onToggle: (tag: string) => void;
}) {
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState(false);
  const [overflowing, setOverflowing] = useState(false);
  const bar = useRef<HTMLDivElement>(null);
  const activeTags = new Set((tagFilter ?? '').split(',').filter(Boolean));

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element) return;
    const measure = () => {
      const buttons = [...element.querySelectorAll<HTMLElement>('[data-tag-button]')];
      const gap = parseFloat(getComputedStyle(element).columnGap) || 0;
      setOverflowing(
        tagsOverflow(
          element.clientWidth,
          buttons.map((button) => button.offsetWidth),
          gap,
        ),
      );
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    for (const button of element.querySelectorAll('[data-tag-button]')) observer.observe(button);
    return () => observer.disconnect();
  }, [tags]);

  if (tags.length === 0) return null;
  return (
    <div className="flex items-start gap-1 border-t px-2 py-1.5">
      <div
        ref={bar}
        // Collapsed, the bar is one row high and the chips that do not fit wrap out of sight, so
        // no chip is ever shown cut in half.
        className={cn(
          'flex min-w-0 flex-1 flex-wrap gap-1',
          expanded ? 'max-h-16 overflow-y-auto' : 'h-5 overflow-hidden',
        )}
        data-testid="quick-panel-tag-filters"
      >
        {tags.map((tag) => (
          <button
            key={tag.id}
            type="button"
            tabIndex={-1}
            data-tag-button=""
            aria-pressed={activeTags.has(tag.id)}
            className={chip(activeTags.has(tag.id))}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onToggle(tag.id)}
          >
            {t(`history.type.${tag.id}`, { defaultValue: tag.id })}
          </button>
        ))}
      </div>
      {(overflowing || expanded) && (
        <button
          type="button"
          tabIndex={-1}
          className="text-muted-foreground hover:text-foreground h-5 shrink-0 px-1 text-[0.75rem] leading-5 whitespace-nowrap"
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => setExpanded((value) => !value)}
        >
          {expanded ? t('quickPanel.tags.collapse') : t('quickPanel.tags.expand')}
        </button>
      )}
    </div>
  );
}
