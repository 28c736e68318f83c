/**
 * Measured aspect ratios of entry images, kept for the page's life so that reopening the panel
 * or scrolling back never measures or re-flows a tile again.
 */
import { createContext, useContext, useSyncExternalStore } from 'react';

export class ImageAspectRatioCache {
  private readonly ratios = new Map<string, number>();
  private readonly listeners = new Set<(id: string) => void>();
  private epochValue = 0;

  peek(id: string): number | undefined {
    return this.ratios.get(id);
  }

  /** Ignores non-finite, non-positive and unchanged ratios. */
  report(id: string, ratio: number): void {
    if (!Number.isFinite(ratio) || ratio <= 0 || this.ratios.get(id) === ratio) return;
    this.ratios.set(id, ratio);
    this.epochValue++;
    for (const listener of [...this.listeners]) listener(id);
  }

  subscribe = (listener: (id: string) => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  epoch = (): number => this.epochValue;
}

export const ImageAspectRatioCacheContext = createContext<ImageAspectRatioCache>(new ImageAspectRatioCache());

export function useImageAspectRatioCache(): ImageAspectRatioCache {
  return useContext(ImageAspectRatioCacheContext);
}

/** A counter that grows with every change of the cache; the wall repacks on it. */
export function useQuickPanelImageAspectRatioEpoch(): number {
  const cache = useImageAspectRatioCache();
  return useSyncExternalStore(cache.subscribe, cache.epoch);
}
