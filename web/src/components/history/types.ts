/** What every history row, card and preview renders; built only by the projections. */
import type { Filter } from '@/api/clipboard-items';
import type { TimePreset } from '@/api/daemon/search';

export type ClipboardEntryType = 'text' | 'richtext' | 'file' | 'image' | 'unknown';
export type ClipboardEntryTag = 'link' | 'code';

export interface ClipboardTextItem {
  display_text: string;
  has_detail: boolean;
  size: number;
  char_count?: number;
  link_urls?: string[];
  link_domains?: string[];
}

export interface ClipboardImageItem {
  thumbnail: string | null;
  size: number;
  width: number;
  height: number;
}

export interface ClipboardFileItem {
  file_names: string[];
  file_sizes: number[];
  file_missing?: boolean[];
  file_paths?: (string | null)[];
}

export interface ClipboardLinkItem {
  urls: string[];
  domains: string[];
}

export interface ClipboardCodeItem {
  code: string;
  char_count?: number;
}

export type ClipboardContent = ClipboardTextItem | ClipboardImageItem | ClipboardFileItem;

export interface DisplayClipboardItem {
  id: string;
  type: ClipboardEntryType;
  contentTags?: ClipboardEntryTag[];
  content: ClipboardContent | null;
  activeTime: number;
  isFavorited?: boolean;
  isUnavailable?: boolean;
  isDirectory?: boolean;
  textPreview?: string;
  device?: string;
}

export interface ClipboardEntry extends Omit<DisplayClipboardItem, 'textPreview' | 'device'> {
  createdAt: number;
  updatedAt: number;
}

export type { Filter, TimePreset };
export type TimeRangePreset = TimePreset;

export interface SearchState {
  activeFilter: Filter;
  searchQuery: string;
  submittedQuery: string;
  tagFilter: string | null;
  timeRange: TimeRangePreset;
  sourceFilter: string | null;
  extensionFilter: string | null;
}

export const INITIAL_SEARCH_STATE: SearchState = {
  activeFilter: 'all',
  searchQuery: '',
  submittedQuery: '',
  tagFilter: null,
  timeRange: 'all_time',
  sourceFilter: null,
  extensionFilter: null,
};

export function isTextItem(content: ClipboardContent | null | undefined): content is ClipboardTextItem {
  return !!content && typeof (content as ClipboardTextItem).display_text === 'string';
}
export function isFileItem(content: ClipboardContent | null | undefined): content is ClipboardFileItem {
  return !!content && Array.isArray((content as ClipboardFileItem).file_names);
}
export function isImageItem(content: ClipboardContent | null | undefined): content is ClipboardImageItem {
  return !!content && typeof (content as ClipboardImageItem).width === 'number' && 'thumbnail' in content;
}
