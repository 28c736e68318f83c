/** The quick panel's fixed numbers and orders. */
import type { Filter } from '@/api/clipboard-items';

/** The panel has no paging: 50 rows is its ceiling. */
export const PAGE_SIZE = 50;
/** A show is finalized by this time even when the launcher never mounts (daemon down, locked). */
export const SHOW_FALLBACK_DELAY_MS = 50;
export const SEARCH_DEBOUNCE_MS = 300;

export type QuickFilter = Extract<Filter, 'all' | 'text' | 'richtext' | 'image' | 'file'>;
export const QUICK_FILTER_ORDER: readonly QuickFilter[] = ['all', 'text', 'richtext', 'image', 'file'];

export const PREVIEW_OPEN_DELAY_MS = 500;
export const PREVIEW_SWITCH_DELAY_MS = 120;

export const IMAGE_WALL_COLUMN_COUNT = 3;
export const IMAGE_CARD_MIN_ASPECT_RATIO = 0.45;
export const IMAGE_CARD_MAX_ASPECT_RATIO = 2.2;

/** Rows that carry a Ctrl+digit hint: 1 to 9, then 0 for the tenth. */
export const SHORTCUT_HINT_ROWS = 10;
export function shortcutDigit(index: number): string | null {
  if (index < 0 || index >= SHORTCUT_HINT_ROWS) return null;
  return index === 9 ? '0' : String(index + 1);
}

/** The panel's own text size, a step of its own beside the window's interface scale. */
export const TEXT_SCALE_STORAGE_KEY = 'morvessa.quickPanel.textScale';
export const TEXT_SCALE_OPTIONS = [0.85, 0.925, 1, 1.1, 1.2, 1.35] as const;
