import type { SetupGate } from './app-state';

export type AppContentView =
  | 'profile-recovery'
  | 'recovery-query-failed'
  | 'failure'
  | 'upgrade'
  | 'startup'
  | 'setup'
  | 'unlock'
  | 'authenticated';

export type SpaceReadiness = 'checking' | 'recoveringMembership' | 'ready';

export interface StartupProgress {
  state?: string;
  upgrade?: { required?: boolean } | null;
}

export interface DaemonStartupStatus {
  service_failed?: boolean;
  service_ready?: boolean;
  progress?: StartupProgress | null;
}

export interface AppContentInputs {
  backgroundReady: boolean | null;
  recoveryFailed: boolean;
  startupStatus: DaemonStartupStatus | null;
  daemonBootstrapReady: boolean;
  retrying: boolean;
  bootstrapFailure: boolean;
  versionTooOld: boolean;
  encryptionError: boolean;
  setupGate: SetupGate;
  hasEncryptionStatus: boolean;
  sessionReady: boolean;
  encryptionInitialized: boolean;
  contentUnlocked: boolean | null;
  spaceReadiness: SpaceReadiness;
}

export interface AppContentState {
  hasStartupTask: boolean;
  showFailure: boolean;
  showStartup: boolean;
  needsAttention: boolean;
  view: AppContentView;
}

function upgradeRequired(status: DaemonStartupStatus | null): boolean {
  return status?.progress?.upgrade?.required === true;
}

export function resolveAppContentState(input: AppContentInputs): AppContentState {
  const hasStartupTask = input.startupStatus !== null && !input.daemonBootstrapReady;
  const showFailure =
    input.versionTooOld ||
    (!hasStartupTask && !input.retrying && (input.bootstrapFailure || input.encryptionError));
  const gateReady = input.setupGate === 'ready';
  const showStartup =
    input.backgroundReady === null ||
    hasStartupTask ||
    input.retrying ||
    !input.daemonBootstrapReady ||
    input.setupGate === 'loading' ||
    (gateReady && !input.hasEncryptionStatus) ||
    (gateReady && input.contentUnlocked === null) ||
    (gateReady && input.sessionReady && input.spaceReadiness === 'checking');

  const status = input.startupStatus;
  const progressState = status?.progress?.state;
  const startupFailed =
    status?.service_failed === true || progressState === 'failed' || progressState === 'interrupted';
  const upgradeBlocking =
    status?.service_ready !== true && progressState === 'upgrading' && upgradeRequired(status);
  const needsAttention = hasStartupTask && (startupFailed || upgradeBlocking);

  let view: AppContentView;
  if (input.backgroundReady === false) view = 'profile-recovery';
  else if (input.recoveryFailed) view = 'recovery-query-failed';
  else if (showFailure) view = 'failure';
  else if (showStartup && upgradeRequired(status)) view = 'upgrade';
  else if (showStartup) view = 'startup';
  else if (input.setupGate === 'setup') view = 'setup';
  else if (input.encryptionInitialized && (input.contentUnlocked !== true || !input.sessionReady))
    view = 'unlock';
  else view = 'authenticated';

  return { hasStartupTask, showFailure, showStartup, needsAttention, view };
}

/** Whether the window's content is worth revealing now (a normal short start-up is not). */
export function presentationReady(
  state: AppContentState,
  input: Pick<AppContentInputs, 'backgroundReady' | 'spaceReadiness'>,
): boolean {
  return (
    input.backgroundReady === false ||
    state.showFailure ||
    !state.showStartup ||
    state.needsAttention ||
    input.spaceReadiness === 'recoveringMembership'
  );
}
