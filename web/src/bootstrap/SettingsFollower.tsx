import { useEffect } from 'react';
import { getSettings } from '@/api/daemon/settings';
import { listen } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { applyLoadedSettings } from '@/lib/settings-follow';
import { useDaemonConnected } from '@/lib/daemon-ws-bootstrap';

const log = createLogger('settings-follow');

/**
 * Loads the daemon settings once connected and again whenever the shell says they changed. The
 * settings screens bring the full settings provider; this keeps language and telemetry right now.
 */
export function SettingsFollower() {
  const daemonBootstrapReady = useDaemonConnected();
  useEffect(() => {
    if (!daemonBootstrapReady) return;
    let disposed = false;
    const load = () =>
      getSettings()
        .then((settings) => (disposed ? undefined : applyLoadedSettings(settings)))
        .catch((error: unknown) => log.warn({ error: String(error) }, 'loading settings failed'));
    void load();
    let unlisten: (() => void) | undefined;
    void listen('settings://changed', () => void load()).then((fn) => {
      if (disposed) fn();
      else unlisten = fn;
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, [daemonBootstrapReady]);
  return null;
}
