/** One entry in the history list: header, content summary, tags and hover buttons. */
import { memo, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  ArrowDownToLine,
  ArrowUpFromLine,
  Copy,
  Image as ImageIcon,
  Link as LinkIcon,
  LoaderCircle,
  Star,
  Trash2,
  TriangleAlert,
} from 'lucide-react';
import type { ContextMenuTargetProps } from '@/components/ui/context-menu/ContextMenu';
import { HistoryCardTransferProgress } from '@/components/clipboard/HistoryCardTransferProgress';
import { cardTransferInputs } from '@/components/clipboard/transfer-inputs';
import { isImageFileName, linkItemFromTextContent } from '@/components/clipboard/clipboard-utils';
import { useResourceImageUrl } from '@/components/clipboard/preview/image-hooks';
import { useRelativeTime } from '@/hooks/useNow';
import { cn } from '@/lib/cn';
import { countCodePoints, formatFileSize } from '@/lib/format';
import { useAppSelector } from '@/store';
import {
  resolveEntryTransferStatus,
  selectEntryTransferStatus,
  selectTransferByEntryId,
} from '@/store/slices/fileTransferSlice';
import { detectCodeLanguage, fileNameFromPreview, linkTitle, TYPE_COLOURS } from './card-model';
import { FileGlyph } from './FileGlyph';
import { InlineTextSummary } from './InlineTextSummary';
import {
  isFileItem,
  isImageItem,
  isTextItem,
  type ClipboardFileItem,
  type DisplayClipboardItem,
} from './types';

function ImageLine({ item }: { item: DisplayClipboardItem }) {
  const { t } = useTranslation();
  const url = useResourceImageUrl(item.id);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const image = isImageItem(item.content) ? item.content : null;
  const w = natural?.w ?? (image && image.width > 0 ? image.width : 0);
  const h = natural?.h ?? (image && image.height > 0 ? image.height : 0);
  return (
    <div className="flex items-center gap-3">
      <div className="bg-muted flex size-12 shrink-0 items-center justify-center overflow-hidden rounded-md">
        {url ? (
          <img
            src={url}
            alt=""
            className="size-full object-cover"
            onLoad={(e) => setNatural({ w: e.currentTarget.naturalWidth, h: e.currentTarget.naturalHeight })}
          />
        ) : (
          <ImageIcon className="text-muted-foreground size-5" />
        )}
      </div>
      <span className="text-sm">
        {t('history.type.image')}
        {w > 0 && h > 0 ? ` (${w}×${h})` : ''}
      </span>
    </div>
  );
}

function ImageFileLine({
  item,
  name,
  size,
}: {
  item: DisplayClipboardItem;
  name: string;
  size: number | undefined;
}) {
  const { t } = useTranslation();
  const url = useResourceImageUrl(item.id);
  return (
    <div className="flex items-center gap-3">
      {url ? (
        <img src={url} alt="" className="size-10 shrink-0 rounded-md object-cover" />
      ) : (
        <FileGlyph name={name} />
      )}
      <div className="min-w-0">
        <div className="truncate text-sm">{name}</div>
        {size !== undefined && size >= 0 && (
          <div className="text-muted-foreground text-xs">{formatFileSize(size, t)}</div>
        )}
      </div>
    </div>
  );
}

function FilesLine({ file }: { file: ClipboardFileItem }) {
  const { t } = useTranslation();
  const names = file.file_names;
  const known = file.file_sizes.filter((size) => size >= 0);
  const total = known.length > 0 ? known.reduce((a, b) => a + b, 0) : null;
  let meta: string | null = null;
  if (names.length > 1)
    meta = [
      t('clipboard.preview.filesCount', { count: names.length }),
      total !== null ? formatFileSize(total, t) : null,
    ]
      .filter(Boolean)
      .join(' · ');
  else if (names.length === 1 && (file.file_sizes[0] ?? -1) >= 0)
    meta = formatFileSize(file.file_sizes[0]!, t);
  return (
    <div className="flex items-center gap-3">
      <FileGlyph name={names[0] ?? ''} stacked={names.length > 1} />
      <div className="min-w-0">
        <div className="truncate text-sm">{names[0] ?? t('history.unknownFile')}</div>
        {meta && <div className="text-muted-foreground text-xs">{meta}</div>}
      </div>
    </div>
  );
}

