/**
 * The interface scale of a window: a per-window preference in local storage, applied as the
 * webview's own zoom (not CSS zoom, so pointer positions stay right), and announced inside the
 * window and, through the storage event, to the other windows.
 */
import { currentWindow, isShellWebview } from './ipc';
import { createLogger } from './logger';

export const UI_SCALE_STORAGE_KEY = 'morvessa.uiScale';
export const UI_SCALE_CHANGED_EVENT = 'morvessa:ui-scale-changed';

export const UI_SCALE_DEFAULT = 1;
export const UI_SCALE_MIN = 0.8;
export const UI_SCALE_MAX = 1.5;

/** The offered steps, as the settings and the zoom shortcuts list them. */
export const UI_SCALE_OPTIONS = [0.8, 0.9, 1, 1.1, 1.25, 1.5] as const;

const log = createLogger('ui-scale');
const EPSILON = 1e-6;

/** Rounded to two decimals and kept inside 0.8–1.5; anything that is not a number is 1. */
export function normalizeUiScale(value: unknown): number {
  const number =
    typeof value === 'number'
      ? value
      : typeof value === 'string' && value.trim() !== ''
        ? Number(value)
        : NaN;
  if (!Number.isFinite(number)) return UI_SCALE_DEFAULT;
  const rounded = Math.round(number * 100) / 100;
  return Math.min(UI_SCALE_MAX, Math.max(UI_SCALE_MIN, rounded));
}

export function readStoredUiScale(): number {
  try {
    return normalizeUiScale(window.localStorage.getItem(UI_SCALE_STORAGE_KEY));
  } catch {
    return UI_SCALE_DEFAULT;
  }
}

function applyUiScale(scale: number): void {
  if (!isShellWebview()) return;
  currentWindow()
    .setZoom(scale)
    .catch((error: unknown) => log.warn({ error: String(error) }, 'Failed to apply interface scale'));
}

/** Applies, stores and announces a scale; returns the scale actually set. */
export function setUiScale(value: number): number {
  const scale = normalizeUiScale(value);
  applyUiScale(scale);
  try {
    window.localStorage.setItem(UI_SCALE_STORAGE_KEY, String(scale));
  } catch {
    // Applied for this window even when it cannot be remembered.
  }
  window.dispatchEvent(new CustomEvent(UI_SCALE_CHANGED_EVENT, { detail: scale }));
  return scale;
}

/** Calls `listener` with the scale whenever this window or another one changes it. */
export function subscribeUiScaleChanges(listener: (scale: number) => void): () => void {
  const onLocal = () => listener(readStoredUiScale());
  const onStorage = (event: StorageEvent) => {
    if (event.key === UI_SCALE_STORAGE_KEY || event.key === null) listener(readStoredUiScale());
  };
  window.addEventListener(UI_SCALE_CHANGED_EVENT, onLocal);
  window.addEventListener('storage', onStorage);
  return () => {
    window.removeEventListener(UI_SCALE_CHANGED_EVENT, onLocal);
    window.removeEventListener('storage', onStorage);
  };
}

/** Where a window's scale comes from: the shared one, or one a window derives from it. */
export interface UiScaleSource {
  read: () => number;
  subscribe: (listener: (scale: number) => void) => () => void;
}

const SHARED_SCALE: UiScaleSource = { read: readStoredUiScale, subscribe: subscribeUiScaleChanges };

/** Applies the window's scale now and on every announced change; the disposer stops following. */
export function initializeUiScale(source: UiScaleSource = SHARED_SCALE): () => void {
  applyUiScale(source.read());
  return source.subscribe(applyUiScale);
}

/** The next offered step above (`in`) or below (`out`) a value, or the value itself at the end. */
export function nextUiScale(current: number, direction: 'in' | 'out'): number {
  if (direction === 'in') return UI_SCALE_OPTIONS.find((step) => step > current + EPSILON) ?? current;
  return [...UI_SCALE_OPTIONS].reverse().find((step) => step < current - EPSILON) ?? current;
}

/** Steps the stored scale once in that direction; the ends stay. */
export function adjustUiScale(direction: 'in' | 'out'): number {
  const current = readStoredUiScale();
  const next = nextUiScale(current, direction);
  if (next === current) return current;
  return setUiScale(next);
}
