import { useEffect } from 'react';

/**
 * Escape anywhere in the page hides the quick panel while `enabled`. `dismiss` does the hiding and
 * may decline (returns false) to leave the key to whoever else handles it.
 *
 * The key is claimed: a key the page leaves unhandled goes back to GTK once the page answers, and
 * when the window is hidden by then, the next show's first key (the Enter that should paste) goes
 * to GTK instead of the page (see modifier-keys.ts).
 */
export function useEscapeDismisses(enabled: boolean, dismiss: () => boolean | void): void {
  useEffect(() => {
    if (!enabled) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || dismiss() === false) return;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [enabled, dismiss]);
}
