/** The rules behind the device list and panels, kept apart from the views so they can be tested alone. */
import type { ContentTypes, MemberSyncPreferences, MemberSyncPreferencesPatch } from '@/api/daemon/members';
import { DEFAULT_SEND_CONTENT_TYPES } from '@/api/daemon/members';
import type { DeviceTrustRelationship, DeviceTrustSnapshot } from './device-trust-types';
import type { DeviceRowStatus, StatusDotTone } from './device-trust-view';

export type DerivedBadgeKind = 'lan' | 'relay' | 'offline' | 'unknown' | 'outOfLan';
export type PeerStatusTone = Extract<StatusDotTone, 'success' | 'info' | 'off'>;
export type DeviceIconKind = 'phone' | 'tablet' | 'laptop' | 'desktop';

export function deriveBadgeKind(
  channel: string | null | undefined,
  lanOnlyActive: boolean,
): DerivedBadgeKind {
  switch (channel) {
    case 'direct':
      return 'lan';
    case 'relay':
      return lanOnlyActive ? 'outOfLan' : 'relay';
    case 'offline':
      return lanOnlyActive ? 'outOfLan' : 'offline';
    default:
      return 'unknown';
  }
}

export function derivePeerStatusTone(channel: string | null | undefined, connected: boolean): PeerStatusTone {
  if (!connected) return 'off';
  if (channel === 'direct') return 'success';
  if (channel === 'relay') return 'info';
  return 'off';
}

export function getDeviceIcon(name: string | null | undefined): DeviceIconKind {
  const lower = (name ?? '').toLowerCase();
  if (['iphone', 'phone', 'android'].some((word) => lower.includes(word))) return 'phone';
  if (['ipad', 'tablet'].some((word) => lower.includes(word))) return 'tablet';
  if (['mac', 'macbook', 'pc', 'windows'].some((word) => lower.includes(word))) return 'laptop';
  return 'desktop';
}

export type ShownContentType = 'text' | 'image' | 'file' | 'link' | 'richText';
export interface ContentTypeEntry {
  type: ShownContentType;
  stem: string;
  state: 'editable' | 'coming_soon';
}

/** The content types the peer panel shows, in order; code snippets are not shown. */
export const contentTypeEntries: readonly ContentTypeEntry[] = [
  { type: 'text', stem: 'syncText', state: 'editable' },
  { type: 'image', stem: 'syncImage', state: 'editable' },
  { type: 'file', stem: 'syncFile', state: 'editable' },
  { type: 'link', stem: 'syncLink', state: 'editable' },
  { type: 'richText', stem: 'syncRichText', state: 'editable' },
];

export type SyncDirection = 'both' | 'send_only' | 'receive_only' | 'off';

export const DIRECTION_PAIRS: Record<SyncDirection, { send: boolean; receive: boolean }> = {
  both: { send: true, receive: true },
  send_only: { send: true, receive: false },
  receive_only: { send: false, receive: true },
  off: { send: false, receive: false },
};

/** The direction shown for a type: the device's switch and the type's flag must both be on. */
export function directionOf(
  type: keyof ContentTypes,
  sendEnabled: boolean,
  receiveEnabled: boolean,
  sendContentTypes?: Partial<ContentTypes> | null,
  receiveContentTypes?: Partial<ContentTypes> | null,
): SyncDirection {
  const send = sendEnabled && sendContentTypes?.[type] !== false;
  const receive = receiveEnabled && receiveContentTypes?.[type] !== false;
  if (send && receive) return 'both';
  if (send) return 'send_only';
  if (receive) return 'receive_only';
  return 'off';
}

export function syncEnabledPatch(on: boolean): MemberSyncPreferencesPatch {
  return { sendEnabled: on, receiveEnabled: on };
}

/** Choosing a direction also turns on a side of the device that was off, so the choice takes effect. */
export function contentDirectionPatch(
  type: keyof ContentTypes,
  send: boolean,
  receive: boolean,
  current: { sendEnabled: boolean; receiveEnabled: boolean },
): MemberSyncPreferencesPatch {
  const patch: MemberSyncPreferencesPatch = {
    sendContentTypes: { [type]: send },
    receiveContentTypes: { [type]: receive },
  };
  if (send && !current.sendEnabled) patch.sendEnabled = true;
  if (receive && !current.receiveEnabled) patch.receiveEnabled = true;
  return patch;
}

export function restoreDefaultsPatch(): MemberSyncPreferencesPatch {
  return {
    sendEnabled: true,
    receiveEnabled: true,
    sendContentTypes: { ...DEFAULT_SEND_CONTENT_TYPES },
    receiveContentTypes: { ...DEFAULT_SEND_CONTENT_TYPES },
  };
}

/** The preferences a panel shows: switches count as on while nothing is stored. */
export function shownPreferences(stored: MemberSyncPreferences | undefined) {
  return {
    sendEnabled: stored?.sendEnabled ?? true,
    receiveEnabled: stored?.receiveEnabled ?? true,
    sendContentTypes: stored?.sendContentTypes,
    receiveContentTypes: stored?.receiveContentTypes,
  };
}

type Translate = (key: string) => string;
const MR = 'devices.memberRemoval';

/** This device's own status, when one outranks the sync switch. */
export function localDeviceStatus(
  snapshot: DeviceTrustSnapshot | null | undefined,
  localRelationship: DeviceTrustRelationship | null | undefined,
  t: Translate,
): DeviceRowStatus | undefined {
  if (snapshot?.localMembership === 'removed')
    return {
      kind: 'removed',
      label: t(`${MR}.deviceRemoved.title`),
      description: t(`${MR}.deviceRemoved.description`),
    };
  const relationship = localRelationship?.groupRelationship;
  if (relationship === 'unverifiable')
    return {
      kind: 'recovery_required',
      label: t(`${MR}.recoveryRequired.title`),
      description: t(`${MR}.recoveryRequired.description`),
    };
  if (relationship === 'pending_local_decision')
    return {
      kind: 'removing',
      label: t(`${MR}.converging.title`),
      description: t(`${MR}.converging.description`),
    };
  return undefined;
}

/** The local row's dot: attention for anything but the calm kinds. */
export function localRowTone(kind: DeviceRowStatus['kind']): StatusDotTone {
  if (kind === 'online') return 'success';
  if (kind === 'paused' || kind === 'unknown') return 'off';
  return 'warning';
}

export const MOBILE_ACTIVE_WINDOW_MS = 600_000;

export function mobileTone(lastSeenAtMs: number | null | undefined, now: number): StatusDotTone {
  return lastSeenAtMs !== null && lastSeenAtMs !== undefined && now - lastSeenAtMs <= MOBILE_ACTIVE_WINDOW_MS
    ? 'info'
    : 'off';
}

/** A setting switch counts as off only when it is false. */
export const switchOff = (value: boolean | null | undefined) => value === false;
