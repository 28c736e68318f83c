import { useEffect, useState } from 'react';
import { daemonWs } from '@/lib/daemon-ws';
import { commands, listen } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';
import { pollWhileVisible } from '@/lib/visible-interval';
import { latestWins, useGeneration } from './useLatestCheck';

const log = createLogger('content-lock');

export const CONTENT_LOCK_POLL_INTERVAL_MS = 5000;

/**
 * Whether this window may show clipboard content, as the shell answers it. Unknown (null) until
 * the shell has answered for the current generation; any doubt keeps content hidden. `failed`
 * tells a check that could not be made apart from a lock that is closed: the answer is false
 * either way, but only a closed lock is the user's to open.
 */
export function useContentUnlocked(enabled = true): {
  unlocked: boolean | null;
  failed: boolean;
  refresh: () => void;
} {
  const { generation, refresh } = useGeneration(enabled);
  const [result, setResult] = useState<{ generation: object; unlocked: boolean; failed: boolean } | null>(
    null,
  );

  useEffect(() => {
    if (!enabled) return;
    let active = true;
    // An unchanged answer keeps the same result, so the polls do not render the window again.
    const answer = (unlocked: boolean, failed = false) =>
      setResult((previous) =>
        previous?.generation === generation && previous.unlocked === unlocked && previous.failed === failed
          ? previous
          : { generation, unlocked, failed },
      );
    const check = latestWins(
      () => commands.getContentUnlocked(),
      () => active,
      (unlocked) => answer(unlocked === true),
      (error) => {
        log.warn({ error: errorText(error) }, 'Could not verify content access; keeping content hidden');
        answer(false, true);
      },
    );

    check();
    let unlisten: (() => void) | null = null;
    listen('content-lock-changed', () => check()).then(
      (stop) => {
        if (!active) {
          stop();
          return;
        }
        unlisten = stop;
        // A change between the first check and the listener's registration would be missed.
        check();
      },
      (error: unknown) =>
        log.warn(
          { error: errorText(error) },
          'Content lock listener unavailable; status checks remain active',
        ),
    );
    const unsubscribe = daemonWs.subscribe(['encryption'], () => check());
    const stopPolling = pollWhileVisible(check, CONTENT_LOCK_POLL_INTERVAL_MS);
    const onFocus = () => check();
    window.addEventListener('focus', onFocus);

    return () => {
      active = false;
      stopPolling();
      window.removeEventListener('focus', onFocus);
      unsubscribe();
      unlisten?.();
    };
  }, [enabled, generation]);

  const current = enabled && result?.generation === generation ? result : null;
  return { unlocked: current?.unlocked ?? null, failed: current?.failed ?? false, refresh };
}
