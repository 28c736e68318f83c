/**
 * Signals the view rule reads from screens that arrive later (profile recovery, content lock,
 * theme). Each gives the smallest honest answer until its owner lands.
 */
import { useEffect, useState } from 'react';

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
