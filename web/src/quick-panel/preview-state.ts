/** Which entry the preview column shows and how far the window has widened for it. */
import type { ExpandSide } from './window-layout';

export type PreviewMode = 'closed' | 'reserving' | 'expanded';
export type PreviewFocusSource = 'selection' | 'hover';

export interface PreviewState {
  entryId: string | null;
  mode: PreviewMode;
  suppressed: boolean;
  historyLockedWidth: number | null;
  focusSource: PreviewFocusSource;
  side: ExpandSide;
}

export const INITIAL_PREVIEW: PreviewState = {
  entryId: null,
  mode: 'closed',
  suppressed: false,
  historyLockedWidth: null,
  focusSource: 'selection',
  side: 'right',
};

export type PreviewAction =
  | { type: 'reset'; suppressed?: boolean }
  | { type: 'suppress'; value: boolean }
  | { type: 'entry'; entryId: string | null }
  | { type: 'focusSource'; value: PreviewFocusSource }
  | { type: 'reserve'; entryId: string; lockedWidth: number | null }
  | { type: 'side'; value: ExpandSide }
  | { type: 'expand' };

function patch(state: PreviewState, next: Partial<PreviewState>): PreviewState {
  for (const key of Object.keys(next) as (keyof PreviewState)[])
    if (state[key] !== next[key]) return { ...state, ...next };
  return state;
}

export function previewReducer(state: PreviewState, action: PreviewAction): PreviewState {
  switch (action.type) {
    case 'reset':
      return patch(state, { ...INITIAL_PREVIEW, suppressed: action.suppressed ?? false });
    case 'suppress':
      return patch(state, { suppressed: action.value });
    case 'entry':
      return patch(state, { entryId: action.entryId });
    case 'focusSource':
      return patch(state, { focusSource: action.value });
    case 'reserve':
      return patch(state, {
        entryId: action.entryId,
        mode: 'reserving',
        suppressed: false,
        historyLockedWidth: action.lockedWidth,
      });
    case 'side':
      return patch(state, { side: action.value });
    case 'expand':
      return state.mode === 'expanded' ? state : { ...state, mode: 'expanded', historyLockedWidth: null };
  }
}

/** The entry the preview should show: the hovered row's with the hover as source, else the selection's. */
export function previewTarget(
  state: PreviewState,
  ids: readonly string[],
  selectedIndex: number,
  hoveredIndex: number | null,
): string | null {
  if (state.focusSource === 'hover') {
    const hovered = hoveredIndex === null ? undefined : ids[hoveredIndex];
    if (hovered !== undefined) return hovered;
    return state.entryId !== null && ids.includes(state.entryId) ? state.entryId : null;
  }
  return ids[selectedIndex] ?? null;
}
