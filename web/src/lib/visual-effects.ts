/**
 * Minimal visual-effects store: the reduced-motion flag every animated component follows. The
 * appearance engine replaces the source of the flag; the subscription shape stays.
 */
import { useSyncExternalStore } from 'react';
import { usePageServices } from '@/services/context';
import { pageServices, serviceAccessor } from '@/services/registry';

export interface VisualEffectsSnapshot {
  reducedMotion: boolean;
  lowEffects: boolean;
}

export interface VisualEffectsStore {
  getSnapshot(): VisualEffectsSnapshot;
  subscribe(listener: () => void): () => void;
  /** The appearance engine's entry: publishes a new flag set and marks the document with it. */
  set(next: VisualEffectsSnapshot): void;
}

export function createVisualEffectsStore(): VisualEffectsStore {
  let snapshot: VisualEffectsSnapshot = { reducedMotion: false, lowEffects: false };
  const listeners = new Set<() => void>();
  return {
    getSnapshot: () => snapshot,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      if (next.reducedMotion === snapshot.reducedMotion && next.lowEffects === snapshot.lowEffects) return;
      snapshot = next;
      document.documentElement.dataset.zqEffects = next.lowEffects ? 'low' : 'full';
      document.documentElement.dataset.zqMotion = next.reducedMotion ? 'reduced' : 'full';
      for (const listener of [...listeners]) listener();
    },
  };
}

/** The page's visual-effects store, owned by its services. */
export const visualEffectsStore: VisualEffectsStore = serviceAccessor((services) => services.visualEffects);

export function initializeVisualEffects(): () => void {
  const store = pageServices().visualEffects;
  const query = window.matchMedia?.('(prefers-reduced-motion: reduce)');
  const apply = () => store.set({ ...store.getSnapshot(), reducedMotion: query?.matches ?? false });
  apply();
  query?.addEventListener?.('change', apply);
  return () => query?.removeEventListener?.('change', apply);
}

export function useReducedMotion(): boolean {
  const store = usePageServices().visualEffects;
  return useSyncExternalStore(store.subscribe, () => store.getSnapshot().reducedMotion);
}
