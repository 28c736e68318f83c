/**
 * The shell commands page code of this foundation calls, over the traced command client. Kept as
 * one small module so call sites stay short and tests can stub a single seam.
 */
import { commands as ipc } from './ipc';
import type { DaemonBootstrapFailure, DeviceMeta } from './ipc-bindings.generated';

export type { DaemonBootstrapFailure, DeviceMeta };

export interface DaemonConnectionInfoView {
  baseUrl: string;
  wsUrl: string;
}

export interface DaemonSessionPayload {
  sessionToken: string;
  expiresInSecs: number;
  refreshAtSecs?: number;
}

export const commands = {
  markMainWindowReady: async (generation: string): Promise<void> => {
    await ipc.markMainWindowReady(generation);
  },
  mainWindowPresentationReady: async (generation: string): Promise<void> => {
    await ipc.mainWindowPresentationReady(generation);
  },
  getDeviceMeta: (): Promise<DeviceMeta> => ipc.getDeviceMeta(),
  getDaemonConnectionInfo: (): Promise<DaemonConnectionInfoView | null> => ipc.getDaemonConnectionInfo(),
  getDaemonSession: (): Promise<DaemonSessionPayload | null> => ipc.getDaemonSession(),
  getDaemonBootstrapFailure: (): Promise<DaemonBootstrapFailure | null> => ipc.getDaemonBootstrapFailure(),
  takePendingNavigation: (): Promise<string | null> => ipc.takePendingNavigation(),
  setTrafficLightPosition: async (x: number, y: number): Promise<void> => {
    await ipc.setTrafficLightPosition(x, y);
  },
  unlockContentFromKeyring: (): Promise<boolean> => ipc.unlockContentFromKeyring(),
  setTrayLanguage: async (language: string): Promise<void> => {
    await ipc.setTrayLanguage(language);
  },
};
