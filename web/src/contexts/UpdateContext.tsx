/**
 * One shared picture of the update for the whole main window (the sidebar's indicator, About,
 * the update preferences) and the actions that move it. The pages never start a check on their
 * own: they learn from the snapshot read at mount and the shell's broadcasts.
 */
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import * as api from '@/api/updater';
import type { InstallKind, UpdateChannel, UpdateMetadata } from '@/api/updater';
import { createLogger } from '@/lib/logger';
import { useSettingSelector } from './SettingContext';
import {
  handleDownloadEvent,
  INITIAL_UPDATE_STATE,
  mergeCheckResult,
  stateFromSnapshot,
  type DownloadProgress,
  type UpdateState,
} from './update-state';

export type { DownloadPhase, DownloadProgress, UpdateState } from './update-state';

const log = createLogger('updater');

const OUTSIDE_PROVIDER = 'useUpdate必须在UpdateProvider内部使用';

export interface UpdateContextType {
  state: UpdateState;
  isCheckingUpdate: boolean;
  /** Checks `channel` when given (null: the shell's choice), else the configured channel. */
  checkForUpdates: (channel?: UpdateChannel) => Promise<UpdateMetadata | null>;
  downloadUpdate: () => Promise<void>;
  cancelDownload: () => Promise<void>;
  installUpdate: () => Promise<void>;
  updateInfo: UpdateMetadata | null;
  downloadProgress: DownloadProgress;
  installKind: InstallKind | null;
  /** Installed by the system's package manager (deb, rpm). */
  isSystemManaged: boolean;
  /** Updated outside the program: package manager or a new portable copy. */
  isManualUpdate: boolean;
}

const UpdateContext = createContext<UpdateContextType | null>(null);

const CHANNELS: readonly string[] = ['stable', 'alpha', 'beta', 'rc'];

export function normalizeChannel(value: unknown): UpdateChannel {
  return typeof value === 'string' && CHANNELS.includes(value) ? (value as UpdateChannel) : null;
}

export function isSystemManagedKind(kind: InstallKind | null): boolean {
  return kind === 'deb' || kind === 'rpm';
}

export function isManualUpdateKind(kind: InstallKind | null): boolean {
  return isSystemManagedKind(kind) || kind === 'windowsportable';
}

interface InFlightCheck {
  channel: UpdateChannel;
  promise: Promise<UpdateMetadata | null>;
}

/** Attaches a listener and detaches it at once if the caller has gone by the time it is attached. */
function attach(subscribe: () => Promise<() => void>, what: string): () => void {
  let disposed = false;
  let unlisten: (() => void) | undefined;
  subscribe()
    .then((stop) => {
      if (disposed) stop();
      else unlisten = stop;
    })
    .catch((error: unknown) => log.error({ err: error }, `Failed to subscribe to ${what}`));
  return () => {
    disposed = true;
    unlisten?.();
  };
}

