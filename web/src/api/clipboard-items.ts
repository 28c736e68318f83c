import { getClipboardEntryResource, toggleFavorite, type ClipboardResource } from './daemon/clipboard';
import { daemonClient } from './daemon/client';
import { createLogger } from '@/lib/logger';

const log = createLogger('clipboard-items');

export type Filter = 'all' | 'favorited' | 'text' | 'image' | 'richtext' | 'link' | 'code' | 'file';

export function filterToContentTypes(filter: Filter): string | undefined {
  if (filter === 'richtext') return 'html';
  if (filter === 'text' || filter === 'file') return filter;
  // Images are found by tag: an image file is stored as a file.
  return undefined;
}

export function filterToTags(filter: Filter): string | undefined {
  return filter === 'link' || filter === 'code' || filter === 'favorited' || filter === 'image'
    ? filter
    : undefined;
}

function decodeBase64Utf8(data: string): string {
  const binary = atob(data);
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder('utf-8').decode(bytes);
}

export async function fetchClipboardResourceText(resource: ClipboardResource): Promise<string> {
  try {
    // An empty inline text is a text, not an absent one.
    if (resource.inlineData !== null && resource.inlineData !== undefined)
      return decodeBase64Utf8(resource.inlineData);
    if (resource.url) return await (await daemonClient.fetchBlob(resource.url)).text();
    throw new Error('Resource has neither inlineData nor url');
  } catch (error) {
    log.error({ error: String(error) }, 'Failed to fetch clipboard resource text');
    throw error;
  }
}

export function getResourceImageUrl(resource: ClipboardResource): string | null {
  if (resource.url) return resource.url;
  if (resource.inlineData !== null && resource.inlineData !== undefined)
    return `data:${resource.mimeType};base64,${resource.inlineData}`;
  return null;
}

export { getClipboardEntryResource };

export async function favoriteClipboardItem(id: string): Promise<true> {
  try {
    await toggleFavorite(id, true);
    return true;
  } catch (error) {
    log.error({ error: String(error) }, '收藏剪贴板条目失败');
    throw error;
  }
}

export async function unfavoriteClipboardItem(id: string): Promise<true> {
  try {
    await toggleFavorite(id, false);
    return true;
  } catch (error) {
    log.error({ error: String(error) }, '取消收藏剪贴板条目失败');
    throw error;
  }
}
