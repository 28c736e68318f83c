/** Applies the stored interface scale to the webview zoom. */
import { currentWindow, isShellWebview } from './ipc';

export const UI_SCALE_STORAGE_KEY = 'morvessa.uiScale';

export function initializeInterfaceScale(): () => void {
  let scale = 1;
  try {
    const stored = Number(window.localStorage.getItem(UI_SCALE_STORAGE_KEY));
    if (Number.isFinite(stored) && stored >= 0.5 && stored <= 3) scale = stored;
  } catch {
    // Keep the default scale.
  }
  if (scale !== 1 && isShellWebview()) {
    currentWindow()
      .setZoom(scale)
      .catch((error: unknown) => console.warn('[ui-scale] failed to apply zoom:', error));
  }
  return () => {};
}
