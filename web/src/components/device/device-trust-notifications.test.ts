import { describe, expect, it, vi } from 'vitest';
import {
  createDeviceTrustNotifier,
  DEVICE_TRUST_NOTIFICATION_ID,
  deviceTrustNotificationKeys,
} from './device-trust-notifications';
import type { DeviceTrustSnapshot } from './device-trust-types';

const device = (deviceId: string, groupRelationship: string, compatibility = 'compatible') => ({
  deviceId,
  displayName: deviceId,
  isLocal: false,
  membership: 'active',
  groupRelationship,
  compatibility,
});

const snapshot = (extra: Partial<DeviceTrustSnapshot> = {}): DeviceTrustSnapshot => ({
  localDeviceId: 'me',
  devices: [
    device('a', 'diverged'),
    device('b', 'unverifiable', 'upgrade_required'),
    device('c', 'in_group'),
  ],
  ...extra,
});

describe('device trust notifications', () => {
  it('keys a current change and every device that needs a look', () => {
    expect(deviceTrustNotificationKeys(snapshot({ currentChange: { changeId: 'x1' } }))).toEqual([
      'change:x1',
      'diverged:a',
      'upgrade:b',
      'unverifiable:b',
    ]);
  });

  it('sends once per key, and tries again after a refused permission', async () => {
    let granted = false;
    const send = vi.fn(async () => {});
    const notify = createDeviceTrustNotifier({ isPermissionGranted: async () => granted, send, t: (k) => k });
    await notify(snapshot());
    expect(send).not.toHaveBeenCalled();
    granted = true;
    await Promise.all([notify(snapshot()), notify(snapshot())]);
    await notify(snapshot());
    expect(send).toHaveBeenCalledTimes(1);
    expect(send).toHaveBeenCalledWith({
      id: DEVICE_TRUST_NOTIFICATION_ID,
      title: 'deviceTrust.notification.title',
      body: 'deviceTrust.notification.relationshipBody',
    });
    await notify(snapshot({ currentChange: { changeId: 'x2' } }));
    expect(send).toHaveBeenLastCalledWith(
      expect.objectContaining({ body: 'deviceTrust.notification.changeBody' }),
    );
  });

  it('swallows a failed send and lets the keys try again', async () => {
    const send = vi.fn().mockRejectedValueOnce(new Error('no server')).mockResolvedValue(undefined);
    const notify = createDeviceTrustNotifier({ isPermissionGranted: async () => true, send, t: (k) => k });
    await expect(notify(snapshot())).resolves.toBeUndefined();
    await notify(snapshot());
    expect(send).toHaveBeenCalledTimes(2);
  });
});
