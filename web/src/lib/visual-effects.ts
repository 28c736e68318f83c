/**
 * Minimal visual-effects store: the reduced-motion flag every animated component follows. The
 * appearance engine replaces the source of the flag; the subscription shape stays.
 */
import { useSyncExternalStore } from 'react';

interface VisualEffectsSnapshot {
  reducedMotion: boolean;
  lowEffects: boolean;
}

let snapshot: VisualEffectsSnapshot = { reducedMotion: false, lowEffects: false };
const listeners = new Set<() => void>();

function set(next: VisualEffectsSnapshot): void {
  if (next.reducedMotion === snapshot.reducedMotion && next.lowEffects === snapshot.lowEffects) return;
  snapshot = next;
  document.documentElement.dataset.zqEffects = next.lowEffects ? 'low' : 'full';
  document.documentElement.dataset.zqMotion = next.reducedMotion ? 'reduced' : 'full';
  for (const listener of [...listeners]) listener();
}

export function initializeVisualEffects(): () => void {
  const query = window.matchMedia?.('(prefers-reduced-motion: reduce)');
  const apply = () => set({ ...snapshot, reducedMotion: query?.matches ?? false });
  apply();
  query?.addEventListener?.('change', apply);
  return () => query?.removeEventListener?.('change', apply);
}

export const visualEffectsStore = {
  getSnapshot: () => snapshot,
  subscribe: (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  setForTests: set,
};

export function useReducedMotion(): boolean {
  return useSyncExternalStore(
    visualEffectsStore.subscribe,
    () => visualEffectsStore.getSnapshot().reducedMotion,
  );
}
