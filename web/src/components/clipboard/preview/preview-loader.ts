/** Loads what the preview pane needs of an entry beyond its list record. */
import { getClipboardEntryResource, getEntryDetail } from '@/api/daemon/clipboard';
import { fetchClipboardResourceText, getResourceImageUrl } from '@/api/clipboard-items';
import { isImageContentType, parseFileNamesFromUriList } from '@/components/clipboard/clipboard-utils';
import type { ClipboardPreviewData } from '@/hooks/history/history-services';

/** Originals above this are fetched only when the user asks. */
export const INLINE_PREVIEW_MAX_BYTES = 8 * 1024 * 1024;

export async function loadClipboardPreview(entryId: string): Promise<ClipboardPreviewData | null> {
  const resource = await getClipboardEntryResource(entryId);
  if (!resource) return null;
  const mime = typeof resource.mimeType === 'string' ? resource.mimeType : '';
  if (isImageContentType(mime)) {
    const descriptor = getResourceImageUrl(resource);
    return {
      entryId,
      contentType: 'image',
      sizeBytes: resource.sizeBytes,
      ...(descriptor ? { imageBlobPath: descriptor } : {}),
      requiresExplicitLoad: resource.sizeBytes > INLINE_PREVIEW_MAX_BYTES,
    };
  }
  if (mime.includes('uri-list')) {
    const detail = await getEntryDetail(entryId);
    if (!detail) return null;
    return {
      entryId,
      contentType: 'file',
      sizeBytes: resource.sizeBytes,
      fileNames: parseFileNamesFromUriList(detail.content ?? ''),
    };
  }
  const textContent = await fetchClipboardResourceText(resource);
  return { entryId, contentType: 'text', sizeBytes: resource.sizeBytes, textContent };
}
