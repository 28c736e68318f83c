/**
 * The main window's own update-dialog events, posted to the daemon (the only process that sends
 * analytics) in the record the shell forwards its update events in. Best effort: nobody waits for
 * a post, and a failed one is only logged.
 */
import { commands } from '@/lib/ipc';
import type { InstallKind } from '@/lib/ipc-bindings.generated';
import { createLogger } from '@/lib/logger';
import { captureUiEvent } from './daemon/system';

export type UiUpdatePhase = 'available' | 'downloading' | 'ready';
export type DialogOpenSource = 'notification' | 'sidebar_icon';
export type DismissSource = 'dialog_later' | 'dialog_closed' | 'package_manager_dialog_closed';
export type ActionKind = 'download_bg' | 'install';
export type ActionOutcome = 'started' | 'succeeded' | 'failed' | 'cancelled';

const log = createLogger('update-telemetry');

/** The wire phase of a page phase; "idle" and "installing" have none. */
export function toUiPhase(phase: string): UiUpdatePhase | null {
  return phase === 'available' || phase === 'downloading' || phase === 'ready' ? phase : null;
}

function post(event: Record<string, unknown> & { kind: string }): void {
  void captureUiEvent(event).catch((error: unknown) => {
    log.warn({ err: error, event: event.kind }, 'capture ui event 失败');
  });
}

export function captureUpdateDialogOpened(source: DialogOpenSource, phase: UiUpdatePhase): void {
  void commands
    .getInstallKind()
    .catch((): InstallKind => 'unknown')
    .then((installKind) => post({ kind: 'dialog_opened', source, phase, install_kind: installKind }));
}

export function captureUpdateDismissed(phase: UiUpdatePhase, source: DismissSource): void {
  post({ kind: 'dismissed', phase, source });
}

export function captureUpdateActionInvoked(
  action: ActionKind,
  outcome: ActionOutcome,
  errorKind?: string | null,
): void {
  post({ kind: 'action_invoked', action, outcome, error_kind: errorKind ?? null });
}
