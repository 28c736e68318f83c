import { useEffect, useState } from 'react';
import { daemonWs } from '@/lib/daemon-ws';
import { commands } from '@/lib/ipc';
import type { ProfileRecoveryResponse } from '@/lib/ipc-bindings.generated';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';
import { pollWhileVisible } from '@/lib/visible-interval';
import { latestWins, useGeneration } from './useLatestCheck';

const log = createLogger('profile-recovery');

export const PROFILE_RECOVERY_POLL_INTERVAL_MS = 5000;

interface Result {
  generation: object;
  status: ProfileRecoveryResponse | null;
  failed: boolean;
}

/** The daemon's profile-recovery status, kept current while `enabled`. */
export function useProfileRecovery(enabled: boolean): {
  status: ProfileRecoveryResponse | null;
  failed: boolean;
  refresh: () => void;
} {
  const { generation, refresh } = useGeneration(enabled);
  const [result, setResult] = useState<Result | null>(null);

  useEffect(() => {
    if (!enabled) return;
    let active = true;
    // The status is plain data off the bridge; an answer equal to the last keeps the same result,
    // so the polls do not render the whole window again while nothing changes.
    const answer = (status: ProfileRecoveryResponse | null, failed: boolean) =>
      setResult((previous) =>
        previous?.generation === generation &&
        previous.failed === failed &&
        JSON.stringify(previous.status) === JSON.stringify(status)
          ? previous
          : { generation, status, failed },
      );
    const check = latestWins(
      () => commands.getProfileRecovery(),
      () => active,
      (status) => answer(status, false),
      (error) => {
        log.warn({ error: errorText(error) }, 'Profile recovery query failed; keeping content hidden');
        answer(null, true);
      },
    );
    check();
    const unsubscribe = daemonWs.subscribe(['encryption', 'system'], () => check());
    const stopPolling = pollWhileVisible(check, PROFILE_RECOVERY_POLL_INTERVAL_MS);
    return () => {
      active = false;
      stopPolling();
      unsubscribe();
    };
  }, [enabled, generation]);

  const current = enabled && result?.generation === generation ? result : null;
  return { status: current?.status ?? null, failed: current?.failed ?? false, refresh };
}
