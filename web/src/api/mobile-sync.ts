import * as daemon from './daemon/mobile-sync';
import { errorBodyOf, isDaemonApiError } from './daemon/errors';

export const DEFAULT_MOBILE_LAN_PORT = 42720;
export const DEFAULT_MOBILE_LAN_BIND_IP = '0.0.0.0';

const MOBILE_SYNC_CODES = [
  'FACADE_UNAVAILABLE',
  'LABEL_EMPTY',
  'LABEL_TOO_LONG',
  'LAN_LISTENER_DISABLED',
  'USERNAME_TAKEN',
  'USERNAME_TOO_SHORT',
  'USERNAME_TOO_LONG',
  'USERNAME_MUST_START_WITH_LETTER',
  'USERNAME_CONTAINS_FORBIDDEN_CHARS',
  'PASSWORD_TOO_SHORT',
  'PASSWORD_TOO_LONG',
  'PASSWORD_HASH_FAILED',
  'DEVICE_NOT_FOUND',
  'INVALID_LAN_PARAMETER',
  'SETTINGS_LOAD_FAILED',
  'SETTINGS_SAVE_FAILED',
  'ENDPOINT_INFO_FAILED',
  'LAN_PROBE_FAILED',
  'NO_LAN_INTERFACE_AVAILABLE',
  'PERSISTENCE_FAILED',
  'QR_RENDER_FAILED',
] as const;
export type MobileSyncErrorCode = (typeof MOBILE_SYNC_CODES)[number];

export type MobileSyncError = { code: MobileSyncErrorCode } & Record<string, unknown>;

export function isMobileSyncError(value: unknown): value is MobileSyncError {
  if (typeof value !== 'object' || value === null) return false;
  const code = (value as { code?: unknown }).code;
  return typeof code === 'string' && (MOBILE_SYNC_CODES as readonly string[]).includes(code);
}

export function mapMobileSyncError(error: unknown): unknown {
  if (!isDaemonApiError(error)) return error;
  const body = errorBodyOf(error);
  if (body?.code === 'runtime_unavailable') return { code: 'FACADE_UNAVAILABLE' };
  if (body?.code && (MOBILE_SYNC_CODES as readonly string[]).includes(body.code)) {
    const details = typeof body.details === 'object' && body.details !== null ? body.details : {};
    return { ...details, code: body.code };
  }
  return error;
}

async function mapped<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    throw mapMobileSyncError(error);
  }
}

export interface MobileSyncSettingsView {
  enabled: boolean;
  lanListenEnabled: boolean;
  lanAdvertiseIp: string | null;
  lanPort: number | null;
  lanListenerError: string | null;
  lanAdvertiseBaseUrl: string | null;
}

export interface UpdateMobileSyncSettingsArgs {
  enabled?: boolean;
  lanListenEnabled?: boolean;
  lanAdvertiseIp?: string | null;
  lanPort?: number | null;
}

export interface UpdateMobileSyncSettingsResult {
  enabled: boolean;
  lanListenEnabled: boolean;
  lanAdvertiseIp: string | null;
  lanPort: number | null;
  lanListenerBindError: string | null;
}

export interface LanInterfaceView {
  name: string;
  ipv4: string;
}

export interface MobileDeviceView {
  deviceId: string;
  label: string;
  username: string;
  clientType: string;
  createdAtMs: number;
  lastSeenAtMs: number | null;
  lastSeenIp?: string | null;
  reportedName?: string | null;
  reportedOs?: string | null;
}

export interface RegisterMobileDeviceArgs {
  label: string;
  username?: string;
  password?: string;
}

export interface RegisterMobileDeviceResult {
  deviceId: string;
  label: string;
  username: string;
  password: string;
  installQrCodePngBase64?: string | null;
  clientType: string;
}

/** `password`: absent keeps the current one, null has the daemon generate one, text sets it. */
export interface UpdateMobileDeviceArgs {
  deviceId: string;
  label: string;
  username: string;
  password?: string | null;
}

export interface UpdateMobileDeviceResult {
  deviceId: string;
  label: string;
  username: string;
  password: string | null;
}

export const registerMobileDevice = (body: RegisterMobileDeviceArgs) =>
  mapped(() => daemon.registerMobileDevice({ ...body }) as Promise<RegisterMobileDeviceResult>);
export const revokeMobileDevice = (deviceId: string) => mapped(() => daemon.revokeMobileDevice(deviceId));
export const updateMobileDevice = (args: UpdateMobileDeviceArgs) =>
  mapped(() => {
    const body: Record<string, unknown> = { label: args.label, username: args.username };
    // Absent and null differ on the wire: keep the password versus generate a new one.
    if (args.password !== undefined) body.password = args.password;
    return daemon.updateMobileDevice(args.deviceId, body) as Promise<UpdateMobileDeviceResult>;
  });
export const listMobileDevices = () =>
  mapped(() => daemon.listMobileDevices() as Promise<MobileDeviceView[]>);
export const getMobileSyncSettings = () =>
  mapped(() => daemon.getMobileSyncSettings() as Promise<MobileSyncSettingsView>);
export const updateMobileSyncSettings = (body: UpdateMobileSyncSettingsArgs) =>
  mapped(() => daemon.updateMobileSyncSettings({ ...body }) as Promise<UpdateMobileSyncSettingsResult>);
export const listMobileLanInterfaces = () =>
  mapped(() => daemon.listMobileLanInterfaces() as Promise<LanInterfaceView[]>);

export function deriveListenUrl(view: { lanAdvertiseIp?: string | null; lanPort?: number | null }): string {
  const host = view.lanAdvertiseIp || DEFAULT_MOBILE_LAN_BIND_IP;
  const port = view.lanPort || DEFAULT_MOBILE_LAN_PORT;
  return `http://${host}:${port}`;
}
