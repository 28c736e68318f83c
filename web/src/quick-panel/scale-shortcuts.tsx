/**
 * The panel's four size shortcuts. Window size steps the panel's own scale factor (which zooms
 * the page) and asks the shell for the matching window size; text size steps the panel's own text scale,
 * applied as the root font size so the window keeps its size and more or fewer rows fit.
 */
import { useEffect, useState } from 'react';
import { getSettings } from '@/api/daemon/settings';
import { useShortcut } from '@/hooks/useShortcut';
import type { ShortcutKeyOverrides } from '@/shortcuts/definitions';
import { QUICK_PANEL_SCALE_SHORTCUTS } from '@/shortcuts/definitions';
import { TEXT_SCALE_OPTIONS, TEXT_SCALE_STORAGE_KEY } from './constants';
import { adjustPanelScale } from './panel-scale';
import { setQuickPanelLayout } from './window-layout';

const TEXT_SCALE_CHANGED_EVENT = 'morvessa:quick-panel-text-scale-changed';
const EPSILON = 1e-6;
const ignore = () => undefined;

export function readStoredTextScale(): number {
  try {
    const value = Number(window.localStorage.getItem(TEXT_SCALE_STORAGE_KEY));
    return (TEXT_SCALE_OPTIONS as readonly number[]).includes(value) ? value : 1;
  } catch {
    return 1;
  }
}

/** The next offered text step in that direction; the ends stay. */
export function nextTextScale(current: number, direction: 'in' | 'out'): number {
  if (direction === 'in') return TEXT_SCALE_OPTIONS.find((step) => step > current + EPSILON) ?? current;
  return [...TEXT_SCALE_OPTIONS].reverse().find((step) => step < current - EPSILON) ?? current;
}

export function adjustTextScale(direction: 'in' | 'out'): number {
  const next = nextTextScale(readStoredTextScale(), direction);
  try {
    window.localStorage.setItem(TEXT_SCALE_STORAGE_KEY, String(next));
  } catch {
    // Applied for this show even when it cannot be remembered.
  }
  window.dispatchEvent(new CustomEvent(TEXT_SCALE_CHANGED_EVENT));
  return next;
}

/** Applies the stored text scale to the page's root font size and follows its changes. */
export function useQuickPanelTextScale(): number {
  const [scale, setScale] = useState(readStoredTextScale);
  useEffect(() => {
    const update = () => setScale(readStoredTextScale());
    window.addEventListener(TEXT_SCALE_CHANGED_EVENT, update);
    return () => window.removeEventListener(TEXT_SCALE_CHANGED_EVENT, update);
  }, []);
  useEffect(() => {
    document.documentElement.style.fontSize = scale === 1 ? '' : `${Math.round(scale * 1000) / 10}%`;
  }, [scale]);
  return scale;
}

const [windowIncrease, windowDecrease, textIncrease, textDecrease] = QUICK_PANEL_SCALE_SHORTCUTS;

/** The user's bindings, read from the daemon's settings once per show. */
function usePanelOverrides(): ShortcutKeyOverrides {
  const [overrides, setOverrides] = useState<ShortcutKeyOverrides>({});
  useEffect(() => {
    let live = true;
    getSettings()
      .then((settings) => {
        const map = (settings as { keyboardShortcuts?: unknown }).keyboardShortcuts;
        if (live && map && typeof map === 'object') setOverrides(map as ShortcutKeyOverrides);
      })
      .catch(ignore);
    return () => {
      live = false;
    };
  }, []);
  return overrides;
}

export function ScaleShortcuts({ expanded }: { expanded: boolean }) {
  const overrides = usePanelOverrides();
  const windowStep = (direction: 'in' | 'out') => {
    const scale = adjustPanelScale(direction);
    setQuickPanelLayout(scale, expanded).catch(ignore);
  };
  const common = { scope: 'quickPanel' as const, capture: true, enableOnFormTags: true, overrides };
  useShortcut({
    ...common,
    key: windowIncrease!.key,
    id: windowIncrease!.id,
    handler: () => windowStep('in'),
  });
  useShortcut({
    ...common,
    key: windowDecrease!.key,
    id: windowDecrease!.id,
    handler: () => windowStep('out'),
  });
  useShortcut({
    ...common,
    key: textIncrease!.key,
    id: textIncrease!.id,
    handler: () => adjustTextScale('in'),
  });
  useShortcut({
    ...common,
    key: textDecrease!.key,
    id: textDecrease!.id,
    handler: () => adjustTextScale('out'),
  });
  return null;
}
