/** The floating bar under the preview: send, copy, favourite and delete for the selected entry. */
import { useTranslation } from 'react-i18next';
import { Check, Copy, Star, Trash2 } from 'lucide-react';
import type { EntryDeliveryView } from '@/api/clipboard-delivery';
import { Kbd } from '@/components/ui/primitives';
import { cn } from '@/lib/cn';
import { ClipboardSendMenu } from './ClipboardSendMenu';
import type { DisplayClipboardItem } from './types';

export interface ClipboardActionBarProps {
  item: DisplayClipboardItem | null;
  delivery: EntryDeliveryView | null;
  copied: boolean;
  onCopy: (id: string) => void;
  onToggleFavorite: (id: string, current: boolean) => void;
  onDelete: (id: string) => void;
}

export function ClipboardActionBar({
  item,
  delivery,
  copied,
  onCopy,
  onToggleFavorite,
  onDelete,
}: ClipboardActionBarProps) {
  const { t } = useTranslation();
  const disabled = !item;
  const button =
    'hover:bg-foreground/6 inline-flex shrink-0 items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-sm whitespace-nowrap disabled:opacity-50';
  return (
    <div
      // In a narrow pane the buttons go to a second row, never a label inside its button. Every
      // button of the bar (the send menu's too) is set a little tighter, so the longer labels of
      // Portuguese or Russian still fit one row at the window's first width.
      className="bg-card zq-menu-shadow mx-2 flex flex-wrap items-center justify-center gap-1 rounded-xl border p-1 [&>button]:gap-1 [&>button]:px-2 [&>button]:text-[0.8125rem]"
      data-testid="clipboard-action-bar"
    >
      {item && (
        <ClipboardSendMenu
          entryId={item.id}
          disabled={!!item.isUnavailable || (delivery !== null && delivery.source.tag !== 'local')}
        />
      )}
      <button
        type="button"
        className={button}
        disabled={disabled}
        data-action="copy"
        onClick={() => item && onCopy(item.id)}
      >
        {copied ? <Check className="size-4 text-emerald-600" /> : <Copy className="size-4" />}
        {copied ? t('clipboard.actionBar.copied') : t('clipboard.actionBar.copy')}
        {item && <Kbd>C</Kbd>}
      </button>
      <button
        type="button"
        className={cn(button, item?.isFavorited && 'text-amber-700 dark:text-amber-600')}
        disabled={disabled}
        aria-pressed={!!item?.isFavorited}
        data-action="favorite"
        onClick={() => item && onToggleFavorite(item.id, !!item.isFavorited)}
      >
        <Star className={cn('size-4', item?.isFavorited && 'fill-amber-400 text-amber-400')} />
        {item?.isFavorited ? t('clipboard.actionBar.unfavorite') : t('clipboard.actionBar.favorite')}
        {item && <Kbd>F</Kbd>}
      </button>
      <button
        type="button"
        className={button}
        disabled={disabled}
        data-action="delete"
        onClick={() => item && onDelete(item.id)}
      >
        <Trash2 className="size-4" />
        {t('clipboard.actionBar.delete')}
        {item && <Kbd>D</Kbd>}
      </button>
    </div>
  );
}
