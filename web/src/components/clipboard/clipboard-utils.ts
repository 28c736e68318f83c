/**
 * Small shared functions about entries: URI lists, links, image names, file paths, and the
 * quick panel's compact relative time.
 */
import type { ClipboardFileItem, ClipboardLinkItem, ClipboardTextItem } from '@/components/history/types';

export const IMAGE_FILE_EXTENSIONS = [
  'png',
  'jpg',
  'jpeg',
  'gif',
  'webp',
  'bmp',
  'tiff',
  'tif',
  'heic',
  'avif',
  'svg',
  'ico',
] as const;

export interface ParsedFileItem {
  name: string;
  path: string | null;
  missing: boolean;
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function lastSegment(path: string): string {
  const segments = path.replace(/\/+$/, '').split('/');
  return segments[segments.length - 1] ?? '';
}

/** A native path for a "file://" line; null for other schemes or paths that cannot be read. */
export function fileUriToLocalPath(line: string): string | null {
  if (!/^file:\/\//i.test(line)) return null;
  try {
    const url = new URL(line);
    const raw = url.pathname;
    if (!raw) return null;
    let path = decodeURIComponent(raw);
    if (/^\/[A-Za-z]:/.test(path)) path = path.slice(1);
    return path || null;
  } catch {
    return null;
  }
}

export function parseFileItemsFromUriList(list: string): ParsedFileItem[] {
  const out: ParsedFileItem[] = [];
  for (const rawLine of list.split('\n')) {
    const line = rawLine.trim();
    if (!line) continue;
    let name: string;
    try {
      const url = new URL(line);
      name = decode(lastSegment(url.pathname));
    } catch {
      name = decode(lastSegment(line));
    }
    if (!name) name = line;
    out.push({ name, path: fileUriToLocalPath(line), missing: /^morves-missing:\/\//i.test(line) });
  }
  return out;
}

export function parseFileNamesFromUriList(list: string): string[] {
  return parseFileItemsFromUriList(list).map((item) => item.name);
}

export function extractDomainFromUrl(text: string): string {
  try {
    return new URL(text).hostname || text;
  } catch {
    return text;
  }
}

/** Links come only from the daemon's URL list, never from a preview that may be cut. */
export function linkItemFromTextContent(
  item: ClipboardTextItem | null | undefined,
): ClipboardLinkItem | null {
  const urls = (item?.link_urls ?? []).filter((url) => url.trim() !== '');
  if (urls.length === 0) return null;
  const domains =
    item?.link_domains && item.link_domains.length === urls.length
      ? item.link_domains
      : urls.map(extractDomainFromUrl);
  return { urls, domains };
}

export function fileExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot >= 0 ? name.slice(dot + 1) : name).toLowerCase();
}

export function isImageFileName(name: string): boolean {
  return (IMAGE_FILE_EXTENSIONS as readonly string[]).includes(fileExtension(name));
}

export function isImageContentType(type: string): boolean {
  return type === 'image' || type.startsWith('image/');
}

export function isFileContentType(type: string): boolean {
  return type === 'file' || type.includes('uri-list');
}

export function pasteableFilePaths(item: ClipboardFileItem | null | undefined): string[] {
  if (!item?.file_paths) return [];
  const out: string[] = [];
  item.file_paths.forEach((path, index) => {
    if (path && !item.file_missing?.[index]) out.push(path);
  });
  return out;
}

export function firstRevealableFilePath(item: ClipboardFileItem | null | undefined): string | undefined {
  return pasteableFilePaths(item)[0];
}

/** The quick panel's compact form: "just now", "5m", "3h", "2d". */
export function formatRelativeTime(ms: number, now: number = Date.now()): string {
  const minutes = Math.round((now - ms) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m`;
  if (minutes < 1440) return `${Math.floor(minutes / 60)}h`;
  return `${Math.floor(minutes / 1440)}d`;
}

/** 1024 steps, one decimal below 10: 1536 reads "1.5 KB", 5 reads "5.0 B". */
export function formatTransferSize(bytes: number): string {
  if (!(bytes > 0)) return '0 B';
  const units = ['B', 'KB', 'MB', 'GB'];
  const index = Math.min(3, Math.floor(Math.log(bytes) / Math.log(1024)));
  const value = bytes / 1024 ** index;
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${units[index]}`;
}
