import { useEffect } from 'react';
import { currentWindow } from '@/lib/bridge';
import { onNotificationAction } from '@/lib/notification';
import { usePlatform } from '@/lib/platform';
import { DEVICE_TRUST_NOTIFICATION_ID, notifyDeviceTrustSnapshot } from './device-trust-notifications';
import type { DeviceTrustSnapshot } from './device-trust-types';

/** Show, un-minimise and focus; the decision stays in the window whatever fails. */
async function bringMainWindowForward(): Promise<void> {
  const win = currentWindow();
  for (const step of [win.show, win.unminimize, win.setFocus]) {
    try {
      await step();
    } catch {
      // Ignored: a window manager may refuse focus.
    }
  }
}

export function useDeviceTrustDesktopEffects(snapshot: DeviceTrustSnapshot | null): void {
  const { isShellWebview } = usePlatform();

  useEffect(() => {
    if (!snapshot) return;
    void notifyDeviceTrustSnapshot(snapshot);
    if (isShellWebview && snapshot.currentChange) void bringMainWindowForward();
  }, [snapshot, isShellWebview]);

  useEffect(() => {
    if (!isShellWebview) return;
    let unmounted = false;
    let stop: (() => void) | null = null;
    onNotificationAction((id) => {
      if (id === DEVICE_TRUST_NOTIFICATION_ID) void bringMainWindowForward();
    }).then(
      (unlisten) => {
        // Registered after the host went away: let go at once.
        if (unmounted) unlisten();
        else stop = unlisten;
      },
      () => {},
    );
    return () => {
      unmounted = true;
      stop?.();
    };
  }, [isShellWebview]);
}
