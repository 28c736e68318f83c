/** Colour conversions between the pickers' sRGB hex and the palettes' OKLCh texts. */
import { converter, formatHex, parse } from 'culori';

const toOklch = converter('oklch');
const toRgb = converter('rgb');

const HEX = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

function round(value: number, digits: number): number {
  const factor = 10 ** digits;
  const rounded = Math.round(value * factor) / factor;
  return Object.is(rounded, -0) ? 0 : rounded;
}

/** "#rgb" or "#rrggbb" to "oklch(L C H)"; greys have no hue and get 0. */
export function hexToOklch(hex: string): string {
  const parsed = HEX.test(hex.trim()) ? parse(hex.trim()) : undefined;
  const colour = parsed ? toOklch(parsed) : undefined;
  if (!colour) throw new Error(`Invalid hex color: ${hex}`);
  const hue = colour.h === undefined || Number.isNaN(colour.h) ? 0 : colour.h;
  return `oklch(${round(colour.l, 4)} ${round(colour.c, 4)} ${round(hue, 3)})`;
}

/** Any CSS colour text to "#rrggbb" in sRGB; channels outside the gamut are clamped. */
export function oklchToHex(value: string): string {
  const parsed = typeof value === 'string' ? parse(value.trim()) : undefined;
  const rgb = parsed ? toRgb(parsed) : undefined;
  if (!rgb || [rgb.r, rgb.g, rgb.b].some((channel) => !Number.isFinite(channel))) {
    throw new Error(`Invalid oklch color: ${value}`);
  }
  const clamp = (channel: number) => Math.min(1, Math.max(0, channel));
  return formatHex({ mode: 'rgb', r: clamp(rgb.r), g: clamp(rgb.g), b: clamp(rgb.b) }).toLowerCase();
}

export function oklchToHexSafe(value: string, fallback = '#000000'): string {
  try {
    return oklchToHex(value);
  } catch {
    return fallback;
  }
}

/** A # sign and exactly three or six hexadecimal digits: the only edits the colour fields save. */
export function isCompleteHex(value: string): boolean {
  return HEX.test(value);
}
