import { useEffect, useRef } from 'react';
import { listen } from '@/lib/ipc';
import { commands } from '@/lib/commands';
import { createLogger } from '@/lib/logger';

const log = createLogger('use-ui-navigate-listener');

export const NAVIGATION_WHITELIST: readonly string[] = ['/settings'];

export function useUINavigateListener(onNavigate: (route: string) => void): void {
  const navigate = useRef(onNavigate);
  navigate.current = onNavigate;
  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | null = null;

    commands
      .takePendingNavigation()
      .then((route) => {
        if (disposed || route === null || route === undefined) return;
        if (NAVIGATION_WHITELIST.includes(route)) navigate.current(route);
        else log.warn({ route }, 'Blocked pending navigation to non-whitelisted route');
      })
      .catch((error: unknown) => log.error({ error: String(error) }, 'Failed to drain pending navigation'));

    listen<string>('ui://navigate', ({ payload }) => {
      // Drop the pending copy so it cannot leak into the next start, which must land on home.
      commands.takePendingNavigation().catch(() => {});
      if (typeof payload === 'string' && NAVIGATION_WHITELIST.includes(payload)) navigate.current(payload);
      else log.warn({ route: payload }, 'Blocked navigation to non-whitelisted route');
    })
      .then((fn) => {
        if (disposed) fn();
        else unlisten = fn;
      })
      .catch((error: unknown) => log.error({ error: String(error) }, 'Failed to listen for navigation'));

    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);
}
