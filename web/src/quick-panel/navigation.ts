/** The launcher's selection, hover and input mode over a list of `count` rows. */
import { useReducer } from 'react';

export interface NavigationState {
  selectedIndex: number;
  hoveredIndex: number | null;
  isKeyboardNav: boolean;
  hasPointerMovedSinceShow: boolean;
  /**
   * Where the pointer was last seen over the list. A pointer event at the same place is no
   * movement: the panel appearing under a resting pointer, or rows scrolling under it, sends one.
   */
  pointerAt: { x: number; y: number } | null;
  count: number;
  /** Set before a deletion: the next change of the row count keeps the selection. */
  preserveSelection: boolean;
}

export const INITIAL_NAVIGATION: NavigationState = {
  selectedIndex: 0,
  hoveredIndex: null,
  isKeyboardNav: true,
  hasPointerMovedSinceShow: false,
  pointerAt: null,
  count: 0,
  preserveSelection: false,
};

export type NavigationAction =
  | { type: 'count'; count: number }
  | { type: 'move'; delta: 1 | -1 }
  | { type: 'select'; index: number; keyboard?: boolean }
  | { type: 'hover'; index: number | null }
  /** A pointer event over the list at screen position `x`, `y`, over row `index` if any. */
  | { type: 'pointer'; x: number; y: number; index: number | null }
  | { type: 'keyboard' }
  | { type: 'preserveNext'; index: number };

const clamp = (index: number, count: number) => Math.max(0, Math.min(index, count - 1));

export function navigationReducer(state: NavigationState, action: NavigationAction): NavigationState {
  switch (action.type) {
    case 'count': {
      if (action.count === state.count) return state;
      if (state.preserveSelection)
        return {
          ...state,
          count: action.count,
          preserveSelection: false,
          selectedIndex: action.count === 0 ? 0 : clamp(state.selectedIndex, action.count),
        };
      return { ...state, count: action.count, selectedIndex: 0 };
    }
    case 'move':
      return {
        ...state,
        selectedIndex: state.count === 0 ? 0 : clamp(state.selectedIndex + action.delta, state.count),
        hoveredIndex: null,
        isKeyboardNav: true,
      };
    case 'select':
      return {
        ...state,
        selectedIndex: Math.max(0, action.index),
        hoveredIndex: null,
        isKeyboardNav: action.keyboard ?? state.isKeyboardNav,
      };
    case 'hover':
      return state.hoveredIndex === action.index ? state : { ...state, hoveredIndex: action.index };
    case 'pointer': {
      const at = state.pointerAt;
      // The first event after the show only tells where the pointer rests.
      if (at === null) return { ...state, pointerAt: { x: action.x, y: action.y } };
      if (at.x === action.x && at.y === action.y) {
        // Unmoved: rows that scrolled under a pointer in use are hovered, nothing else changes.
        const pointerMode = state.hasPointerMovedSinceShow && !state.isKeyboardNav;
        return pointerMode && action.index !== null && action.index !== state.hoveredIndex
          ? { ...state, hoveredIndex: action.index }
          : state;
      }
      return {
        ...state,
        pointerAt: { x: action.x, y: action.y },
        hasPointerMovedSinceShow: true,
        isKeyboardNav: false,
        hoveredIndex: action.index ?? state.hoveredIndex,
      };
    }
    case 'keyboard':
      return state.isKeyboardNav && state.hoveredIndex === null
        ? state
        : { ...state, isKeyboardNav: true, hoveredIndex: null };
    case 'preserveNext':
      return { ...state, preserveSelection: true, selectedIndex: action.index, hoveredIndex: null };
  }
}

export function useQuickPanelNavigation() {
  return useReducer(navigationReducer, INITIAL_NAVIGATION);
}

/** The row actions apply to: the hovered one if any, else the selected one. */
export function activeIndex(state: NavigationState): number {
  return state.hoveredIndex ?? state.selectedIndex;
}
