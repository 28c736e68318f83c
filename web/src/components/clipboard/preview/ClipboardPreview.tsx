/** The detail pane of the selected entry: information line, transfer row and content. */
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Clipboard } from 'lucide-react';
import type { EntryDeliveryView } from '@/api/clipboard-delivery';
import { EntryDeliveryBadge } from '@/components/history/EntryDeliveryBadge';
import { isFileItem, isImageItem, isTextItem, type DisplayClipboardItem } from '@/components/history/types';
import { linkItemFromTextContent } from '@/components/clipboard/clipboard-utils';
import { TransferProgressBar } from '@/components/clipboard/TransferProgressBar';
import { previewShowsTransfer, requestTransferCancel } from '@/components/clipboard/transfer-inputs';
import type { ClipboardPreviewData } from '@/hooks/history/history-services';
import { useEntryDelivery } from '@/hooks/history/useEntryDelivery';
import { countCodePoints, formatFileSize } from '@/lib/format';
import { cn } from '@/lib/cn';
import {
  countCodeLines,
  getTextPreviewContent,
  isLargeTextPreview,
  resolveCodePreviewText,
} from './preview-text';
import { CodePreview, FilePreview, ImagePreview, LinkPreview, TextPreview } from './renderers';
import { useClipboardPreviewState } from './useClipboardPreviewState';

export function ClipboardPreviewInfo({
  item,
  preview,
  imageDimensions,
  delivery,
}: {
  item: DisplayClipboardItem;
  preview: ClipboardPreviewData | null;
  imageDimensions: { width: number; height: number } | null;
  delivery: EntryDeliveryView | null;
}) {
  const { t } = useTranslation();
  const rows: string[] = [];
  // No language names the "unknown" type; it reads as an unknown item.
  rows.push(item.type === 'unknown' ? t('clipboard.item.unknownContent') : t(`header.filters.${item.type}`));
  const content = item.content;
  if ((item.type === 'text' || item.type === 'richtext') && isTextItem(content)) {
    const loaded = preview?.contentType === 'text' ? preview.textContent : undefined;
    const count =
      loaded !== undefined
        ? countCodePoints(loaded)
        : (content.char_count ?? countCodePoints(content.display_text));
    rows.push(t('clipboard.preview.charactersCount', { count }));
    if (item.contentTags?.includes('code'))
      rows.push(
        t('clipboard.preview.linesCount', {
          count: countCodeLines(resolveCodePreviewText(preview, content.display_text)),
        }),
      );
    if (content.size > 0) rows.push(formatFileSize(content.size, t));
  } else if (item.type === 'image') {
    const width = imageDimensions?.width ?? (isImageItem(content) && content.width > 0 ? content.width : 0);
    const height = imageDimensions?.height ?? (isImageItem(content) ? content.height : 0);
    if (width > 0 && height > 0) rows.push(`${width} × ${height}`);
    if (isImageItem(content) && content.size > 0) rows.push(formatFileSize(content.size, t));
  } else if (item.type === 'file' && isFileItem(content)) {
    rows.push(t('clipboard.preview.filesCount', { count: content.file_names.length }));
    const known = content.file_sizes.filter((size) => size >= 0);
    if (known.length > 0)
      rows.push(
        formatFileSize(
          known.reduce((a, b) => a + b, 0),
          t,
        ),
      );
  }
  return (
    <div
      className="text-muted-foreground flex flex-wrap items-center gap-2 border-b px-4 py-2 text-xs"
      data-testid="preview-info"
    >
      <span>{rows.join(' · ')}</span>
      {item.contentTags?.map((tag) => (
        <span
          key={tag}
          data-testid="preview-tag"
          className="zq-tinted text-muted-foreground bg-foreground/8 rounded px-1.5 py-0.5"
        >
          {t(`history.type.${tag}`)}
        </span>
      ))}
      <span className="ml-auto">{delivery && <EntryDeliveryBadge view={delivery} />}</span>
    </div>
  );
}

export interface ClipboardPreviewProps {
  item: DisplayClipboardItem | null;
  actions?: (delivery: EntryDeliveryView | null) => ReactNode;
}

export function ClipboardPreview({ item, actions }: ClipboardPreviewProps) {
  const { t } = useTranslation();
  const state = useClipboardPreviewState(item);
  const { delivery } = useEntryDelivery(item?.id ?? null);
  const [cancelling, setCancelling] = useState(false);
  if (!item)
    return (
      <div className="text-muted-foreground flex h-full flex-col items-center justify-center gap-3">
        <Clipboard className="size-10" />
        <span>{t('clipboard.preview.selectItem')}</span>
      </div>
    );
  const { preview, loading, transfer, entryStatus, effectiveStatus } = state;
  const content = item.content;
  const isCode = !!item.contentTags?.includes('code');
  let body: ReactNode;
  let fills = false;
  if (item.type === 'text' || item.type === 'richtext') {
    if (!isTextItem(content)) {
      body = (
        <div className="text-muted-foreground p-4">
          {item.isUnavailable ? t('clipboard.errors.unavailableBadge') : t('clipboard.item.unknownContent')}
        </div>
      );
    } else if (item.type === 'text' && isCode) {
      fills = true;
      body = <CodePreview preview={preview} itemText={content.display_text} />;
    } else {
      const link =
        item.type === 'text' && item.contentTags?.includes('link') ? linkItemFromTextContent(content) : null;
      if (link) body = <LinkPreview link={link} />;
      else {
        fills = isLargeTextPreview(getTextPreviewContent(preview, content.display_text), loading);
        body = <TextPreview preview={preview} displayText={content.display_text} loading={loading} />;
      }
    }
  } else if (item.type === 'image') {
    body = (
      <ImagePreview
        key={item.id}
        preview={preview}
        loading={loading}
        onDimensions={state.setImageDimensions}
      />
    );
  } else if (item.type === 'file' && isFileItem(content)) {
    body = (
      <FilePreview
        key={item.id}
        item={item}
        file={content}
        preview={preview}
        status={effectiveStatus}
        reason={entryStatus?.reason ?? transfer?.cancelReason ?? null}
        transfer={transfer}
      />
    );
  } else {
    body = <div className="text-muted-foreground p-4">{t('clipboard.item.unknownContent')}</div>;
  }
  return (
    <div
      className="flex h-full min-h-0 flex-col"
      data-testid="clipboard-preview"
      data-entry-id={item.id}
      aria-busy={loading}
    >
      <ClipboardPreviewInfo
        item={item}
        preview={preview}
        imageDimensions={state.imageDimensions}
        delivery={delivery}
      />
      {transfer && previewShowsTransfer(entryStatus, transfer) && (
        <div className="border-b px-4 py-2">
          <TransferProgressBar
            progress={transfer}
            variant="compact"
            cancelling={cancelling}
            onCancel={() => {
              if (cancelling) return;
              setCancelling(true);
              void requestTransferCancel(transfer).finally(() => setCancelling(false));
            }}
          />
        </div>
      )}
      <div className="relative min-h-0 flex-1">
        <div className={cn('h-full', fills ? 'overflow-hidden' : 'overflow-y-auto pb-16')}>{body}</div>
        {actions && (
          <div className="pointer-events-none absolute inset-x-0 bottom-3 flex justify-center">
            <div className="pointer-events-auto">{actions(delivery)}</div>
          </div>
        )}
      </div>
    </div>
  );
}
