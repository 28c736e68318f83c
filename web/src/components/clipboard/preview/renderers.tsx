/** One renderer per kind of entry content in the preview pane. */
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  File,
  FileArchive,
  FileAudio,
  FileImage,
  FileVideo,
  Image as ImageIcon,
  Images,
  Link as LinkIcon,
  LoaderCircle,
} from 'lucide-react';
import { Button } from '@/components/ui/primitives';
import type { ClipboardFileItem, ClipboardLinkItem, DisplayClipboardItem } from '@/components/history/types';
import { fileExtension, isImageFileName } from '@/components/clipboard/clipboard-utils';
import type { ClipboardPreviewData } from '@/hooks/history/history-services';
import { cn } from '@/lib/cn';
import { formatFileSize } from '@/lib/format';
import { openUrl } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import {
  normalizeCancelReason,
  type EntryStatusWord,
  type TransferProgressInfo,
} from '@/store/slices/fileTransferSlice';
import { transferPercent } from '@/components/clipboard/transfer-inputs';
import { useBlobImageObjectUrl } from './image-hooks';
import {
  countCodeLines,
  getTextPreviewContent,
  isLargeTextPreview,
  resolveCodePreviewText,
} from './preview-text';
import { VirtualizedText } from './VirtualizedText';

const log = createLogger('clipboard-preview');

export function TextPreview({
  preview,
  displayText,
  loading,
}: {
  preview: ClipboardPreviewData | null;
  displayText: string;
  loading: boolean;
}) {
  const { t } = useTranslation();
  const text = getTextPreviewContent(preview, displayText);
  if (isLargeTextPreview(text, loading)) return <VirtualizedText text={text} />;
  return (
    <div className="p-4">
      {loading && (
        <div className="text-muted-foreground mb-2 flex items-center gap-2 text-sm">
          <LoaderCircle className="size-4 animate-spin" />
          {t('clipboard.item.loading')}
        </div>
      )}
      <pre className="font-mono text-sm break-all whitespace-pre-wrap select-text" data-testid="text-preview">
        {text}
      </pre>
    </div>
  );
}

export function CodePreview({
  preview,
  itemText,
}: {
  preview: ClipboardPreviewData | null;
  itemText: string;
}) {
  const code = resolveCodePreviewText(preview, itemText);
  const count = countCodeLines(code);
  return (
    <div
      className="bg-muted/60 flex h-full items-start overflow-auto font-mono text-sm"
      data-testid="code-preview"
    >
      {/* Both columns as tall as their lines (at least the pane): the bottom padding is then
          room to scroll the last lines clear of the floating action bar. */}
      <div
        aria-hidden
        className="bg-muted text-muted-foreground sticky left-0 min-h-full shrink-0 px-3 pt-4 pb-16 text-right select-none"
      >
        {Array.from({ length: count }, (_, index) => (
          <div key={index}>{index + 1}</div>
        ))}
      </div>
      <pre className="min-h-full pt-4 pr-4 pb-16 pl-3 whitespace-pre select-text">
        {code.endsWith('\n') ? code.slice(0, -1) : code}
      </pre>
    </div>
  );
}

export function LinkPreview({ link }: { link: ClipboardLinkItem }) {
  return (
    <div className="flex flex-col gap-2 p-4">
      {link.urls.map((url, index) => (
        <button
          key={`${index}-${url}`}
          type="button"
          className="hover:bg-foreground/6 flex items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm break-all"
          onClick={() =>
            openUrl(url).catch((error: unknown) => log.error({ error: String(error) }, 'Failed to open URL'))
          }
        >
          <LinkIcon className="text-primary size-4 shrink-0" />
          {url}
        </button>
      ))}
    </div>
  );
}

/**
 * The preview's picture, held back while it is larger than the inline limit and the user has not
 * asked for it for this entry: its bytes are not fetched until then.
 */
function useExplicitImageLoad(preview: ClipboardPreviewData | null) {
  const [askedFor, setAskedFor] = useState<string | null>(null);
  const picture = preview?.contentType === 'image' ? preview : null;
  const waiting = !!picture?.requiresExplicitLoad && askedFor !== picture.entryId;
  const url = useBlobImageObjectUrl(picture?.imageBlobPath ?? null, !waiting);
  return { waiting, url, load: () => setAskedFor(picture?.entryId ?? null) };
}