export const HistoryCardContent = memo(function HistoryCardContent({ item }: { item: DisplayClipboardItem }) {
  const content = item.content;
  const isCode = !!item.contentTags?.includes('code');
  if (item.type === 'image') return <ImageLine item={item} />;
  if (!content) {
    const preview = item.textPreview;
    if (item.type === 'file' && preview) {
      const name = fileNameFromPreview(preview);
      return isImageFileName(name) ? (
        <ImageFileLine item={item} name={name} size={undefined} />
      ) : (
        <FilesLine file={{ file_names: [name], file_sizes: [-1] }} />
      );
    }
    if (isCode && preview) return <InlineTextSummary text={preview} code />;
    return preview ? <InlineTextSummary text={preview} className="text-sm" /> : null;
  }
  if (item.type === 'text' && isTextItem(content)) {
    if (isCode) return <InlineTextSummary text={content.display_text} code />;
    const link = item.contentTags?.includes('link') ? linkItemFromTextContent(content) : null;
    if (link)
      return (
        <div className="min-w-0">
          <div className="truncate text-sm text-[rgb(70,145,210)]">{linkTitle(link.urls[0]!)}</div>
          <div className="text-muted-foreground flex items-center gap-1 text-xs">
            <LinkIcon className="size-3" />
            {link.domains[0]}
          </div>
        </div>
      );
    return <InlineTextSummary text={content.display_text} className="text-sm" />;
  }
  if (item.type === 'richtext' && isTextItem(content))
    return <InlineTextSummary text={content.display_text} className="text-sm" />;
  if (item.type === 'file' && isFileItem(content)) {
    if (content.file_names.length === 1 && isImageFileName(content.file_names[0]!))
      return <ImageFileLine item={item} name={content.file_names[0]!} size={content.file_sizes[0]} />;
    return <FilesLine file={content} />;
  }
  return item.textPreview ? (
    <InlineTextSummary text={item.textPreview} maxLines={3} className="text-muted-foreground text-sm" />
  ) : null;
});

function RelativeTime({ ms }: { ms: number }) {
  return <span className="text-muted-foreground text-xs">{useRelativeTime(ms)}</span>;
}

/** The right-click menu wrapping a card hands its handlers and attributes to the card's button. */
export interface HistoryCardProps extends ContextMenuTargetProps {
  item: DisplayClipboardItem;
  isSelected?: boolean;
  isCopied?: boolean;
  isDeleting?: boolean;
  onCopy: (id: string) => void;
  onToggleFavorite: (id: string, current: boolean) => void;
  onDelete: (id: string) => void;
  onClick: (id: string) => void;
  onHoverChange: (id: string, hovered: boolean) => void;
}

