/** A tile of the image wall, shaped by the entry's clamped aspect ratio (square until measured). */
import { memo } from 'react';
import { Star } from 'lucide-react';
import type { ContextMenuTargetProps } from '@/components/ui/context-menu/ContextMenu';
import { cn } from '@/lib/cn';
import { shortcutDigit } from '../constants';
import { clampImageCardAspectRatio } from '../imageWallPacker';
import type { DisplayItem } from '../useHistorySearch';
import { useQuickPanelImage } from '../useQuickPanelImage';
import { RelativeTime, type RowHandlers } from './PanelItem';
import { QuickPanelImage } from './QuickPanelImage';

export const ImageGridItem = memo(function ImageGridItem({
  item,
  index,
  selected,
  hovered,
  keyboardMode,
  favorited,
  handlers,
  optionId,
  ...target
}: {
  item: DisplayItem;
  index: number;
  selected: boolean;
  hovered: boolean;
  keyboardMode: boolean;
  favorited: boolean;
  handlers: RowHandlers;
  /** The option's id, which the search box names while this tile is selected. */
  optionId?: string;
} & ContextMenuTargetProps) {
  const { imageUrl, ratio } = useQuickPanelImage(item.id, true);
  const digit = shortcutDigit(index);
  return (
    <div
      {...target}
      id={optionId}
      role="option"
      aria-selected={selected}
      tabIndex={-1}
      data-testid="quick-panel-tile"
      data-entry-id={item.id}
      data-index={index}
      data-ratio={clampImageCardAspectRatio(ratio)}
      style={{ aspectRatio: String(clampImageCardAspectRatio(ratio)) }}
      className={cn(
        'relative w-full cursor-default overflow-hidden rounded-lg border outline-none select-none',
        selected
          ? 'border-primary ring-primary/40 ring-2'
          : hovered && !keyboardMode
            ? 'border-foreground/30'
            : 'border-transparent',
        item.isUnavailable && 'opacity-50',
      )}
      onMouseDown={(event) => event.preventDefault()}
      onClick={(event) => handlers.onActivate(index, event.altKey)}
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
      <QuickPanelImage entryId={item.id} enabled imageUrl={imageUrl} className="bg-muted size-full" />
      <span className="pointer-events-none absolute inset-x-0 top-0 h-7 bg-gradient-to-b from-black/45 to-transparent" />
      <span className="pointer-events-none absolute inset-x-0 bottom-0 h-7 bg-gradient-to-t from-black/45 to-transparent" />
      {favorited && <Star className="absolute top-1.5 left-1.5 size-3 fill-amber-400 text-amber-400" />}
      <RelativeTime ms={item.activeTime} className="absolute top-1 right-1.5 text-[0.625rem] text-white" />
      {digit !== null && (
        <kbd className="absolute right-1.5 bottom-1 font-sans text-[0.625rem] text-white">⌃{digit}</kbd>
      )}
    </div>
  );
});