function LargeImageNotice({
  sizeBytes,
  onLoad,
  compact = false,
}: {
  sizeBytes: number;
  onLoad: () => void;
  compact?: boolean;
}) {
  const { t } = useTranslation();
  return (
    <div
      className={cn(
        'flex flex-col items-center justify-center gap-2 text-center',
        compact ? 'bg-muted h-32 p-2' : 'p-8',
      )}
      data-testid="large-image"
    >
      <ImageIcon className={cn('text-muted-foreground', compact ? 'size-6' : 'size-10')} />
      {!compact && <div className="font-medium">{t('clipboard.item.largeImageTitle')}</div>}
      <div className="text-muted-foreground text-sm">
        {t('clipboard.item.largeImageHint', { size: formatFileSize(sizeBytes, t) })}
      </div>
      <Button size="sm" onClick={onLoad}>
        {t('clipboard.item.loadLargeImage')}
      </Button>
    </div>
  );
}

export function ImagePreview({
  preview,
  loading,
  onDimensions,
}: {
  preview: ClipboardPreviewData | null;
  loading: boolean;
  onDimensions: (dimensions: { width: number; height: number }) => void;
}) {
  const { t } = useTranslation();
  const { waiting, url, load } = useExplicitImageLoad(preview);
  if (preview && waiting) return <LargeImageNotice sizeBytes={preview.sizeBytes} onLoad={load} />;
  if (loading || !url)
    return (
      <div className="text-muted-foreground flex h-48 items-center justify-center">
        {loading ? <LoaderCircle className="size-6 animate-spin" /> : <ImageIcon className="size-8" />}
      </div>
    );
  return (
    <div className="flex justify-center p-4">
      <img
        src={url}
        alt={t('clipboard.item.altText.clipboardImage')}
        className="max-h-[500px] max-w-full object-contain"
        onLoad={(event) =>
          onDimensions({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })
        }
      />
    </div>
  );
}

const VIDEO = ['mp4', 'mov', 'avi', 'mkv', 'webm'];
const AUDIO = ['mp3', 'wav', 'flac', 'aac'];
const ARCHIVE = ['zip', 'rar', '7z', 'tar', 'gz'];
const PICTURE = ['jpg', 'jpeg', 'png', 'gif', 'bmp', 'svg', 'webp'];

function FileKindIcon({ name, className }: { name: string; className?: string }) {
  const ext = name.includes('.') ? fileExtension(name) : '';
  const Icon = PICTURE.includes(ext)
    ? FileImage
    : VIDEO.includes(ext)
      ? FileVideo
      : AUDIO.includes(ext)
        ? FileAudio
        : ARCHIVE.includes(ext)
          ? FileArchive
          : File;
  return <Icon className={cn('text-muted-foreground size-5 shrink-0', className)} />;
}

const CANCEL_REASONS = ['local_user', 'remote_peer', 'replaced', 'timeout', 'unknown'];

export function StatusBadge({
  status,
  transfer,
}: {
  status: EntryStatusWord | undefined;
  transfer: TransferProgressInfo | undefined;
}) {
  const { t } = useTranslation();
  let text: string | null = null;
  switch (status) {
    case 'pending':
      text = t('clipboard.transfer.pending');
      break;
    case 'transferring':
      text = transfer
        ? t(transfer.direction === 'sending' ? 'clipboard.transfer.sending' : 'clipboard.transfer.receiving')
        : t('clipboard.transfer.transferring');
      break;
    case 'failed':
      text = t('clipboard.transfer.failed');
      break;
    case 'cancelled':
      text = t('clipboard.transfer.cancelled');
      break;
    case 'completed':
      text = t('clipboard.transfer.completed');
      break;
  }
  if (!text) return null;
  return (
    <span className="bg-foreground/8 rounded-full px-2 py-0.5 text-xs" data-testid="transfer-status-badge">
      {text}
    </span>
  );
}

function ReasonBoxes({
  status,
  reason,
}: {
  status: EntryStatusWord | undefined;
  reason: string | null | undefined;
}) {
  const { t } = useTranslation();
  if (status === 'failed' && reason)
    return (
      <div className="rounded-lg border border-red-300 bg-red-50 p-3 text-sm text-red-700">{reason}</div>
    );
  if (status === 'cancelled') {
    const normalized = normalizeCancelReason(reason ?? undefined);
    const text =
      normalized && CANCEL_REASONS.includes(normalized)
        ? t(`clipboard.transfer.cancelReason.${normalized}`)
        : t('clipboard.transfer.cancelReason.unknown');
    return (
      <div className="bg-muted rounded-lg p-3 text-sm" data-testid="cancel-reason">
        {text}
      </div>
    );
  }
  return null;
}

export interface FilePreviewProps {
  item: DisplayClipboardItem;
  file: ClipboardFileItem;
  preview: ClipboardPreviewData | null;
  status: EntryStatusWord | undefined;
  reason: string | null | undefined;
  transfer: TransferProgressInfo | undefined;
}

