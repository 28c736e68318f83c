/** One launcher row: type icon or thumbnail, the one-line preview, star, time and its digit hint. */
import { memo, useMemo, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { File, FileText, HelpCircle, Star, Type } from 'lucide-react';
import { InlineTextSummary } from '@/components/history/InlineTextSummary';
import type { ContextMenuTargetProps } from '@/components/ui/context-menu/ContextMenu';
import { useInView } from '@/hooks/useInView';
import { useRelativeTime } from '@/hooks/useNow';
import { cn } from '@/lib/cn';
import { mergeRefs } from '@/lib/refs';
import { shortcutDigit } from '../constants';
import type { DisplayItem } from '../useHistorySearch';
import { QuickPanelImage } from './QuickPanelImage';

export interface RowHandlers {
  onActivate: (index: number, plain: boolean) => void;
  /** A pointer event over row `index`, at screen position `x`, `y`. */
  onHover: (index: number, x: number, y: number) => void;
  onRightClick: (index: number) => void;
}

const TYPE_ICONS = { text: Type, richtext: FileText, file: File, unknown: HelpCircle } as const;

function TypeIcon({ item, enabled }: { item: DisplayItem; enabled: boolean }) {
  if (item.type === 'image')
    return (
      <QuickPanelImage
        entryId={item.id}
        enabled={enabled}
        className="bg-muted size-7 shrink-0 overflow-hidden rounded-md"
      />
    );
  const Icon = TYPE_ICONS[item.type];
  return (
    <span className="bg-muted text-muted-foreground flex size-7 shrink-0 items-center justify-center rounded-md">
      <Icon className="size-3.5" />
    </span>
  );
}

export function RelativeTime({ ms, className }: { ms: number; className?: string }) {
  return <span className={className}>{useRelativeTime(ms)}</span>;
}

export const PanelItem = memo(function PanelItem({
  item,
  index,
  selected,
  hovered,
  keyboardMode,
  favorited,
  handlers,
  optionId,
  ref: targetRef,
  ...target
}: {
  item: DisplayItem;
  index: number;
  selected: boolean;
  hovered: boolean;
  keyboardMode: boolean;
  favorited: boolean;
  handlers: RowHandlers;
  /** The option's id, which the search box names while this row is selected. */
  optionId?: string;
} & ContextMenuTargetProps) {
  const { t } = useTranslation();
  const [inViewRef, inView] = useInView<HTMLDivElement>('0px');
  const ref = useMemo(() => mergeRefs<HTMLDivElement>(inViewRef, targetRef), [inViewRef, targetRef]);
  const digit = shortcutDigit(index);
  const text = item.preview.trim();
  const isText = item.type === 'text' || item.type === 'richtext';
  return (
    <div
      {...target}
      ref={ref}
      id={optionId}
      role="option"
      aria-selected={selected}
      tabIndex={-1}
      data-testid="quick-panel-row"
      data-entry-id={item.id}
      data-index={index}
      className={cn(
        'flex h-10 cursor-default items-center gap-2.5 rounded-lg px-2 outline-none select-none',
        selected ? 'zq-selected-row' : hovered && !keyboardMode && 'bg-foreground/6',
      )}
      onMouseDown={(event) => event.preventDefault()}
      onClick={(event: MouseEvent) => handlers.onActivate(index, event.altKey)}
      onMouseMove={(event) => handlers.onHover(index, event.screenX, event.screenY)}
      onContextMenu={(event) => {
        handlers.onRightClick(index);
        target.onContextMenu?.(event);
      }}
      onKeyDown={(event) => {
        target.onKeyDown?.(event);
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          handlers.onActivate(index, event.altKey);
        }
      }}
    >
      <TypeIcon item={item} enabled={inView} />
      <span
        className={cn(
          'min-w-0 flex-1 truncate text-[0.8125rem]',
          // Dimmed by the quieter text colour alone: an opacity on top fell below 4.5:1.
          item.isUnavailable && 'text-muted-foreground line-through',
        )}
      >
        {text === '' ? (
          <span className="text-muted-foreground italic">{t('quickPanel.list.empty')}</span>
        ) : isText ? (
          <InlineTextSummary text={text} maxLines={1} />
        ) : (
          text
        )}
      </span>
      {favorited && <Star className="size-3 shrink-0 fill-amber-400 text-amber-400" aria-label="★" />}
      <RelativeTime ms={item.activeTime} className="text-muted-foreground shrink-0 text-[0.6875rem]" />
      {digit !== null && (
        <kbd className="text-muted-foreground w-6 shrink-0 text-right font-sans text-[0.6875rem]">
          ⌃{digit}
        </kbd>
      )}
    </div>
  );
});
