import { createLogger } from '@/lib/logger';
import { daemonClient } from './client';

const log = createLogger('blob-image-cache');
export const IMAGE_CACHE_LIMIT = 128;

// Object URLs rather than token-bearing daemon URLs: an image element cannot renew an expired
// session, while an object URL stays valid for the life of the page.
const cache = new Map<string, string>();
const pending = new Map<string, Promise<string | null>>();

export function getBlobImageObjectUrl(path: string): Promise<string | null> {
  const hit = cache.get(path);
  if (hit !== undefined) {
    cache.delete(path);
    cache.set(path, hit);
    return Promise.resolve(hit);
  }
  const inFlight = pending.get(path);
  if (inFlight) return inFlight;
  const fetching = daemonClient
    .fetchBlob(path)
    .then((blob) => {
      const url = URL.createObjectURL(blob);
      cache.set(path, url);
      while (cache.size > IMAGE_CACHE_LIMIT) {
        const oldest = cache.keys().next().value as string;
        URL.revokeObjectURL(cache.get(oldest)!);
        cache.delete(oldest);
      }
      return url;
    })
    .catch((error: unknown) => {
      log.error({ path, error: String(error) }, 'failed to fetch blob image');
      return null;
    })
    .finally(() => pending.delete(path));
  pending.set(path, fetching);
  return fetching;
}

export function clearImageCacheForTests(): void {
  cache.clear();
  pending.clear();
}
