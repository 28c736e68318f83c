import { createLogger } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import type { DaemonClient } from './client';

const log = createLogger('blob-image-cache');
export const IMAGE_CACHE_LIMIT = 128;

/**
 * Daemon images as object URLs rather than token-bearing daemon URLs: an image element cannot
 * renew an expired session, while an object URL stays valid for the life of the page.
 */
export class BlobImageCache {
  private readonly cache = new Map<string, string>();
  private readonly pending = new Map<string, Promise<string | null>>();

  constructor(private readonly daemon: Pick<DaemonClient, 'fetchBlob'>) {}

  objectUrl(path: string): Promise<string | null> {
    const hit = this.cache.get(path);
    if (hit !== undefined) {
      this.cache.delete(path);
      this.cache.set(path, hit);
      return Promise.resolve(hit);
    }
    const inFlight = this.pending.get(path);
    if (inFlight) return inFlight;
    const fetching = this.daemon
      .fetchBlob(path)
      .then((blob) => {
        const url = URL.createObjectURL(blob);
        this.cache.set(path, url);
        while (this.cache.size > IMAGE_CACHE_LIMIT) {
          const oldest = this.cache.keys().next().value as string;
          URL.revokeObjectURL(this.cache.get(oldest)!);
          this.cache.delete(oldest);
        }
        return url;
      })
      .catch((error: unknown) => {
        log.error({ path, error: String(error) }, 'failed to fetch blob image');
        return null;
      })
      .finally(() => this.pending.delete(path));
    this.pending.set(path, fetching);
    return fetching;
  }
}

export function getBlobImageObjectUrl(path: string): Promise<string | null> {
  return pageServices().imageCache.objectUrl(path);
}
