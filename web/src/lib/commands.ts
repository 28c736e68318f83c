/**
 * The one place page code calls native commands through. It forwards to the bridge today; when
 * the generated command client lands, only this module changes.
 */
import { invoke } from './bridge';

export type CommandArgs = Record<string, unknown>;

export function callCommand<T = unknown>(command: string, args: CommandArgs = {}): Promise<T> {
  return invoke<T>(command, args);
}

export interface DeviceMeta {
  deviceId: string;
  deviceRole: string;
  platform: string;
  appVersion: string;
  appChannel: string;
  developmentMode?: boolean;
  runtimeProfile?: string;
}

export interface DaemonConnectionInfoView {
  baseUrl: string;
  wsUrl: string;
}

export interface DaemonSessionPayload {
  token: string;
  expiresInSecs: number;
  refreshAtSecs?: number;
}

export const commands = {
  markMainWindowReady: (generation: string) => callCommand<void>('mark_main_window_ready', { generation }),
  mainWindowPresentationReady: (generation: string) =>
    callCommand<void>('main_window_presentation_ready', { generation }),
  getDeviceMeta: () => callCommand<DeviceMeta>('get_device_meta'),
  getDaemonConnectionInfo: () => callCommand<DaemonConnectionInfoView | null>('get_daemon_connection_info'),
  getDaemonSession: () => callCommand<DaemonSessionPayload | null>('get_daemon_session'),
  takePendingNavigation: () => callCommand<string | null>('take_pending_navigation'),
  setTrafficLightPosition: (x: number, y: number) =>
    callCommand<void>('set_traffic_light_position', { x, y }),
  unlockContentFromKeyring: () => callCommand<unknown>('unlock_content_from_keyring'),
  setTrayLanguage: (language: string) => callCommand<void>('set_tray_language', { language }),
};
