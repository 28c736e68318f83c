export const VIEWPORT_PADDING = 8;
export const LONG_PRESS_MS = 520;
export const LONG_PRESS_TOLERANCE_PX = 10;
export const TYPEAHEAD_RESET_MS = 500;
export const SUBMENU_HOVER_DELAY_MS = 120;

export interface Size {
  width: number;
  height: number;
}
export interface Point {
  x: number;
  y: number;
}
export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function clampToViewport(position: Point, size: Size, viewport: Size): Point {
  const maxX = viewport.width - VIEWPORT_PADDING - size.width;
  const maxY = viewport.height - VIEWPORT_PADDING - size.height;
  return {
    x: Math.max(VIEWPORT_PADDING, Math.min(position.x, maxX)),
    y: Math.max(VIEWPORT_PADDING, Math.min(position.y, maxY)),
  };
}

export function placeRootMenu(point: Point, size: Size, viewport: Size, side: 'bottom' | 'top'): Point {
  const raw = side === 'top' ? { x: point.x, y: point.y - 6 - size.height } : point;
  return clampToViewport(raw, size, viewport);
}

/** Right of the trigger overlapping it by 4 px, or left when it would not fit; 6 px above its top. */
export function placeSubmenu(trigger: Rect, size: Size, viewport: Size): Point {
  const right = trigger.left + trigger.width - 4;
  const fitsRight = right + size.width <= viewport.width - VIEWPORT_PADDING;
  const x = fitsRight ? right : trigger.left + 4 - size.width;
  return clampToViewport({ x, y: trigger.top - 6 }, size, viewport);
}

/** Where a keyboard opening points: 24 px in (at most half the width), half the height down. */
export function keyboardAnchor(rect: Rect): Point {
  return { x: rect.left + Math.min(24, rect.width / 2), y: rect.top + rect.height / 2 };
}

/** The opening point relative to the menu, kept at least 12 px inside it. */
export function originInside(point: Point, menu: Point, size: Size): Point {
  const clamp = (value: number, max: number) => Math.max(12, Math.min(value, Math.max(12, max - 12)));
  return { x: clamp(point.x - menu.x, size.width), y: clamp(point.y - menu.y, size.height) };
}
