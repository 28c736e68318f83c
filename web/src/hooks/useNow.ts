import { useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { formatRelativeTime } from '@/lib/format';

export const NOW_TICK_MS = 30_000;

// One clock for the whole page, so every relative time changes together; it runs only while
// someone is subscribed.
let now = Date.now();
let timer: ReturnType<typeof setInterval> | null = null;
const subscribers = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  subscribers.add(listener);
  if (timer === null) {
    now = Date.now();
    timer = setInterval(() => {
      now = Date.now();
      for (const subscriber of [...subscribers]) subscriber();
    }, NOW_TICK_MS);
  }
  return () => {
    subscribers.delete(listener);
    if (subscribers.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

export function useNow(): number {
  return useSyncExternalStore(subscribe, () => now);
}

export function useRelativeTime(ms: number): string {
  const current = useNow();
  const { t } = useTranslation();
  return formatRelativeTime(ms, current, t);
}

export function sharedClockRunning(): boolean {
  return timer !== null;
}
