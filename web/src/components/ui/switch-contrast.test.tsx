// A switch that is off must still be seen: in every palette, light and dark, its outline or its
// dot stands out from the surface it sits on, and the dot from the track it sits in.
import { render } from '@testing-library/react';
import { converter, parse, wcagContrast, type Rgb } from 'culori';
import { describe, expect, test } from 'vitest';
import {
  THEME_PRESETS,
  THEME_TOKENS,
  tokenVariable,
  type ThemeToken,
  type ThemeTokens,
} from '@/lib/theme/presets';
import { Switch } from './Switch';

const toRgb = converter('rgb');
/** The surfaces a settings row or a card may put a switch on. */
const SURFACES = ['background', 'card', 'popover', 'muted'] as const;
const MIN = 3;

interface Paint {
  token: ThemeToken;
  alpha: number;
}

/** `bg-input`, `border-foreground/70`: the token and opacity of a colour utility, if any. */
function paintOf(element: Element, prefix: 'bg' | 'border'): Paint | null {
  for (const name of element.classList) {
    const match = new RegExp(`^${prefix}-([a-z0-9-]+?)(?:/(\\d+))?$`).exec(name);
    if (!match) continue;
    if (match[1] === 'transparent') return null;
    const token = THEME_TOKENS.find((candidate) => tokenVariable(candidate) === `--${match[1]}`);
    if (token) return { token, alpha: match[2] === undefined ? 1 : Number(match[2]) / 100 };
  }
  return null;
}

function opaque(css: string): Rgb {
  const colour = toRgb(parse(css));
  if (!colour) throw new Error(`not a colour: ${css}`);
  const clamp = (value: number) => Math.min(1, Math.max(0, value));
  return { mode: 'rgb', r: clamp(colour.r), g: clamp(colour.g), b: clamp(colour.b) };
}

/** The colour seen where `paint` is drawn over `under`. */
function over(paint: Paint | null, tokens: ThemeTokens, under: Rgb): Rgb {
  if (!paint) return under;
  const top = opaque(tokens[paint.token]);
  const mix = (a: number, b: number) => a * paint.alpha + b * (1 - paint.alpha);
  return { mode: 'rgb', r: mix(top.r, under.r), g: mix(top.g, under.g), b: mix(top.b, under.b) };
}

function offSwitchPaint(size: 'default' | 'sm') {
  const { getByRole } = render(<Switch checked={false} onCheckedChange={() => {}} size={size} />);
  const track = getByRole('switch');
  const thumb = track.firstElementChild;
  if (!thumb) throw new Error('the switch has no thumb');
  return { fill: paintOf(track, 'bg'), edge: paintOf(track, 'border'), thumb: paintOf(thumb, 'bg') };
}

describe('a switch that is off', () => {
  const cases = THEME_PRESETS.flatMap((preset) =>
    (['light', 'dark'] as const).flatMap((mode) =>
      SURFACES.map((surface) => ({ preset: preset.name, mode, surface, tokens: preset[mode] })),
    ),
  );

  test.each(['default', 'sm'] as const)('draws its outline or dot and its dot visibly (%s)', (size) => {
    const paint = offSwitchPaint(size);
    const failures: string[] = [];
    for (const { preset, mode, surface, tokens } of cases) {
      const ground = opaque(tokens[surface]);
      const track = over(paint.fill, tokens, ground);
      const edge = over(paint.edge, tokens, ground);
      const thumb = over(paint.thumb, tokens, track);
      const edgeRatio = wcagContrast(edge, ground);
      const thumbOnSurface = wcagContrast(thumb, ground);
      const thumbOnTrack = wcagContrast(thumb, track);
      if (Math.max(edgeRatio, thumbOnSurface) < MIN || thumbOnTrack < MIN)
        failures.push(
          `${preset} ${mode} on ${surface}: edge ${edgeRatio.toFixed(2)}, thumb ${thumbOnSurface.toFixed(2)}, ` +
            `thumb on track ${thumbOnTrack.toFixed(2)}`,
        );
    }
    expect(failures).toEqual([]);
  });
});
