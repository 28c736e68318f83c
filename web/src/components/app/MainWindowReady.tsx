import { useEffect } from 'react';
import { isShellWebview } from '@/lib/ipc';
import { commands } from '@/lib/commands';
import { createLogger } from '@/lib/logger';

const log = createLogger('main-window-ready');

function generationText(): string | undefined {
  const generation = window.__ZQ_MAIN_WINDOW_GENERATION__;
  return typeof generation === 'string' ? generation : undefined;
}

/** Tells the shell the page is alive, right after the first commit (no animation frame: hidden
 * webviews may never run one). */
export function MainWindowReady() {
  useEffect(() => {
    if (!isShellWebview()) return;
    const generation = generationText();
    if (generation === undefined) {
      log.error('Missing main window generation at startup');
      return;
    }
    commands
      .markMainWindowReady(generation)
      .catch((error: unknown) =>
        log.error({ error: String(error) }, 'Failed to acknowledge main window readiness'),
      );
  }, []);
  return null;
}

export async function reportMainWindowPresentationReady(): Promise<void> {
  const generation = generationText();
  if (generation === undefined) return;
  await commands.mainWindowPresentationReady(generation);
}

export function useMainWindowPresentation(ready: boolean): void {
  useEffect(() => {
    if (!ready) return;
    reportMainWindowPresentationReady().catch((error: unknown) =>
      console.warn('Failed to report main window presentation readiness', error),
    );
  }, [ready]);
}
