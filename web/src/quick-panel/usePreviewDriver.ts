/**
 * Opens, switches and closes the preview column. The first preview of a collapsed panel waits
 * 500 ms of rest, a switch 120 ms; the side is asked before the window widens so the row can be
 * reversed first and the list stays put on the screen. A layout token orders the window calls:
 * any close, reset or newer expansion raises it, and a stale answer changes nothing.
 */
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { flushSync } from 'react-dom';
import { readPanelScale } from './panel-scale';
import { PREVIEW_OPEN_DELAY_MS, PREVIEW_SWITCH_DELAY_MS } from './constants';
import {
  INITIAL_PREVIEW,
  previewReducer,
  previewTarget,
  type PreviewFocusSource,
  type PreviewState,
} from './preview-state';
import { resolveExpandSide, setQuickPanelLayout } from './window-layout';

const ignore = () => undefined;

export interface PreviewDriverInput {
  ids: readonly string[];
  selectedIndex: number;
  hoveredIndex: number | null;
  isLocked: boolean;
  scale: number;
  /** The list column's width now, in pixels (0 when unknown). */
  measureListWidth: () => number;
  /** Off while the launcher waits for its show: nothing opens and the window is left alone. */
  enabled?: boolean;
}

export interface PreviewDriver {
  state: PreviewState;
  /** The user moved: the preview may open again, following `source`. */
  touch: (source: PreviewFocusSource) => void;
  closePreview: (keepSuppressed: boolean) => void;
  /** Drops a pending switch (after a deletion) and follows the selection again. */
  cancelPending: () => void;
}

export function usePreviewDriver(input: PreviewDriverInput): PreviewDriver {
  const [state, dispatch] = useReducer(previewReducer, INITIAL_PREVIEW);
  const token = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const measure = useRef(input.measureListWidth);
  measure.current = input.measureListWidth;
  const { isLocked, scale } = input;
  const enabled = input.enabled ?? true;
  const target = previewTarget(state, input.ids, input.selectedIndex, input.hoveredIndex);

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  useEffect(() => {
    cancelTimer();
    if (!enabled || state.suppressed || isLocked) return;
    if (target === null) {
      token.current++;
      dispatch({ type: 'reset' });
      setQuickPanelLayout(scale, false).catch(ignore);
      return;
    }
    if (target === state.entryId) return;
    const alreadyShown = state.entryId !== null;
    const expanded = state.mode === 'expanded';
    timer.current = setTimeout(
      () => {
        timer.current = null;
        dispatch({ type: 'entry', entryId: target });
        if (expanded) return;
        const mine = ++token.current;
        const width = measure.current();
        void resolveExpandSide(scale).then((side) => {
          if (token.current !== mine) return;
          // The row is reversed on screen before the window moves, so the list stays put.
          flushSync(() => {
            dispatch({ type: 'side', value: side });
            dispatch({ type: 'reserve', entryId: target, lockedWidth: width > 0 ? width : null });
          });
          setQuickPanelLayout(scale, true).then(
            () => {
              if (token.current === mine) dispatch({ type: 'expand' });
            },
            () => {
              if (token.current === mine) dispatch({ type: 'reset' });
            },
          );
        });
      },
      alreadyShown ? PREVIEW_SWITCH_DELAY_MS : PREVIEW_OPEN_DELAY_MS,
    );
    return cancelTimer;
  }, [target, state.entryId, state.mode, state.suppressed, isLocked, scale, enabled]);

  const closePreview = useCallback((keepSuppressed: boolean) => {
    cancelTimer();
    token.current++;
    dispatch({ type: 'reset', suppressed: keepSuppressed });
    setQuickPanelLayout(readPanelScale(), false).catch(ignore);
  }, []);

  // A lock hides content: the column closes at once, ready to open again after the unlock.
  useEffect(() => {
    if (isLocked && enabled) closePreview(false);
  }, [isLocked, enabled, closePreview]);

  const touch = useCallback((source: PreviewFocusSource) => {
    dispatch({ type: 'suppress', value: false });
    dispatch({ type: 'focusSource', value: source });
  }, []);

  const cancelPending = useCallback(() => {
    cancelTimer();
    dispatch({ type: 'focusSource', value: 'selection' });
  }, []);

  return { state, touch, closePreview, cancelPending };
}