export const HistoryCard = memo(function HistoryCard({
  item,
  isCopied,
  isDeleting,
  onCopy,
  onToggleFavorite,
  onDelete,
  onClick,
  onHoverChange,
  isSelected: _selected,
  ...menuTarget
}: HistoryCardProps) {
  const { t } = useTranslation();
  const [hovered, setHovered] = useState(false);
  const [focusInside, setFocusInside] = useState(false);
  const transfer = useAppSelector((state) => selectTransferByEntryId(state, item.id));
  const durable = useAppSelector((state) => selectEntryTransferStatus(state, item.id));
  const status = item.type === 'file' ? resolveEntryTransferStatus(durable, transfer) : undefined;
  const inputs = cardTransferInputs(durable, transfer, !!item.isDirectory);
  const transferring = status === 'transferring';
  const pending = status === 'pending';
  const hoverRef = useRef(onHoverChange);
  hoverRef.current = onHoverChange;
  useEffect(() => () => hoverRef.current(item.id, false), [item.id]);

  const content = item.content;
  const isCode = !!item.contentTags?.includes('code');
  const language = isCode && isTextItem(content) ? detectCodeLanguage(content.display_text) : null;
  const typeKey = isCode
    ? 'code'
    : item.contentTags?.includes('link') && item.type === 'text'
      ? 'link'
      : item.type;
  const typeLabel = language ?? t(`history.type.${item.type === 'unknown' ? 'text' : item.type}`);
  let sizeLabel: string | null = null;
  if (!transferring) {
    if ((item.type === 'text' || item.type === 'richtext') && isTextItem(content)) {
      // A text longer than its preview is counted only by its own figure, never by the preview.
      if (content.char_count !== undefined || !content.has_detail)
        sizeLabel = t('clipboard.preview.charactersCount', {
          count: content.char_count ?? countCodePoints(content.display_text),
        });
      else if (content.size > 0) sizeLabel = formatFileSize(content.size, t);
    } else if (isFileItem(content)) {
      const known = content.file_sizes.filter((size) => size >= 0);
      const total = known.reduce((a, b) => a + b, 0);
      if (content.file_names.length > 1)
        sizeLabel = t('clipboard.preview.filesCount', { count: content.file_names.length });
      else if (known.length > 0 && total > 0) sizeLabel = formatFileSize(total, t);
    }
  }
  const showActions = (hovered || focusInside) && !transferring && !pending;
  // A pointer click hides the buttons again; a key press keeps the focus where the user is, so
  // the next key still acts on this card.
  const leave = (target: HTMLElement) => {
    target.blur();
    setHovered(false);
    setFocusInside(false);
  };
  const Arrow = transfer?.direction === 'sending' ? ArrowUpFromLine : ArrowDownToLine;
  return (
    <div
      {...menuTarget}
      role="button"
      tabIndex={0}
      aria-label={t('clipboard.item.actions.open', { defaultValue: 'Open clipboard item' })}
      data-testid="history-card"
      data-entry-id={item.id}
      onClick={() => onClick(item.id)}
      onKeyDown={(event) => {
        menuTarget.onKeyDown?.(event);
        if (event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
          event.preventDefault();
          onClick(item.id);
        }
      }}
      onMouseEnter={() => {
        setHovered(true);
        onHoverChange(item.id, true);
      }}
      onMouseLeave={() => {
        setHovered(false);
        onHoverChange(item.id, false);
      }}
      onFocus={() => setFocusInside(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node)) setFocusInside(false);
      }}
      className={cn(
        'zq-focus-inset relative flex w-full cursor-default flex-col gap-1.5 overflow-hidden px-4 py-3 text-left transition-[transform,opacity,background-color]',
        isDeleting && 'scale-[0.98] bg-red-500/60',
        isCopied && !isDeleting && 'zq-tinted bg-emerald-500/15',
        pending && 'bg-muted [&_.card-body]:opacity-60',
        item.isUnavailable && 'opacity-55',
      )}
    >
      {item.type === 'file' && (
        <HistoryCardTransferProgress
          isFileType
          isTransferring={transferring}
          transfer={inputs.transfer}
          percent={inputs.percent}
          hideByteProgress={inputs.hideByteProgress}
        />
      )}
      <div className="flex items-center gap-2 text-xs">
        <span style={{ color: TYPE_COLOURS[isCode ? 'code' : typeKey] }} className="font-medium">
          {typeLabel}
        </span>
        {sizeLabel && <span className="text-muted-foreground">{sizeLabel}</span>}
        <span className="ml-auto flex items-center gap-1.5">
          {item.isUnavailable && (
            <TriangleAlert
              className="size-3.5 text-amber-600"
              aria-label={t('clipboard.errors.unavailableBadge')}
            />
          )}
          {item.isFavorited && <Star className="size-3.5 fill-amber-400 text-amber-400" />}
          {item.type === 'file' && transferring && item.isDirectory && transfer?.direction === 'sending' ? (
            <span className="text-muted-foreground flex items-center gap-1">
              <Arrow className="size-3" />
              {t('clipboard.transfer.transferring')}
            </span>
          ) : item.type === 'file' && transferring ? (
            <span className="text-muted-foreground flex items-center gap-1">
              <Arrow className="size-3" />
              {inputs.percent}%
              {transfer?.bytesPerSecond ? ` ${formatFileSize(transfer.bytesPerSecond, t)}/s` : ''}
            </span>
          ) : item.type === 'file' && pending ? (
            <span className="text-muted-foreground flex items-center gap-1">
              <LoaderCircle className="size-3 animate-spin" />
              {t('clipboard.transfer.pending')}
            </span>
          ) : (
            <RelativeTime ms={item.activeTime} />
          )}
        </span>
      </div>
      <div className="card-body min-w-0">
        <HistoryCardContent item={item} />
      </div>
      {item.contentTags && item.contentTags.length > 0 && (
        <div className="flex gap-1">
          {item.contentTags.map((tag) => (
            <span
              key={tag}
              className="rounded px-1.5 py-0.5 text-[0.6875rem]"
              style={{
                color: TYPE_COLOURS[tag],
                background: 'color-mix(in srgb, currentColor 12%, transparent)',
              }}
            >
              {t(`history.type.${tag}`)}
            </span>
          ))}
        </div>
      )}
      <div
        className={cn(
          'bg-card absolute top-2 right-2 flex gap-0.5 rounded-lg border p-0.5 shadow-sm transition-opacity',
          showActions ? 'opacity-100' : 'pointer-events-none opacity-0',
        )}
      >
        {(
          [
            ['copy', Copy, () => onCopy(item.id), t('clipboard.item.actions.copy')],
            [
              'favorite',
              Star,
              () => onToggleFavorite(item.id, !!item.isFavorited),
              t(item.isFavorited ? 'clipboard.item.actions.unfavorite' : 'clipboard.item.actions.favorite'),
            ],
            ['delete', Trash2, () => onDelete(item.id), t('clipboard.item.actions.delete')],
          ] as const
        ).map(([key, Icon, run, label]) => (
          <button
            key={key}
            type="button"
            tabIndex={showActions ? 0 : -1}
            aria-label={label}
            data-action={key}
            className="hover:bg-foreground/8 zq-focus-ring rounded-md p-1.5"
            onClick={(event) => {
              event.stopPropagation();
              const pointer = event.detail > 0;
              run();
              if (pointer) leave(event.currentTarget);
            }}
          >
            <Icon
              className={cn(
                'size-3.5',
                key === 'favorite' && item.isFavorited && 'fill-amber-400 text-amber-400',
              )}
            />
          </button>
        ))}
      </div>
    </div>
  );
});
