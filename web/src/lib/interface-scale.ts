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

/** The interface scales the zoom shortcuts step through. */
export const UI_SCALE_OPTIONS = [0.8, 0.9, 1, 1.1, 1.25, 1.5] as const;

export function readStoredUiScale(): number {
  try {
    const stored = Number(window.localStorage.getItem(UI_SCALE_STORAGE_KEY));
    if (Number.isFinite(stored) && stored >= UI_SCALE_OPTIONS[0] && stored <= 1.5) return stored;
  } catch {
    // Storage can be unavailable; the default scale stands.
  }
  return 1;
}

/** Steps the stored scale to the next option in that direction and applies it; the ends stay. */
export function adjustUiScale(direction: 'in' | 'out'): number {
  const current = readStoredUiScale();
  const next =
    direction === 'in'
      ? (UI_SCALE_OPTIONS.find((option) => option > current + 1e-6) ?? current)
      : ([...UI_SCALE_OPTIONS].reverse().find((option) => option < current - 1e-6) ?? current);
  if (next === current) return current;
  try {
    window.localStorage.setItem(UI_SCALE_STORAGE_KEY, String(next));
  } catch {
    // Applied for this page even when it cannot be remembered.
  }
  if (isShellWebview()) {
    currentWindow()
      .setZoom(next)
      .catch((error: unknown) => console.warn('[ui-scale] failed to apply zoom:', error));
  }
  return next;
}
