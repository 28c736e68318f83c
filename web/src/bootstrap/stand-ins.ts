/**
 * Signals the view rule reads from screens that arrive later (setup store, profile recovery,
 * content lock, space readiness). Each gives the smallest honest answer until its owner lands.
 */
import { useEffect, useState, useSyncExternalStore } from 'react';
import { getSetupState } from '@/api/daemon/setup';
import type { SetupFlow } from '@/components/app/app-state';
import type { SpaceReadiness } from '@/components/app/app-content-state';

interface SetupStoreSnapshot {
  hydrated: boolean;
  flow: SetupFlow;
  rePairingRequired: boolean;
}

let setupSnapshot: SetupStoreSnapshot = {
  hydrated: false,
  flow: { kind: 'loading' },
  rePairingRequired: false,
};
const setupListeners = new Set<() => void>();
let setupLoading = false;

function setSetup(next: SetupStoreSnapshot): void {
  setupSnapshot = next;
  for (const listener of [...setupListeners]) listener();
}

export const setupStore = {
  getSnapshot: () => setupSnapshot,
  subscribe: (listener: () => void) => {
    setupListeners.add(listener);
    return () => setupListeners.delete(listener);
  },
  hydrateFromDaemon(): void {
    if (setupLoading || setupSnapshot.hydrated) return;
    setupLoading = true;
    getSetupState()
      .then((state) =>
        setSetup({
          hydrated: true,
          flow: { kind: state.hasCompleted ? 'completed' : 'entry', completion: null },
          rePairingRequired: state.rePairingRequired === true,
        }),
      )
      .catch(() =>
        setSetup({ hydrated: true, flow: { kind: 'entry', completion: null }, rePairingRequired: false }),
      )
      .finally(() => {
        setupLoading = false;
      });
  },
  markCompleted(): void {
    setSetup({ ...setupSnapshot, hydrated: true, flow: { kind: 'completed', completion: null } });
  },
};

export function useSetupStore(): SetupStoreSnapshot {
  return useSyncExternalStore(setupStore.subscribe, setupStore.getSnapshot);
}

/** Profile recovery: background work counts as ready once the daemon connection is up. */
export function useProfileRecovery(enabled: boolean): {
  backgroundReady: boolean | null;
  recoveryFailed: boolean;
  refetch: () => void;
} {
  return { backgroundReady: enabled ? true : null, recoveryFailed: false, refetch: () => {} };
}

/** Content lock: granted once asked, until the content-lock commands arrive. */
export function useContentUnlocked(enabled: boolean): {
  contentUnlocked: boolean | null;
  refetch: () => void;
} {
  const [asked, setAsked] = useState(false);
  useEffect(() => {
    if (enabled) setAsked(true);
  }, [enabled]);
  return { contentUnlocked: enabled && asked ? true : null, refetch: () => {} };
}

export function useSpaceReadiness(): SpaceReadiness {
  return 'ready';
}

/** The desktop theme: settles at once with the default theme until the theme engine lands. */
export function initializeWindowTheme(): Promise<void> {
  try {
    const dark = window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
    document.documentElement.classList.toggle('dark', dark);
  } catch (error) {
    console.warn('[theme] failed to apply default theme:', error);
  }
  return Promise.resolve();
}