function sumKnown(sizes: readonly number[]): number | null {
  const known = sizes.filter((size) => size >= 0);
  return known.length === 0 ? null : known.reduce((a, b) => a + b, 0);
}

export function FilePreview({ item, file, preview, status, reason, transfer }: FilePreviewProps) {
  const { t } = useTranslation();
  const { waiting, url: pictureUrl, load } = useExplicitImageLoad(preview);
  const names = file.file_names;
  const tint =
    status === 'transferring' && transfer ? (
      <div
        className="bg-primary/10 pointer-events-none absolute inset-y-0 left-0"
        style={{ width: `${transferPercent(transfer)}%` }}
      />
    ) : null;
  const sizeOf = (index: number) => {
    const size = file.file_sizes[index];
    return typeof size === 'number' && size >= 0 ? formatFileSize(size, t) : null;
  };
  const meta = [sizeOf(0), item.device].filter(Boolean).join(' · ');
  if (names.length === 1) {
    const name = names[0]!;
    if (isImageFileName(name) && preview?.contentType === 'image')
      return (
        <div className="flex flex-col items-center gap-3 p-4">
          <div className="relative overflow-hidden rounded-lg">
            {tint}
            {waiting ? (
              <LargeImageNotice sizeBytes={preview.sizeBytes} onLoad={load} />
            ) : pictureUrl ? (
              <img src={pictureUrl} alt={name} className="max-h-[60vh] max-w-full object-contain" />
            ) : (
              <div className="bg-muted flex h-48 w-64 items-center justify-center">
                <ImageIcon className="text-muted-foreground size-8" />
              </div>
            )}
          </div>
          <div className="font-medium break-all">{name}</div>
          {meta && <div className="text-muted-foreground text-sm">{meta}</div>}
          <StatusBadge status={status} transfer={transfer} />
          <ReasonBoxes status={status} reason={reason} />
        </div>
      );
    return (
      <div className="flex flex-col gap-3 p-4">
        <div className="relative flex items-center gap-3 overflow-hidden rounded-xl border p-4">
          {tint}
          <FileKindIcon name={name} className="size-8" />
          <div className="min-w-0 flex-1">
            <div className="font-medium break-all">{name}</div>
            {meta && <div className="text-muted-foreground text-sm">{meta}</div>}
          </div>
          <StatusBadge status={status} transfer={transfer} />
        </div>
        <ReasonBoxes status={status} reason={reason} />
      </div>
    );
  }
  const total = sumKnown(file.file_sizes);
  if (names.length > 1 && names.every(isImageFileName))
    return (
      <div className="flex flex-col gap-3 p-4">
        <div className="flex items-center gap-2 text-sm">
          <span className="font-medium">{t('clipboard.preview.imagesCount', { count: names.length })}</span>
          {total !== null && <span className="text-muted-foreground">{formatFileSize(total, t)}</span>}
          <StatusBadge status={status} transfer={transfer} />
        </div>
        <div
          className="grid gap-3"
          style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(11rem, 1fr))' }}
          aria-label={t('clipboard.preview.imageFilesAriaLabel')}
        >
          {names.map((name, index) => (
            <div key={`${index}-${name}`} className="relative overflow-hidden rounded-lg border">
              {tint}
              {/* Pages get no local-file addresses here; the first cell falls back to the preview's picture. */}
              {index === 0 && waiting && preview ? (
                <LargeImageNotice sizeBytes={preview.sizeBytes} onLoad={load} compact />
              ) : index === 0 && pictureUrl ? (
                <img src={pictureUrl} alt={name} className="h-32 w-full object-cover" />
              ) : (
                <div className="bg-muted flex h-32 items-center justify-center">
                  <Images className="text-muted-foreground size-6" />
                </div>
              )}
              <div className="truncate px-2 py-1 text-xs">{name}</div>
              {sizeOf(index) && (
                <div className="text-muted-foreground px-2 pb-1 text-xs">{sizeOf(index)}</div>
              )}
            </div>
          ))}
        </div>
      </div>
    );
  return (
    <div className="flex flex-col gap-3 p-4">
      <StatusBadge status={status} transfer={transfer} />
      {item.device && (
        <div className="text-muted-foreground text-sm">
          {t('clipboard.preview.sourceDevice')}: {item.device}
        </div>
      )}
      <ul className="flex flex-col gap-1">
        {names.map((name, index) => (
          <li
            key={`${index}-${name}`}
            className="relative flex items-center gap-2 overflow-hidden rounded-md px-2 py-1.5"
          >
            {tint}
            <FileKindIcon name={name} />
            <span className="min-w-0 flex-1 truncate text-sm">{name}</span>
            {sizeOf(index) && <span className="text-muted-foreground text-xs">{sizeOf(index)}</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}
