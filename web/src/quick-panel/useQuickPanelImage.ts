/** An entry's thumbnail address and its measured aspect ratio, for list rows and wall tiles. */
import { useEffect, useState } from 'react';
import { useResourceImageUrl } from '@/components/clipboard/preview/image-hooks';
import { useImageAspectRatioCache } from './image-aspect-cache';

export function useQuickPanelImage(
  entryId: string | null,
  enabled: boolean,
): { imageUrl: string | null; ratio: number | undefined } {
  const cache = useImageAspectRatioCache();
  const imageUrl = useResourceImageUrl(entryId, enabled);
  const [state, setState] = useState(() => ({
    id: entryId,
    ratio: entryId ? cache.peek(entryId) : undefined,
  }));
  // Rows are reused when the filter changes: a new id reads its ratio during this render.
  let current = state;
  if (state.id !== entryId) {
    current = { id: entryId, ratio: entryId ? cache.peek(entryId) : undefined };
    setState(current);
  }
  useEffect(() => {
    if (!entryId) return;
    setState((previous) => {
      const ratio = cache.peek(entryId);
      return previous.id === entryId && previous.ratio === ratio ? previous : { id: entryId, ratio };
    });
    return cache.subscribe((id) => {
      if (id !== entryId) return;
      const ratio = cache.peek(entryId);
      setState((previous) =>
        previous.id === entryId && previous.ratio === ratio ? previous : { id: entryId, ratio },
      );
    });
  }, [cache, entryId]);
  return { imageUrl, ratio: current.ratio };
}
