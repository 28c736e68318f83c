// Devices as the stand-in daemon lists them, and this device a member of a space that is set up.

/** This device, in every page test that shows devices. */
export const LOCAL = 'local-device-0001';

/** A paired device as the daemon's member list shows it. */
export const member = (
  peerId,
  deviceName,
  connected,
  channel = connected ? 'direct' : 'offline',
  extra = {},
) => ({
  peerId,
  deviceName,
  pairingState: 'Trusted',
  lastSeenAtMs: null,
  connected,
  channel,
  connectionAddress: null,
  ...extra,
});

/** A device in the space's trust list, active and compatible. */
export const trusted = (deviceId, displayName, extra = {}) => ({
  deviceId,
  displayName,
  isLocal: deviceId === LOCAL,
  membership: 'active',
  groupRelationship: 'in_group',
  compatibility: 'compatible',
  ...extra,
});

/**
 * The daemon ready and unlocked, its set-up done on this device named "Desk", with `pairedDevices`
 * as its members and `devices` as the space's trust list.
 */
export async function seedSpaceMember(daemon, { pairedDevices, devices }) {
  await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
  await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
  await daemon.setData('setup.state', {
    hasCompleted: true,
    currentInvitation: null,
    deviceName: 'Desk',
    rePairingRequired: false,
  });
  await daemon.setData('device.me', { peerId: LOCAL, deviceName: 'Desk' });
  await daemon.setData('pairedDevices', pairedDevices);
  await daemon.setData('setup.trust', {
    localDeviceId: LOCAL,
    localMembership: 'active',
    devices,
    currentJoin: null,
  });
}
