/** The updater window's own picture of the update and the rules that move it. */
import type { DownloadEvent, DownloadProgressSnapshot, UpdateMetadata } from '@/api/updater';
import { infoFromSnapshot, type DownloadPhase } from '@/contexts/update-state';

export interface WindowState {
  phase: DownloadPhase;
  info: UpdateMetadata | null;
  downloaded: number;
  total: number | null;
  /** The auto-download preference as the switch shows it. */
  autoUpdate: boolean;
}

export const INITIAL_WINDOW_STATE: WindowState = {
  phase: 'idle',
  info: null,
  downloaded: 0,
  total: null,
  autoUpdate: true,
};

/** What the shell reports now; a snapshot without a version means no update is known. */
export function applySnapshot(state: WindowState, snapshot: DownloadProgressSnapshot): WindowState {
  return {
    ...state,
    phase: snapshot.phase,
    downloaded: snapshot.downloaded,
    total: snapshot.total ?? null,
    info: infoFromSnapshot(snapshot),
  };
}

/** A broadcast check result; "nothing found" is ignored here, a re-check decides that. */
export function applyAvailable(state: WindowState, update: UpdateMetadata | null): WindowState {
  if (update === null) return state;
  if (state.info?.version !== update.version) {
    return { ...state, phase: 'available', info: update, downloaded: 0, total: null };
  }
  return { ...state, info: update, phase: state.phase === 'idle' ? 'available' : state.phase };
}

export function applyDownloadEvent(state: WindowState, message: DownloadEvent): WindowState {
  switch (message.event) {
    case 'Started':
      return { ...state, phase: 'downloading', downloaded: 0, total: message.data.contentLength };
    case 'Progress':
      return { ...state, downloaded: state.downloaded + message.data.chunkLength };
    case 'Finished':
      // Installing cached bytes broadcasts one Finished too; the install is still running then.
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

/** Where a failed download or install leaves the window. */
export function afterFailure(state: WindowState): WindowState {
  return { ...state, phase: state.info ? 'available' : 'idle' };
}
