/** Entry pictures as addresses an image element can show without the session token. */
import { useEffect, useState } from 'react';
import { getClipboardEntryResource, getResourceImageUrl } from '@/api/clipboard-items';
import { getBlobImageObjectUrl } from '@/api/daemon/image-cache';
import { pageServices } from '@/services/registry';
import { INLINE_PREVIEW_MAX_BYTES } from './preview-loader';

async function askDescriptor(entryId: string): Promise<string | null> {
  const resource = await getClipboardEntryResource(entryId);
  if (resource && typeof resource.sizeBytes === 'number')
    pageServices().history.descriptors.sizes.set(entryId, resource.sizeBytes);
  return resource ? getResourceImageUrl(resource) : null;
}

export function invalidateResourceImageDescriptor(entryId: string): void {
  pageServices().history.descriptors.invalidate(entryId);
}

/** The entry's descriptor: cached at once (even disabled), else asked once and kept; failures retry. */
export function useResourceImageDescriptor(
  entryId: string | null | undefined,
  enabled = true,
): string | null {
  const cache = pageServices().history.descriptors;
  const [found, setFound] = useState<{ entryId: string; descriptor: string | null } | null>(null);
  useEffect(() => {
    if (!entryId || !enabled || cache.values.has(entryId)) return;
    let live = true;
    cache
      .lookup(entryId, askDescriptor)
      .then((descriptor) => {
        if (live) setFound({ entryId, descriptor });
      })
      .catch(() => {
        if (live) setFound({ entryId, descriptor: null });
      });
    return () => {
      live = false;
    };
  }, [entryId, enabled, cache]);
  if (!entryId) return null;
  if (cache.values.has(entryId)) return cache.values.get(entryId) ?? null;
  // A reused row never shows the previous entry's descriptor.
  return found?.entryId === entryId ? found.descriptor : null;
}

/** A displayable address for a descriptor; tied to the descriptor it was made for. */
export function useBlobImageObjectUrl(descriptor: string | null | undefined, enabled = true): string | null {
  const [resolved, setResolved] = useState<{ descriptor: string; url: string | null } | null>(null);
  const isData = !!descriptor && descriptor.startsWith('data:');
  useEffect(() => {
    if (!descriptor || !enabled || isData) return;
    let live = true;
    void getBlobImageObjectUrl(descriptor).then((url) => {
      if (live) setResolved({ descriptor, url });
    });
    return () => {
      live = false;
    };
  }, [descriptor, enabled, isData]);
  if (!descriptor || !enabled) return null;
  if (isData) return descriptor;
  return resolved?.descriptor === descriptor ? resolved.url : null;
}

/** A card's picture: never the bytes of an original above the inline limit. */
export function useResourceImageUrl(entryId: string | null | undefined, enabled = true): string | null {
  const descriptor = useResourceImageDescriptor(entryId, enabled);
  const size = entryId ? pageServices().history.descriptors.sizes.get(entryId) : undefined;
  const small = size === undefined || size <= INLINE_PREVIEW_MAX_BYTES;
  return useBlobImageObjectUrl(descriptor, enabled && small);
}
