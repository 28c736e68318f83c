import { useCallback, useMemo, useState } from 'react';

/**
 * The generation rule the content-lock hooks share: an answer belongs to the generation it was
 * asked for, and a new generation (switched on or off, or refreshed) makes the answer unknown
 * until the next reply.
 */
export function useGeneration(enabled: boolean): { generation: object; refresh: () => void } {
  const [revision, setRevision] = useState(0);
  // A fresh identity per change: toggling off and on again never revives the old answer.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const generation = useMemo(() => ({}), [enabled, revision]);
  const refresh = useCallback(() => setRevision((value) => value + 1), []);
  return { generation, refresh };
}

/**
 * Wraps a query so that only the most recently started call may report, and nothing reports
 * once `isActive` turns false.
 */
export function latestWins<T>(
  query: () => Promise<T>,
  isActive: () => boolean,
  onReply: (value: T) => void,
  onFailure: (error: unknown) => void,
): () => void {
  let latest = 0;
  return () => {
    latest += 1;
    const id = latest;
    query().then(
      (value) => {
        if (isActive() && id === latest) onReply(value);
      },
      (error: unknown) => {
        if (isActive() && id === latest) onFailure(error);
      },
    );
  };
}
