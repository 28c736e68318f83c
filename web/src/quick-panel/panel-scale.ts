/**
 * The panel's own window size. Its size shortcuts step a factor kept for the panel alone, so
 * Ctrl+= in the panel never zooms the main window; the panel still follows the interface scale
 * every window shares, times this factor.
 */
import {
  UI_SCALE_OPTIONS,
  nextUiScale,
  readStoredUiScale,
  subscribeUiScaleChanges,
} from '@/lib/interface-scale';

export const PANEL_SCALE_STORAGE_KEY = 'morvessa.quickPanel.windowScale';
const PANEL_SCALE_CHANGED_EVENT = 'morvessa:quick-panel-window-scale-changed';

export function readPanelScaleFactor(): number {
  try {
    const value = Number(window.localStorage.getItem(PANEL_SCALE_STORAGE_KEY));
    return (UI_SCALE_OPTIONS as readonly number[]).includes(value) ? value : 1;
  } catch {
    return 1;
  }
}

/** The scale the panel is drawn and sized at: the shared interface scale times its own factor. */
export function readPanelScale(): number {
  return Math.round(readStoredUiScale() * readPanelScaleFactor() * 100) / 100;
}

/** Steps the panel's factor once in that direction (the ends stay); returns the panel's scale. */
export function adjustPanelScale(direction: 'in' | 'out'): number {
  const current = readPanelScaleFactor();
  const next = nextUiScale(current, direction);
  if (next !== current) {
    try {
      window.localStorage.setItem(PANEL_SCALE_STORAGE_KEY, String(next));
    } catch {
      // Applied for this run even when it cannot be remembered.
    }
    window.dispatchEvent(new CustomEvent(PANEL_SCALE_CHANGED_EVENT));
  }
  return readPanelScale();
}

/** Calls `listener` with the panel's scale whenever the shared scale or the panel's factor changes. */
export function subscribePanelScaleChanges(listener: (scale: number) => void): () => void {
  const notify = () => listener(readPanelScale());
  const stopShared = subscribeUiScaleChanges(notify);
  const onStorage = (event: StorageEvent) => {
    // The shared key is already followed above.
    if (event.key === PANEL_SCALE_STORAGE_KEY) notify();
  };
  window.addEventListener(PANEL_SCALE_CHANGED_EVENT, notify);
  window.addEventListener('storage', onStorage);
  return () => {
    stopShared();
    window.removeEventListener(PANEL_SCALE_CHANGED_EVENT, notify);
    window.removeEventListener('storage', onStorage);
  };
}

export const panelScaleSource = { read: readPanelScale, subscribe: subscribePanelScaleChanges };
