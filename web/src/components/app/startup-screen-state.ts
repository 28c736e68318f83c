import type { StartupSnapshotDto } from '@/lib/ipc-bindings.generated';
import { startupPresentation, type StartupPhase, type StartupTone } from '@/lib/startup-progress';

export type StartupIcon = 'alert' | 'check' | 'spinner';

export interface StartupScreenState {
  titleKey: string;
  descriptionKey: string;
  categoryKey: string;
  icon: StartupIcon;
  tone: StartupTone;
  showStepProgress: boolean;
  showElapsedBar: boolean;
  showActivity: boolean;
  failed: boolean;
  ready: boolean;
  required: boolean;
}

/** Keys are relative to `upgradeProgress`. */
export function resolveStartupScreenState(
  snapshot: StartupSnapshotDto,
  phase: StartupPhase,
): StartupScreenState {
  const { required, failed, ready } = startupPresentation(snapshot);
  const state = snapshot.state;
  let titleKey: string;
  if (failed) titleKey = required ? 'failed' : 'startupFailed';
  else if (ready) titleKey = required ? 'ready' : 'startupReady';
  else if (required && state === 'starting_services') titleKey = 'starting';
  else if (required && state === 'upgrading')
    titleKey = snapshot.upgrade?.recovering ? 'recovering' : 'title';
  else titleKey = 'preparing';
  if (phase === 'membershipRecovery') titleKey = 'membershipRecovering';

  let descriptionKey: string;
  if (phase === 'membershipRecovery') descriptionKey = 'membershipRecoveringDescription';
  else if (failed)
    descriptionKey = snapshot.failure ? `errors.${snapshot.failure.reason}` : 'errors.interrupted';
  else if (ready && required) descriptionKey = 'readyDescription';
  else if (required && state === 'upgrading') descriptionKey = 'description';
  else descriptionKey = 'startingDescription';

  return {
    titleKey,
    descriptionKey,
    categoryKey: required ? 'category' : 'startupCategory',
    icon: failed ? 'alert' : ready ? 'check' : 'spinner',
    tone: failed ? 'destructive' : ready ? 'success' : 'default',
    showStepProgress: required && !failed && !ready,
    showElapsedBar: !required && !failed && !ready,
    showActivity: required && (snapshot.upgrade?.steps.length ?? 0) > 0,
    failed,
    ready,
    required,
  };
}
