/**
 * The pages' client of the shell's updater: one thin wrapper per command or event. A failure is
 * logged here and passed on unchanged, so callers decide what the user sees.
 */
import { Channel, commands, listen, type UnlistenFn } from '@/lib/ipc';
import type {
  DownloadEvent,
  DownloadProgressSnapshot,
  InstallKind,
  UpdateMetadata,
} from '@/lib/ipc-bindings.generated';
import { createLogger } from '@/lib/logger';

export type { DownloadEvent, DownloadProgressSnapshot, InstallKind, UpdateMetadata };

export const UPDATE_PROGRESS_EVENT = 'update-download-progress';
export const UPDATE_AVAILABLE_EVENT = 'update-available';

/** The release channel the pages ask for; null lets the shell pick it. */
export type UpdateChannel = 'stable' | 'alpha' | 'beta' | 'rc' | null;

/** What an install reports while it downloads and then installs in one go. */
export interface InstallProgress {
  phase: 'downloading' | 'installing';
  downloaded: number;
  total: number | null;
}

const log = createLogger('updater');

async function logged<T>(what: string, call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    log.error({ err: error }, `${what} failed`);
    throw error;
  }
}

export const checkForUpdate = (channel?: string | null): Promise<UpdateMetadata | null> =>
  logged('check_for_update', () => commands.checkForUpdate(channel ?? null));

export const downloadUpdate = async (): Promise<void> => {
  await logged('download_update', () => commands.downloadUpdate());
};

export const cancelDownload = async (): Promise<void> => {
  await logged('cancel_download', () => commands.cancelDownload());
};

export const openUpdaterWindow = async (): Promise<void> => {
  await logged('open_updater_window', () => commands.openUpdaterWindow());
};

export const getDownloadProgress = (): Promise<DownloadProgressSnapshot> =>
  logged('get_download_progress', () => commands.getDownloadProgress());

export const getInstallKind = (): Promise<InstallKind> =>
  logged('get_install_kind', () => commands.getInstallKind());

export const skipVersion = async (version: string): Promise<void> => {
  await logged('skip_version', () => commands.skipVersion(version));
};

export const getAutoDownloadUpdate = (): Promise<boolean> =>
  logged('get_auto_download_update', () => commands.getAutoDownloadUpdate());

export const setAutoDownloadUpdate = async (enabled: boolean): Promise<void> => {
  await logged('set_auto_download_update', () => commands.setAutoDownloadUpdate(enabled));
};

export function subscribeUpdateProgress(handler: (event: DownloadEvent) => void): Promise<UnlistenFn> {
  return listen<DownloadEvent>(UPDATE_PROGRESS_EVENT, (e) => handler(e.payload));
}

export function subscribeUpdateAvailable(
  handler: (update: UpdateMetadata | null) => void,
): Promise<UnlistenFn> {
  return listen<UpdateMetadata | null>(UPDATE_AVAILABLE_EVENT, (e) => handler(e.payload ?? null));
}

/**
 * Folds one install channel's messages into progress reports. `Failed` reports nothing: the
 * command's rejection carries the error.
 */
export function installProgressReporter(onProgress?: (progress: InstallProgress) => void) {
  let downloaded = 0;
  let total: number | null = null;
  return (message: DownloadEvent): void => {
    switch (message.event) {
      case 'Started':
        downloaded = 0;
        total = message.data.contentLength;
        onProgress?.({ phase: 'downloading', downloaded, total });
        break;
      case 'Progress':
        downloaded += message.data.chunkLength;
        onProgress?.({ phase: 'downloading', downloaded, total });
        break;
      case 'Finished':
        onProgress?.({ phase: 'installing', downloaded, total });
        break;
      case 'Failed':
        break;
    }
  };
}

/** Installs the pending update; on success the application restarts and this never settles. */
export const installUpdate = async (onProgress?: (progress: InstallProgress) => void): Promise<void> => {
  const channel = new Channel<DownloadEvent>(installProgressReporter(onProgress));
  await logged('install_update', () => commands.installUpdate(channel));
};
