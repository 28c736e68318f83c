import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';
import { errorBodyOf } from './errors';

export interface ContentTypes {
  text: boolean;
  image: boolean;
  link: boolean;
  file: boolean;
  codeSnippet: boolean;
  richText: boolean;
}

export const DEFAULT_SEND_CONTENT_TYPES: ContentTypes = {
  text: true,
  image: true,
  link: true,
  file: true,
  codeSnippet: true,
  richText: true,
};

export interface MemberSyncPreferences {
  sendEnabled: boolean;
  receiveEnabled: boolean;
  sendContentTypes: ContentTypes;
  receiveContentTypes: ContentTypes;
}

export interface MemberSyncPreferencesPatch {
  sendEnabled?: boolean;
  receiveEnabled?: boolean;
  sendContentTypes?: Partial<ContentTypes>;
  receiveContentTypes?: Partial<ContentTypes>;
}

export function getMemberSyncPreferences(deviceId: string): Promise<MemberSyncPreferences> {
  return daemonClient.callEnveloped(() =>
    sdk.getMemberSyncPreferences({ path: { device_id: deviceId }, throwOnError: true }),
  );
}

export async function updateMemberSyncPreferences(
  deviceId: string,
  patch: MemberSyncPreferencesPatch,
): Promise<MemberSyncPreferences> {
  await daemonClient.callSdk(() =>
    sdk.updateMemberSyncPreferences({ path: { device_id: deviceId }, body: patch, throwOnError: true }),
  );
  return getMemberSyncPreferences(deviceId);
}

export interface SpaceProtection {
  mode: 'legacy' | 'migrating' | 'ready';
  members: { deviceId: string; status: string }[];
}

export async function getSpaceProtection(): Promise<SpaceProtection> {
  const reply = await daemonClient.callEnveloped<SpaceProtection>(() =>
    sdk.getSpaceProtection({ throwOnError: true }),
  );
  return {
    mode: reply.mode,
    members: (reply.members ?? []).map((member) => ({ deviceId: member.deviceId, status: member.status })),
  };
}

export function getLocalDeviceInfo(): Promise<{ peerId: string; deviceName: string }> {
  return daemonClient.callEnveloped(() => sdk.getLocalDeviceInfo({ throwOnError: true }));
}

export interface PairedPeer {
  peerId: string;
  deviceName: string;
  pairingState: string;
  lastSeenAtMs: number | null;
  connected: boolean;
  channel: 'direct' | 'relay' | 'offline' | 'unknown';
  connectionAddress: string | null;
}

export function getPairedPeers(): Promise<PairedPeer[]> {
  return daemonClient.callEnveloped(() => sdk.listPairedDevices({ throwOnError: true }));
}

export const getPairedPeersWithStatus = getPairedPeers;

export function unpairDevice(peerId: string): Promise<unknown> {
  return daemonClient.callEnveloped(() => sdk.unpairDevice({ body: { peerId }, throwOnError: true }));
}

type Join = Record<string, unknown> & { status?: string };

function orNull(record: Record<string, unknown>, key: string): void {
  if (record[key] === undefined) record[key] = null;
}

export function normalizeCurrentJoin(join: Join | null | undefined): Join | null | undefined {
  if (!join) return join;
  const out: Join = { ...join };
  if (out.status === 'needs_attention') orNull(out, 'nextRetryAtMs');
  else if (out.status === 'pending') {
    orNull(out, 'targetSpaceId');
    orNull(out, 'sponsorDeviceId');
    orNull(out, 'sponsorIdentityFingerprint');
  } else if (out.status === 'active' && typeof out.joinedSpace === 'object' && out.joinedSpace !== null) {
    const space = { ...(out.joinedSpace as Record<string, unknown>) };
    orNull(space, 'migratedRecords');
    orNull(space, 'preservedUnreadableRecords');
    out.joinedSpace = space;
  }
  return out;
}

export type DeviceGroupChoices = Record<string, unknown> & { deviceTrust: Record<string, unknown> };

async function withDeadline<T>(ms: number, run: (signal: AbortSignal) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  try {
    return await run(controller.signal);
  } finally {
    clearTimeout(timer);
  }
}

export async function getDeviceGroupChoices(): Promise<DeviceGroupChoices> {
  const choices = await withDeadline(15_000, (signal) =>
    daemonClient.callEnveloped<DeviceGroupChoices>(() =>
      sdk.getDeviceGroupChoices({ signal, throwOnError: true }),
    ),
  );
  const trust = choices.deviceTrust ?? {};
  return {
    ...choices,
    deviceTrust: { ...trust, currentJoin: normalizeCurrentJoin(trust.currentJoin as Join) },
  };
}

export async function getDeviceTrustSnapshot(): Promise<Record<string, unknown>> {
  return (await getDeviceGroupChoices()).deviceTrust;
}

export function chooseDeviceGroup(
  issueId: string,
  choiceId: string,
  expectedRevision: number,
  confirmLocalRemoval: boolean,
): Promise<unknown> {
  return withDeadline(60_000, (signal) =>
    daemonClient.callEnveloped(() =>
      sdk.chooseDeviceGroup({
        body: { issueId, choiceId, expectedRevision, confirmLocalRemoval },
        signal,
        throwOnError: true,
      }),
    ),
  );
}

export type DeviceGroupChoicesFailure = 'unlock_required' | 'recovery_required' | 'unavailable';

export function deviceGroupChoicesFailure(error: unknown): DeviceGroupChoicesFailure {
  const code = errorBodyOf(error)?.code;
  if (code === 'device_group_choices_unlock_required') return 'unlock_required';
  if (code === 'device_group_choices_recovery_required') return 'recovery_required';
  return 'unavailable';
}
