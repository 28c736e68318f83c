/**
 * The main window's picture of the pending update and the rules that move it: the result of every
 * check, every broadcast download message and the snapshot read when the window opens.
 */
import type { DownloadEvent, DownloadProgressSnapshot, UpdateMetadata } from '@/api/updater';

/** The shell's four phases plus "installing", which only the pages know (install_update runs). */
export type DownloadPhase = 'idle' | 'available' | 'downloading' | 'ready' | 'installing';

export interface UpdateState {
  phase: DownloadPhase;
  info: UpdateMetadata | null;
  downloaded: number;
  total: number | null;
}

export interface DownloadProgress {
  downloaded: number;
  total: number | null;
  phase: DownloadPhase;
}

export const INITIAL_UPDATE_STATE: UpdateState = { phase: 'idle', info: null, downloaded: 0, total: null };

/** Applies a check's result (the pages' own or a broadcast one) to the state. */
export function mergeCheckResult(state: UpdateState, result: UpdateMetadata | null): UpdateState {
  if (result === null) {
    // A finished check says nothing about a download or install already under way.
    if (state.phase === 'downloading' || state.phase === 'installing') return state;
    return INITIAL_UPDATE_STATE;
  }
  const sameVersion = state.info?.version === result.version;
  if ((state.phase === 'ready' || state.phase === 'downloading') && sameVersion) {
    return { ...state, info: result };
  }
  return { phase: 'available', info: result, downloaded: 0, total: null };
}

/** Applies one broadcast download message. */
export function handleDownloadEvent(state: UpdateState, message: DownloadEvent): UpdateState {
  const busyPhase = state.phase === 'installing' ? 'installing' : 'downloading';
  switch (message.event) {
    case 'Started':
      return { ...state, phase: busyPhase, downloaded: 0, total: message.data.contentLength };
    case 'Progress':
      return { ...state, phase: busyPhase, downloaded: state.downloaded + message.data.chunkLength };
    case 'Finished':
      return {
        ...state,
        phase: state.phase === 'installing' ? 'installing' : 'ready',
        total: state.total ?? state.downloaded,
      };
    case 'Failed':
      return { ...state, phase: state.info ? 'available' : 'idle', downloaded: 0, total: null };
    default:
      return state;
  }
}

/** The release a snapshot names, or null when it names none. */
export function infoFromSnapshot(snapshot: DownloadProgressSnapshot): UpdateMetadata | null {
  if (typeof snapshot.version !== 'string') return null;
  return {
    version: snapshot.version,
    currentVersion: snapshot.currentVersion,
    body: snapshot.body ?? null,
    date: snapshot.date ?? null,
  };
}

export function stateFromSnapshot(snapshot: DownloadProgressSnapshot): UpdateState {
  return {
    phase: snapshot.phase,
    info: infoFromSnapshot(snapshot),
    downloaded: snapshot.downloaded,
    total: snapshot.total ?? null,
  };
}

/** Whole percent of the download, or null while the size is unknown (a pulsing bar then). */
export function downloadPercent(downloaded: number, total: number | null): number | null {
  if (typeof total !== 'number' || !(total > 0)) return null;
  return Math.round((downloaded / total) * 100);
}
