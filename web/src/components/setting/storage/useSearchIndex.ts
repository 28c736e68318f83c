import { useCallback, useEffect, useRef, useState } from 'react';
import { getSearchStatus, triggerSearchRebuild } from '@/api/daemon/search';
import { errorText } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';

const log = createLogger('search-index-settings');

export const SEARCH_STATUS_POLL_MS = 2000;

export interface SearchStatusData {
  state: 'ready' | 'rebuilding' | 'unavailable';
  reason: string | null;
  lastRebuildStartedAtMs: number | null;
  lastRebuildCompletedAtMs: number | null;
}

const STATES = new Set(['ready', 'rebuilding', 'unavailable']);

function readStatus(reply: unknown): SearchStatusData {
  const data = (
    reply && typeof reply === 'object' && 'data' in reply ? (reply as { data: unknown }).data : reply
  ) as Partial<SearchStatusData> | null;
  // An unknown state reads as unavailable: the page never guesses that an index is usable.
  if (!data || typeof data !== 'object') throw new Error('malformed search status');
  const number = (value: unknown) => (typeof value === 'number' ? value : null);
  return {
    state: STATES.has(data.state as string) ? (data.state as SearchStatusData['state']) : 'unavailable',
    reason: typeof data.reason === 'string' ? data.reason : null,
    lastRebuildStartedAtMs: number(data.lastRebuildStartedAtMs),
    lastRebuildCompletedAtMs: number(data.lastRebuildCompletedAtMs),
  };
}

export function useSearchIndex(): {
  status: SearchStatusData | null;
  rebuilding: boolean;
  rebuild: () => void;
} {
  const [status, setStatus] = useState<SearchStatusData | null>(null);
  const [starting, setStarting] = useState(false);
  const startingRef = useRef(false);
  const [revision, setRevision] = useState(0);
  const mounted = useRef(true);
  const statusRef = useRef<SearchStatusData | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    let active = true;
    let fetching = false;
    let timer: ReturnType<typeof setInterval> | null = null;
    const stop = () => {
      if (timer !== null) clearInterval(timer);
      timer = null;
    };
    const settle = () => {
      if (revision > 0) {
        startingRef.current = false;
        setStarting(false);
      }
    };
    const tick = () => {
      if (fetching) return;
      fetching = true;
      getSearchStatus().then(
        (reply) => {
          fetching = false;
          if (!active) return;
          try {
            const next = readStatus(reply);
            statusRef.current = next;
            setStatus(next);
            if (next.state !== 'rebuilding') stop();
          } catch (error) {
            log.warn({ error: errorText(error) }, 'Failed to load search index status');
            statusRef.current = null;
            setStatus(null);
            stop();
          }
          settle();
        },
        (error: unknown) => {
          fetching = false;
          if (!active) return;
          log.warn({ error: errorText(error) }, 'Failed to load search index status');
          statusRef.current = null;
          setStatus(null);
          stop();
          settle();
        },
      );
    };
    tick();
    timer = setInterval(tick, SEARCH_STATUS_POLL_MS);
    return () => {
      active = false;
      stop();
    };
  }, [revision]);

  const rebuild = useCallback(() => {
    if (startingRef.current || statusRef.current?.state === 'rebuilding') return;
    startingRef.current = true;
    setStarting(true);
    triggerSearchRebuild().then(
      () => {
        if (mounted.current) setRevision((value) => value + 1);
      },
      (error: unknown) => {
        log.warn({ error: errorText(error) }, 'Failed to trigger search index rebuild');
        startingRef.current = false;
        if (mounted.current) setStarting(false);
      },
    );
  }, []);

  return { status, rebuilding: starting || status?.state === 'rebuilding', rebuild };
}
