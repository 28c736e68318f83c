/** The device-trust snapshot as the devices page's rows read it. */
import type { DeviceTrustRelationship, DeviceTrustSnapshot } from './device-trust-types';

/** The tone of a device row's status dot. */
export type StatusDotTone = 'success' | 'warning' | 'info' | 'off';

export type DeviceRowStatusKind =
  | 'paused'
  | 'unknown'
  | 'recently_active'
  | 'online'
  | 'offline'
  | 'waiting_for_update'
  | 'removing'
  | 'recovery_required'
  | 'removed'
  | 'removal_notification_pending'
  | 'diverged';

export interface DeviceRowStatus {
  kind: DeviceRowStatusKind;
  label: string;
  description?: string;
}

export interface DeviceTrustListView<Peer> {
  peers: Peer[];
  relationshipsByDeviceId: Map<string, DeviceTrustRelationship>;
  localRelationship: DeviceTrustRelationship | null;
  removedDevices: DeviceTrustRelationship[];
}

export function buildDeviceTrustListView<Peer>(
  peers: Peer[],
  snapshot: DeviceTrustSnapshot | null | undefined,
): DeviceTrustListView<Peer> {
  const devices = snapshot?.devices ?? [];
  return {
    peers,
    relationshipsByDeviceId: new Map(devices.map((d) => [d.deviceId, d])),
    localRelationship: devices.find((d) => d.isLocal) ?? null,
    removedDevices: devices.filter(
      (d) =>
        !d.isLocal &&
        d.membership === 'removed' &&
        d.groupRelationship === 'awaiting_removal_acknowledgement',
    ),
  };
}

const S = 'deviceTrust.status';

export function getDeviceTrustStatus(
  relationship: DeviceTrustRelationship | null | undefined,
  t: (key: string) => string,
): { tone: StatusDotTone; status: DeviceRowStatus } | undefined {
  if (!relationship) return undefined;
  switch (relationship.groupRelationship) {
    case 'awaiting_removal_acknowledgement':
      return {
        tone: 'info',
        status: {
          kind: 'removal_notification_pending',
          label: t(`${S}.removalPending`),
          description: t(`${S}.removalPendingDescription`),
        },
      };
    case 'diverged':
      return { tone: 'warning', status: { kind: 'diverged', label: t(`${S}.diverged`) } };
    case 'unverifiable':
      return { tone: 'warning', status: { kind: 'recovery_required', label: t(`${S}.unverifiable`) } };
  }
  if (relationship.compatibility === 'upgrade_required')
    return { tone: 'warning', status: { kind: 'waiting_for_update', label: t(`${S}.updateRequired`) } };
  if (relationship.groupRelationship === 'pending_local_decision')
    return { tone: 'warning', status: { kind: 'removing', label: t(`${S}.needsReview`) } };
  return undefined;
}
