/**
 * One desktop notification per thing that needs the user, once per page load: a key stays
 * notified for the life of the page, and a key in flight is not sent twice by overlapping
 * snapshots. Without permission the keys are tried again with the next snapshot.
 */
import i18n from '@/i18n';
import { isPermissionGranted, sendNotification, type NotificationOptions } from '@/lib/notification';
import type { DeviceTrustSnapshot } from './device-trust-types';

export const DEVICE_TRUST_NOTIFICATION_ID = 21021;

export function deviceTrustNotificationKeys(snapshot: DeviceTrustSnapshot): string[] {
  const keys: string[] = [];
  if (snapshot.currentChange?.changeId) keys.push(`change:${snapshot.currentChange.changeId}`);
  for (const device of snapshot.devices ?? []) {
    if (device.compatibility === 'upgrade_required') keys.push(`upgrade:${device.deviceId}`);
    if (device.groupRelationship === 'diverged') keys.push(`diverged:${device.deviceId}`);
    if (device.groupRelationship === 'unverifiable') keys.push(`unverifiable:${device.deviceId}`);
  }
  return keys;
}

export interface DeviceTrustNotifierDeps {
  isPermissionGranted(): Promise<boolean>;
  send(options: NotificationOptions): Promise<void>;
  t(key: string): string;
}

export function createDeviceTrustNotifier(deps: DeviceTrustNotifierDeps) {
  const notified = new Set<string>();
  const inFlight = new Set<string>();
  return async function notify(snapshot: DeviceTrustSnapshot): Promise<void> {
    const keys = deviceTrustNotificationKeys(snapshot).filter((k) => !notified.has(k) && !inFlight.has(k));
    if (keys.length === 0) return;
    keys.forEach((k) => inFlight.add(k));
    try {
      if (!(await deps.isPermissionGranted())) return;
      await deps.send({
        id: DEVICE_TRUST_NOTIFICATION_ID,
        title: deps.t('deviceTrust.notification.title'),
        body: deps.t(
          snapshot.currentChange
            ? 'deviceTrust.notification.changeBody'
            : 'deviceTrust.notification.relationshipBody',
        ),
      });
      keys.forEach((k) => notified.add(k));
    } catch {
      // A notification is a courtesy; the decision still waits in the window.
    } finally {
      keys.forEach((k) => inFlight.delete(k));
    }
  };
}

let pageNotifier: ReturnType<typeof createDeviceTrustNotifier> | null = null;

export function notifyDeviceTrustSnapshot(snapshot: DeviceTrustSnapshot): Promise<void> {
  pageNotifier ??= createDeviceTrustNotifier({
    isPermissionGranted,
    send: sendNotification,
    t: (key) => i18n.t(key),
  });
  return pageNotifier(snapshot);
}
