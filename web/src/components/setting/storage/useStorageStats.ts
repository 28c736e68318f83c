import { useCallback, useEffect, useRef, useState } from 'react';
import { getStorageStats, type StorageStats } from '@/api/storage';
import { errorMessage } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';

const log = createLogger('storage-stats');

function isStats(value: unknown): value is StorageStats {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return ['totalBytes', 'databaseBytes', 'vaultBytes', 'cacheBytes', 'logsBytes'].every(
    (key) => typeof record[key] === 'number' && Number.isFinite(record[key]),
  );
}

/** The daemon's storage figures; the newest refresh wins and a left section drops its answer. */
export function useStorageStats(): {
  stats: StorageStats | null;
  loading: boolean;
  error: string | null;
  refresh: () => void;
} {
  const [stats, setStats] = useState<StorageStats | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);
  const mounted = useRef(false);

  const refresh = useCallback(() => {
    if (!mounted.current) return;
    const mine = ++generation.current;
    setLoading(true);
    setError(null);
    getStorageStats().then(
      (value) => {
        if (!mounted.current || mine !== generation.current) return;
        if (!isStats(value)) {
          // A reply without numbers is a broken answer, not a storage of zero bytes.
          log.error({ error: 'malformed storage stats' }, 'Failed to load storage stats');
          setLoading(false);
          setError('malformed storage stats');
          return;
        }
        setStats(value);
        setLoading(false);
        setError(null);
      },
      (failure: unknown) => {
        if (!mounted.current || mine !== generation.current) return;
        log.error({ error: errorMessage(failure) }, 'Failed to load storage stats');
        setLoading(false);
        setError(errorMessage(failure));
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    refresh();
    return () => {
      mounted.current = false;
      generation.current += 1;
    };
  }, [refresh]);

  return { stats, loading, error, refresh };
}
