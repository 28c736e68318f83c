/** The daemon's list records and search hits as display items. */
import type { ClipboardEntry as ClipboardEntryDto } from '@/api/daemon/clipboard';
import type { SearchItem } from '@/api/daemon/search';
import type { SpaceMember } from '@/store/slices/devicesSlice';
import type { PendingClipboardEntry } from '@/store/slices/clipboardSlice';
import { countCodePoints } from '@/lib/format';
import { formatTransferSize, parseFileItemsFromUriList } from '@/components/clipboard/clipboard-utils';
import type {
  ClipboardEntry,
  ClipboardEntryTag,
  ClipboardEntryType,
  ClipboardFileItem,
  ClipboardTextItem,
  DisplayClipboardItem,
} from './types';

const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);

export function entryTypeOf(contentType: string | null | undefined): ClipboardEntryType {
  const type = typeof contentType === 'string' ? contentType : '';
  const lower = type.toLowerCase();
  if (type === 'file' || type.includes('uri-list')) return 'file';
  if (type === 'image' || type.startsWith('image/')) return 'image';
  if (lower === 'rich_text' || lower === 'richtext' || lower.startsWith('text/html')) return 'richtext';
  if (lower === 'other') return 'unknown';
  return 'text';
}

/**
 * `charCount`: the whole text's character count when the caller knows it (the record itself carries
 * only the text's byte size and a preview cut at 200 characters).
 */
export function projectClipboardEntry(dto: ClipboardEntryDto, charCount?: number): ClipboardEntry {
  const type = entryTypeOf(dto.contentType);
  const contentTags = list(dto.contentTags);
  const linkUrls = list(dto.linkUrls);
  const tags: ClipboardEntryTag[] = [];
  if ((type !== 'file' && type !== 'image' && linkUrls.length > 0) || contentTags.includes('link'))
    tags.push('link');
  if (contentTags.includes('code')) tags.push('code');
  let content: ClipboardEntry['content'];
  if (type === 'file') {
    const parsed = parseFileItemsFromUriList(dto.preview ?? '');
    content = {
      file_names: parsed.map((file) => file.name),
      file_sizes: list(dto.fileSizes),
      file_paths: parsed.map((file) => file.path),
      file_missing: parsed.map((file) => file.missing),
    };
  } else if (type === 'image') {
    content = {
      thumbnail: dto.thumbnailUrl ?? null,
      size: dto.sizeBytes ?? 0,
      width: dto.imageWidth ?? 0,
      height: dto.imageHeight ?? 0,
    };
  } else {
    const text: ClipboardTextItem = {
      display_text: dto.preview ?? '',
      has_detail: !!dto.hasDetail,
      size: dto.sizeBytes ?? 0,
    };
    if (charCount !== undefined) text.char_count = charCount;
    if (linkUrls.length > 0) {
      text.link_urls = linkUrls;
      if (list(dto.linkDomains).length > 0) text.link_domains = list(dto.linkDomains);
    }
    content = text;
  }
  const entry: ClipboardEntry = {
    id: dto.id,
    type,
    content,
    activeTime: dto.activeTime,
    isFavorited: dto.isFavorited,
    isUnavailable: dto.payloadState === 'Lost',
    isDirectory: dto.isDirectory ?? false,
    createdAt: dto.capturedAt,
    updatedAt: dto.updatedAt,
  };
  if (tags.length > 0) entry.contentTags = tags;
  return entry;
}

export function clipboardEntryToDisplayItem(entry: ClipboardEntry): DisplayClipboardItem {
  const item: DisplayClipboardItem = {
    id: entry.id,
    type: entry.type,
    content: entry.content,
    activeTime: entry.activeTime,
    isFavorited: entry.isFavorited,
    isUnavailable: entry.isUnavailable,
    isDirectory: entry.isDirectory,
  };
  if (entry.contentTags) item.contentTags = entry.contentTags;
  return item;
}

const SEARCH_TYPES: Record<string, ClipboardEntryType> = {
  text: 'text',
  html: 'richtext',
  file: 'file',
  image: 'image',
  other: 'unknown',
};

export function searchResultToDisplayItem(hit: SearchItem): DisplayClipboardItem {
  // An unknown content type reads as text rather than losing the row.
  const type = SEARCH_TYPES[hit.contentType] ?? 'text';
  const tags = list(hit.tags);
  const linkUrls = list(hit.linkUrls);
  const contentTags: ClipboardEntryTag[] = [];
  if (linkUrls.length > 0 || tags.includes('link')) contentTags.push('link');
  if (tags.includes('code')) contentTags.push('code');
  const lost = hit.payloadState === 'Lost';
  let content: DisplayClipboardItem['content'] = null;
  if (type === 'file') {
    const names = list(hit.fileNames);
    const file: ClipboardFileItem = { file_names: names, file_sizes: names.map(() => -1) };
    file.file_paths = list(hit.filePaths);
    content = file;
  } else if ((type === 'text' || type === 'richtext') && typeof hit.textPreview === 'string') {
    const text: ClipboardTextItem = {
      display_text: hit.textPreview,
      size: 0,
      has_detail:
        !lost && typeof hit.charCount === 'number' && hit.charCount > countCodePoints(hit.textPreview),
    };
    if (typeof hit.charCount === 'number') text.char_count = hit.charCount;
    if (linkUrls.length > 0) text.link_urls = linkUrls;
    content = text;
  }
  const item: DisplayClipboardItem = {
    id: hit.entryId,
    type,
    content,
    activeTime: hit.activeTimeMs,
    isFavorited: tags.includes('favorited'),
    isDirectory: tags.includes('directory'),
    isUnavailable: lost,
  };
  if (contentTags.length > 0) item.contentTags = contentTags;
  if (typeof hit.textPreview === 'string') item.textPreview = hit.textPreview;
  return item;
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

export function placeholderToDisplayItem(
  pending: PendingClipboardEntry,
  members: readonly SpaceMember[],
  t: Translate,
): DisplayClipboardItem {
  const names = pending.filenames ?? [];
  const total = pending.totalBytes;
  const content: ClipboardFileItem | null =
    names.length === 0
      ? null
      : {
          file_names: names,
          file_sizes:
            names.length === 1 && typeof total === 'number' && total > 0 ? [total] : names.map(() => -1),
        };
  const device = members.find((member) => member.peerId === pending.fromDevice)?.deviceName;
  const item: DisplayClipboardItem = {
    id: pending.entryId,
    type: 'file',
    content,
    activeTime: pending.createdAt,
    textPreview:
      typeof total === 'number' && total > 0
        ? t('clipboard.transfer.incomingWithSize', { size: formatTransferSize(total) })
        : t('clipboard.transfer.incoming'),
  };
  if (device) item.device = device;
  return item;
}
