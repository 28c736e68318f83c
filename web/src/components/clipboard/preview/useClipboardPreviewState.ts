/** What the preview pane has loaded for the shown entry, and its transfer. */
import { useEffect, useState } from 'react';
import type { DisplayClipboardItem } from '@/components/history/types';
import { isTextItem } from '@/components/history/types';
import type { ClipboardPreviewData } from '@/hooks/history/history-services';
import { createLogger } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import { useAppSelector } from '@/store';
import {
  resolveEntryTransferStatus,
  selectEntryTransferStatus,
  selectTransferByEntryId,
} from '@/store/slices/fileTransferSlice';

const log = createLogger('clipboard-preview');

/** Only incomplete list data needs a load: code, long texts, images and files. */
export function needsPreviewLoad(item: DisplayClipboardItem): boolean {
  if (item.type === 'image' || item.type === 'file') return true;
  if ((item.type === 'text' || item.type === 'richtext') && isTextItem(item.content))
    return !!item.contentTags?.includes('code') || item.content.has_detail;
  return false;
}

export function loadClipboardPreviewCached(entryId: string): Promise<ClipboardPreviewData | null> {
  return pageServices().history.previews.get(entryId);
}

export const clipboardPreviewCache = { get: loadClipboardPreviewCached };

export function useClipboardPreviewState(item: DisplayClipboardItem | null) {
  const [shown, setShown] = useState<{
    item: DisplayClipboardItem | null;
    preview: ClipboardPreviewData | null;
    loading: boolean;
    imageDimensions: { width: number; height: number } | null;
  }>({ item: null, preview: null, loading: false, imageDimensions: null });

  // A different item starts afresh in the same render, so no frame shows the old preview.
  let current = shown;
  if (shown.item !== item) {
    current = { item, preview: null, loading: !!item && needsPreviewLoad(item), imageDimensions: null };
    setShown(current);
  }

  useEffect(() => {
    if (!item || !needsPreviewLoad(item)) return;
    let live = true;
    loadClipboardPreviewCached(item.id)
      .then((preview) => {
        if (live) setShown((state) => (state.item === item ? { ...state, preview, loading: false } : state));
      })
      .catch((error: unknown) => {
        log.error({ error: String(error) }, 'Failed to load clipboard preview');
        if (live) setShown((state) => (state.item === item ? { ...state, loading: false } : state));
      });
    return () => {
      live = false;
    };
  }, [item]);

  const entryId = item?.id ?? '';
  const transfer = useAppSelector((state) => (entryId ? selectTransferByEntryId(state, entryId) : undefined));
  const entryStatus = useAppSelector((state) =>
    entryId ? selectEntryTransferStatus(state, entryId) : undefined,
  );
  return {
    preview: current.preview,
    loading: current.loading,
    imageDimensions: current.imageDimensions,
    setImageDimensions: (dimensions: { width: number; height: number } | null) =>
      setShown((state) => (state.item === item ? { ...state, imageDimensions: dimensions } : state)),
    transfer,
    entryStatus,
    effectiveStatus: resolveEntryTransferStatus(entryStatus, transfer),
  };
}
