/** The image wall's masonry: three columns balanced by the tiles' clamped aspect ratios. */
import { IMAGE_CARD_MAX_ASPECT_RATIO, IMAGE_CARD_MIN_ASPECT_RATIO } from './constants';

/** Width ÷ height kept to 0.45 .. 2.2; 1 for a missing, non-finite, zero or negative ratio. */
export function clampImageCardAspectRatio(ratio: number | null | undefined): number {
  if (typeof ratio !== 'number' || !Number.isFinite(ratio) || ratio <= 0) return 1;
  return Math.min(IMAGE_CARD_MAX_ASPECT_RATIO, Math.max(IMAGE_CARD_MIN_ASPECT_RATIO, ratio));
}

/** A tile's height for unit width. */
export function getImageCardHeightWeight(ratio: number | null | undefined): number {
  return 1 / clampImageCardAspectRatio(ratio);
}

export interface PackedTile<T> {
  item: T;
  /** Position in the input list: selection, digits and menus follow list order. */
  index: number;
}

/** Each item goes to the shortest column so far, the leftmost on a tie. */
export function packImageWallColumns<T>(
  items: readonly T[],
  columnCount: number,
  ratioOf: (item: T) => number | null | undefined,
): PackedTile<T>[][] {
  const count = Math.max(1, Math.floor(columnCount));
  const columns: PackedTile<T>[][] = Array.from({ length: count }, () => []);
  const heights = new Array<number>(count).fill(0);
  items.forEach((item, index) => {
    let shortest = 0;
    for (let column = 1; column < count; column++)
      if (heights[column]! < heights[shortest]!) shortest = column;
    columns[shortest]!.push({ item, index });
    heights[shortest]! += getImageCardHeightWeight(ratioOf(item));
  });
  return columns;
}
