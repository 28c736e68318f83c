/** What the start-up screens make of the daemon's start-up status. */
import type {
  DaemonStartupStatus,
  StartupSnapshotDto,
  StartupStepProgressDto,
} from '@/lib/ipc-bindings.generated';
import { startupFailed } from './daemon-startup-progress';

/** Shown before any start-up status is usable. */
export const pendingStartupSnapshot: StartupSnapshotDto = {
  attempt_id: 'awaiting-app-state',
  sequence: 0,
  state: 'preparing',
  elapsed_ms: 0,
  upgrade: null,
  failure: null,
  allowed_actions: { retry: false, export_diagnostics: true },
};

export function startupViewSnapshot(status: DaemonStartupStatus, retrying: boolean): StartupSnapshotDto {
  const progress = status.progress;
  if (retrying && startupFailed(status)) {
    return {
      ...progress,
      state: 'preparing',
      failure: null,
      allowed_actions: { retry: false, export_diagnostics: true },
    };
  }
  if (status.service_failed) {
    return {
      ...progress,
      state: 'failed',
      failure: { reason: 'startup_failed', retryable: true },
      allowed_actions: { retry: true, export_diagnostics: true },
    };
  }
  if (progress.state === 'ready') {
    // The engine can be ready before the services are.
    return {
      ...progress,
      state: 'starting_services',
      upgrade: status.service_ready ? null : progress.upgrade,
    };
  }
  return progress;
}

/** Percentage of the current step, or null when it cannot be told or the step is finishing. */
export function stepPercentage(step: StartupStepProgressDto | null | undefined): number | null {
  if (!step || step.total === null || !(step.total > 0) || step.completed || step.processed >= step.total)
    return null;
  return Math.min(100, Math.max(0, Math.floor((step.processed / step.total) * 100)));
}

export type StartupTone = 'default' | 'destructive' | 'success';
export type StartupPhase = 'default' | 'membershipRecovery';

export interface StartupPresentation {
  required: boolean;
  failed: boolean;
  ready: boolean;
  currentStep: StartupStepProgressDto | null;
  percentage: number | null;
  finishingStep: boolean;
}

export function startupPresentation(snapshot: StartupSnapshotDto): StartupPresentation {
  const required = snapshot.upgrade?.required === true;
  const failed = snapshot.state === 'failed' || snapshot.state === 'interrupted';
  const ready = snapshot.state === 'ready';
  const upgrade = snapshot.upgrade;
  const currentStep = upgrade?.steps.find((step) => step.step === upgrade.current_step) ?? null;
  const finishingStep =
    currentStep !== null &&
    currentStep.unit !== null &&
    currentStep.total !== null &&
    currentStep.processed >= currentStep.total;
  return { required, failed, ready, currentStep, percentage: stepPercentage(currentStep), finishingStep };
}
