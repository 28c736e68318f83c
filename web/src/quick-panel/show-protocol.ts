/**
 * The quick panel page's side of the show handshake. The shell prepares a show (captures the
 * application in front, sizes and places the hidden window) and emits `quick-panel://prepare-show`;
 * the page resets its view, reports its layout and asks the shell to show and focus the window.
 * The page reports ready once per load, after its listener is in place, so a toggle that arrived
 * while it was loading is applied then.
 */
import { readStoredUiScale } from '@/lib/interface-scale';
import { commands, listen, type UnlistenFn } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';

export const PREPARE_SHOW_EVENT = 'quick-panel://prepare-show';

export interface ShowProtocolDeps {
  listen: (event: string, handler: () => void) => Promise<UnlistenFn>;
  markReady: () => Promise<unknown>;
  setLayout: (scale: number, previewExpanded: boolean, windowScale: number) => Promise<unknown>;
  finalizeShow: () => Promise<unknown>;
  /** The page's interface scale (0.8 to 1.5; 1 by default). */
  readScale: () => number;
  /** Resets the view before the window appears (the search, the selection). */
  onPrepare?: () => void;
  onError?: (message: string, error: unknown) => void;
}

const log = createLogger('quick-panel.show');

/** The window's interface scale, read as every window reads it (0.8 to 1.5, clamped). */
export const readStoredScale = readStoredUiScale;

export const defaultShowProtocolDeps: ShowProtocolDeps = {
  listen: (event, handler) => listen(event, () => handler()),
  markReady: () => commands.markQuickPanelReady(),
  setLayout: (scale, previewExpanded, windowScale) =>
    commands.setQuickPanelLayout(scale, previewExpanded, windowScale),
  finalizeShow: () => commands.finalizeQuickPanelShow(),
  readScale: readStoredScale,
  onError: (message, error) => log.error({ err: error }, message),
};

/** One prepared show: layout first (collapsed), then the window is shown and focused. */
export async function completeShow(deps: ShowProtocolDeps): Promise<void> {
  deps.onPrepare?.();
  const scale = deps.readScale();
  try {
    await deps.setLayout(scale, false, scale);
  } catch (error) {
    // The window keeps its prepared size; showing it still matters more.
    deps.onError?.('Failed to apply quick panel layout', error);
  }
  try {
    await deps.finalizeShow();
  } catch (error) {
    deps.onError?.('Failed to finalize quick panel show', error);
  }
}

/** Listens for prepared shows, then reports the page ready. Resolves with the stop function. */
export async function startShowProtocol(
  deps: ShowProtocolDeps = defaultShowProtocolDeps,
): Promise<UnlistenFn> {
  const unlisten = await deps.listen(PREPARE_SHOW_EVENT, () => {
    void completeShow(deps);
  });
  try {
    await deps.markReady();
  } catch (error) {
    deps.onError?.('Failed to report quick panel ready', error);
  }
  return unlisten;
}