export function UpdateProvider({ children }: { children: ReactNode }) {
  const configuredChannel = useSettingSelector((s) => normalizeChannel(s.setting?.general?.updateChannel));
  const channelRef = useRef(configuredChannel);
  channelRef.current = configuredChannel;

  const [state, setState] = useState<UpdateState>(INITIAL_UPDATE_STATE);
  // Actions read the phase synchronously, between renders.
  const stateRef = useRef(state);
  const apply = useCallback((next: (current: UpdateState) => UpdateState) => {
    stateRef.current = next(stateRef.current);
    setState(stateRef.current);
  }, []);

  const [installKind, setInstallKind] = useState<InstallKind | null>(null);
  const [isCheckingUpdate, setChecking] = useState(false);
  const inFlight = useRef<InFlightCheck | null>(null);

  useEffect(() => {
    let live = true;
    api
      .getInstallKind()
      .then((kind) => live && setInstallKind(kind))
      .catch((error: unknown) => log.warn({ err: error }, 'Failed to read install kind'));
    api
      .getDownloadProgress()
      .then((snapshot) => {
        if (live && snapshot.phase !== 'idle') apply(() => stateFromSnapshot(snapshot));
      })
      .catch((error: unknown) => log.error({ err: error }, 'Failed to read download progress'));
    const stopProgress = attach(
      () => api.subscribeUpdateProgress((message) => apply((s) => handleDownloadEvent(s, message))),
      api.UPDATE_PROGRESS_EVENT,
    );
    const stopAvailable = attach(
      () => api.subscribeUpdateAvailable((result) => apply((s) => mergeCheckResult(s, result))),
      api.UPDATE_AVAILABLE_EVENT,
    );
    return () => {
      live = false;
      stopProgress();
      stopAvailable();
    };
  }, [apply]);

  const checkForUpdates = useCallback(
    (override?: UpdateChannel): Promise<UpdateMetadata | null> => {
      const channel = override !== undefined ? override : channelRef.current;
      const earlier = inFlight.current;
      if (earlier && earlier.channel === channel) return earlier.promise;
      const run = async (): Promise<UpdateMetadata | null> => {
        if (earlier) {
          await earlier.promise.catch((error: unknown) =>
            log.warn({ err: error }, 'Earlier update check failed'),
          );
        }
        const result = await api.checkForUpdate(channel);
        apply((s) => mergeCheckResult(s, result));
        return result;
      };
      setChecking(true);
      const promise = run();
      const mine: InFlightCheck = { channel, promise };
      inFlight.current = mine;
      void promise
        .catch(() => {})
        .finally(() => {
          if (inFlight.current === mine) {
            inFlight.current = null;
            setChecking(false);
          }
        });
      return promise;
    },
    [apply],
  );

  const downloadUpdate = useCallback(async () => {
    if (stateRef.current.phase !== 'available') return;
    const info = stateRef.current.info;
    apply((s) => ({ ...s, phase: 'downloading', downloaded: 0, total: null }));
    try {
      await api.downloadUpdate();
    } catch (error) {
      // The shell has gone back to Available: same release, nothing downloaded.
      apply((s) => ({ ...s, phase: 'available', downloaded: 0, total: null }));
      throw error;
    }
    // The Finished message alone does not carry the final numbers, nor the release.
    apply((s) => ({ ...s, phase: 'ready', info: info ?? s.info }));
  }, [apply]);

  const cancelDownload = useCallback(async () => {
    try {
      await api.cancelDownload();
    } catch (error) {
      log.error({ err: error }, 'Failed to cancel the download');
      throw error;
    }
  }, []);

  const installUpdate = useCallback(async () => {
    const before = stateRef.current;
    apply((s) => ({ ...s, phase: 'installing' }));
    try {
      await api.installUpdate((progress) =>
        apply((s) => ({
          ...s,
          phase: progress.phase,
          downloaded: progress.downloaded,
          total: progress.total,
        })),
      );
    } catch (error) {
      // The shell keeps Ready when installing cached bytes fails, Available otherwise.
      apply((s) => ({ ...s, phase: before.phase, downloaded: before.downloaded, total: before.total }));
      throw error;
    }
  }, [apply]);

  const value = useMemo<UpdateContextType>(
    () => ({
      state,
      isCheckingUpdate,
      checkForUpdates,
      downloadUpdate,
      cancelDownload,
      installUpdate,
      updateInfo: state.info,
      downloadProgress: { downloaded: state.downloaded, total: state.total, phase: state.phase },
      installKind,
      isSystemManaged: isSystemManagedKind(installKind),
      isManualUpdate: isManualUpdateKind(installKind),
    }),
    [state, isCheckingUpdate, checkForUpdates, downloadUpdate, cancelDownload, installUpdate, installKind],
  );

  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}

export function useUpdate(): UpdateContextType {
  const value = useContext(UpdateContext);
  if (!value) throw new Error(OUTSIDE_PROVIDER);
  return value;
}
