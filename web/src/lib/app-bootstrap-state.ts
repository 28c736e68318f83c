import type { DaemonBootstrapFailure } from '@/lib/ipc-bindings.generated';

export interface EncryptionStatusView {
  initialized: boolean;
  session_ready: boolean;
}

export interface AppBootstrapState {
  encryptionOverride: EncryptionStatusView | null;
  bootEncryptionError: string | null;
  bootstrapFailure: DaemonBootstrapFailure | null;
  daemonBootstrapReady: boolean;
  retrying: boolean;
}

export const initialAppBootstrapState: AppBootstrapState = {
  encryptionOverride: null,
  bootEncryptionError: null,
  bootstrapFailure: null,
  daemonBootstrapReady: false,
  retrying: false,
};

export type AppBootstrapAction =
  | { type: 'connectionReady' }
  | { type: 'connectionFailed'; error: string; failure: DaemonBootstrapFailure | null }
  | { type: 'retryStarted' }
  | { type: 'retryFinished' }
  | { type: 'bootstrapFailed'; failure: DaemonBootstrapFailure }
  | { type: 'encryptionReady' }
  | { type: 'encryptionStatusSet'; status: EncryptionStatusView };

export const BOOTSTRAP_FAILED_FALLBACK = 'The background service failed to start.';

export function appBootstrapReducer(state: AppBootstrapState, action: AppBootstrapAction): AppBootstrapState {
  switch (action.type) {
    case 'connectionReady':
      return { ...state, bootEncryptionError: null, bootstrapFailure: null, daemonBootstrapReady: true };
    case 'connectionFailed':
      return { ...state, bootEncryptionError: action.error, bootstrapFailure: action.failure };
    case 'retryStarted':
      return { ...state, retrying: true, daemonBootstrapReady: false };
    case 'retryFinished':
      return { ...state, retrying: false };
    case 'bootstrapFailed':
      return {
        ...state,
        bootEncryptionError: action.failure.detail || BOOTSTRAP_FAILED_FALLBACK,
        bootstrapFailure: action.failure,
      };
    case 'encryptionReady':
      return {
        ...state,
        encryptionOverride: state.encryptionOverride
          ? { ...state.encryptionOverride, session_ready: true }
          : { initialized: true, session_ready: true },
      };
    case 'encryptionStatusSet':
      return { ...state, encryptionOverride: action.status };
  }
}
