/** The storage settings' daemon calls and the shell's folder commands. */
import * as sdk from './generated/sdk.gen';
import { daemonClient } from './daemon/client';

export { clearCache, deleteUpgradeBackup, getStorageStats, listUpgradeBackups } from './daemon/system';

export interface StorageStats {
  totalBytes: number;
  databaseBytes: number;
  vaultBytes: number;
  cacheBytes: number;
  logsBytes: number;
}

export interface ClearHistoryResult {
  deletedCount: number;
  failedEntries: [string, string][];
}

export const clearAllClipboardHistory = () =>
  daemonClient.callEnveloped<ClearHistoryResult>(() => sdk.clearClipboardHistory({ throwOnError: true }));

// The command client is only needed once a folder is opened.
const shell = () => import('@/lib/ipc').then((module) => module.commands);

export const openDataDirectory = async (): Promise<void> => {
  await (await shell()).openDataDirectory();
};
export const openLogsDirectory = async (): Promise<void> => {
  await (await shell()).openLogsDirectory();
};
export const revealPath = async (path: string): Promise<void> => {
  await (await shell()).revealPath(path);
};
