/** The palettes: twelve named presets of 32 OKLCh tokens per mode, and how they reach the root. */

export type ThemeMode = 'light' | 'dark';

export const THEME_TOKENS = [
  'background',
  'foreground',
  'card',
  'cardForeground',
  'popover',
  'popoverForeground',
  'primary',
  'primaryForeground',
  'secondary',
  'secondaryForeground',
  'muted',
  'mutedForeground',
  'accent',
  'accentForeground',
  'destructive',
  'destructiveForeground',
  'border',
  'input',
  'ring',
  'chart1',
  'chart2',
  'chart3',
  'chart4',
  'chart5',
  'sidebar',
  'sidebarForeground',
  'sidebarPrimary',
  'sidebarPrimaryForeground',
  'sidebarAccent',
  'sidebarAccentForeground',
  'sidebarBorder',
  'sidebarRing',
] as const;

export type ThemeToken = (typeof THEME_TOKENS)[number];
export type ThemeTokens = Record<ThemeToken, string>;

/** The tokens a user may replace, in the order the settings list them. */
export const OVERRIDABLE_TOKENS = ['primary', 'background', 'foreground', 'border'] as const;
export type OverridableToken = (typeof OVERRIDABLE_TOKENS)[number];

/** `chart1` → `--chart-1`, `cardForeground` → `--card-foreground`. */
export function tokenVariable(token: ThemeToken): string {
  return `--${token
    .replace(/([A-Z])/g, '-$1')
    .replace(/(\d)/, '-$1')
    .toLowerCase()}`;
}

export interface ThemePreset {
  name: string;
  accentColor: string;
  previewDots: string[];
  light: ThemeTokens;
  dark: ThemeTokens;
}

export const DEFAULT_THEME_COLOR = 'zinc';

const ZINC_LIGHT: ThemeTokens = {
  background: 'oklch(1 0 0)',
  foreground: 'oklch(0.21 0.006 285.885)',
  card: 'oklch(1 0 0)',
  cardForeground: 'oklch(0.21 0.006 285.885)',
  popover: 'oklch(1 0 0)',
  popoverForeground: 'oklch(0.21 0.006 285.885)',
  primary: 'oklch(0.21 0.006 285.885)',
  primaryForeground: 'oklch(0.985 0 0)',
  secondary: 'oklch(0.961 0.006 286.478)',
  secondaryForeground: 'oklch(0.21 0.006 285.885)',
  muted: 'oklch(0.961 0.006 286.478)',
  mutedForeground: 'oklch(0.552 0.014 285.938)',
  accent: 'oklch(0.961 0.006 286.478)',
  accentForeground: 'oklch(0.21 0.006 285.885)',
  destructive: 'oklch(0.577 0.245 27.325)',
  destructiveForeground: 'oklch(0.985 0 0)',
  border: 'oklch(0.897 0.01 285.444)',
  input: 'oklch(0.897 0.01 285.444)',
  ring: 'oklch(0.21 0.006 285.885)',
  chart1: 'oklch(0.809 0.105 251.813)',
  chart2: 'oklch(0.623 0.214 259.815)',
  chart3: 'oklch(0.546 0.245 262.881)',
  chart4: 'oklch(0.488 0.243 264.376)',
  chart5: 'oklch(0.424 0.199 265.638)',
  sidebar: 'oklch(0.96 0.006 286.478)',
  sidebarForeground: 'oklch(0.21 0.006 285.885)',
  sidebarPrimary: 'oklch(0.21 0.006 285.885)',
  sidebarPrimaryForeground: 'oklch(0.985 0 0)',
  sidebarAccent: 'oklch(0.961 0.006 286.478)',
  sidebarAccentForeground: 'oklch(0.21 0.006 285.885)',
  sidebarBorder: 'oklch(0.89 0.01 285.444)',
  sidebarRing: 'oklch(0.87 0.01 285.444)',
};

const ZINC_DARK: ThemeTokens = {
  background: 'oklch(0.21 0.006 285.885)',
  foreground: 'oklch(0.985 0 0)',
  card: 'oklch(0.21 0.006 285.885)',
  cardForeground: 'oklch(0.985 0 0)',
  popover: 'oklch(0.21 0.006 285.885)',
  popoverForeground: 'oklch(0.985 0 0)',
  primary: 'oklch(0.985 0 0)',
  primaryForeground: 'oklch(0.21 0.006 285.885)',
  secondary: 'oklch(0.274 0.006 286.033)',
  secondaryForeground: 'oklch(0.985 0 0)',
  muted: 'oklch(0.274 0.006 286.033)',
  mutedForeground: 'oklch(0.705 0.015 286.067)',
  accent: 'oklch(0.274 0.006 286.033)',
  accentForeground: 'oklch(0.985 0 0)',
  destructive: 'oklch(0.396 0.141 25.723)',
  destructiveForeground: 'oklch(0.985 0 0)',
  border: 'oklch(0.274 0.006 286.033)',
  input: 'oklch(0.274 0.006 286.033)',
  ring: 'oklch(0.83 0.01 285.444)',
  chart1: 'oklch(0.809 0.105 251.813)',
  chart2: 'oklch(0.623 0.214 259.815)',
  chart3: 'oklch(0.546 0.245 262.881)',
  chart4: 'oklch(0.488 0.243 264.376)',
  chart5: 'oklch(0.424 0.199 265.638)',
  sidebar: 'oklch(0.24 0.006 286.033)',
  sidebarForeground: 'oklch(0.985 0 0)',
  sidebarPrimary: 'oklch(0.985 0 0)',
  sidebarPrimaryForeground: 'oklch(0.21 0.006 285.885)',
  sidebarAccent: 'oklch(0.274 0.006 286.033)',
  sidebarAccentForeground: 'oklch(0.985 0 0)',
  sidebarBorder: 'oklch(0.19 0.006 286.033)',
  sidebarRing: 'oklch(0.83 0.01 285.444)',
};

type Quad = [
  primary: string,
  primaryForeground: string,
  sidebarPrimary: string,
  sidebarPrimaryForeground: string,
];

/** A coloured preset: zinc with its primary family, secondary (light) and chart series replaced. */
function coloured(name: string, accentColor: string, light: Quad, dark: Quad, charts: string[]): ThemePreset {
  const chartTokens = {
    chart1: charts[0]!,
    chart2: charts[1]!,
    chart3: charts[2]!,
    chart4: charts[3]!,
    chart5: charts[4]!,
  };
  const withQuad = (base: ThemeTokens, quad: Quad, secondary: string): ThemeTokens => ({
    ...base,
    ...chartTokens,
    secondary,
    primary: quad[0],
    primaryForeground: quad[1],
    sidebarPrimary: quad[2],
    sidebarPrimaryForeground: quad[3],
  });
  const lightTokens = withQuad(ZINC_LIGHT, light, 'oklch(0.967 0.001 286.375)');
  return {
    name,
    accentColor,
    previewDots: [lightTokens.primary, lightTokens.chart1, lightTokens.chart3, lightTokens.chart5],
    light: lightTokens,
    dark: withQuad(ZINC_DARK, dark, 'oklch(0.274 0.006 286.033)'),
  };
}

interface Oklch {
  l: number;
  c: number;
  h: number;
}

function parseOklch(text: string): Oklch {
  const [l = 0, c = 0, h = 0] = text
    .replace(/^oklch\(|\)$/g, '')
    .trim()
    .split(/\s+/)
    .map(Number);
  return { l, c, h };
}

function fmt({ l, c, h }: Oklch): string {
  const r = (value: number, digits: number) => Number(value.toFixed(digits));
  return `oklch(${r(Math.min(1, Math.max(0, l)), 4)} ${r(Math.max(0, c), 4)} ${r(((h % 360) + 360) % 360, 3)})`;
}

function mixOklch(a: Oklch, b: Oklch, t: number): Oklch {
  // Chroma-weighted hue keeps a tinted surface from taking the hue of a neutral foreground.
  const hue = a.c >= b.c ? a.h : b.h;
  return { l: a.l + (b.l - a.l) * t, c: a.c + (b.c - a.c) * t, h: hue };
}

/**
 * A curated preset's 28 remaining tokens, drawn from its four defining colours: surfaces step
 * from the background towards the foreground, the primary family carries the accent, and the
 * chart series walks the primary's hue.
 */
function curatedTokens(
  mode: ThemeMode,
  four: { background: string; foreground: string; primary: string; border: string },
): ThemeTokens {
  const bg = parseOklch(four.background);
  const fg = parseOklch(four.foreground);
  const primary = parseOklch(four.primary);
  const dark = mode === 'dark';
  const surface = (t: number) => fmt(mixOklch(bg, fg, t));
  const onPrimary =
    primary.l > 0.68
      ? fmt({ l: 0.2, c: primary.c * 0.25, h: primary.h })
      : fmt({ l: 0.985, c: 0.01, h: primary.h });
  const raised = dark ? surface(0.04) : fmt({ ...bg, l: Math.min(1, bg.l + 0.01) });
  const soft = surface(dark ? 0.12 : 0.06);
  const chart = (step: number) =>
    fmt({
      l: Math.min(0.9, Math.max(0.35, primary.l + (dark ? 0.1 : 0) - step * 0.07)),
      c: Math.max(0.04, primary.c),
      h: primary.h + step * 24,
    });
  return {
    background: four.background,
    foreground: four.foreground,
    card: raised,
    cardForeground: four.foreground,
    popover: raised,
    popoverForeground: four.foreground,
    primary: four.primary,
    primaryForeground: onPrimary,
    secondary: soft,
    secondaryForeground: four.foreground,
    muted: soft,
    mutedForeground: surface(dark ? 0.45 : 0.5),
    accent: fmt(mixOklch(parseOklch(soft), primary, dark ? 0.18 : 0.12)),
    accentForeground: four.foreground,
    destructive: dark ? 'oklch(0.5 0.19 25)' : 'oklch(0.577 0.245 27.325)',
    destructiveForeground: 'oklch(0.985 0 0)',
    border: four.border,
    input: four.border,
    ring: four.primary,
    chart1: chart(-1),
    chart2: chart(0),
    chart3: chart(1),
    chart4: chart(2),
    chart5: chart(3),
    sidebar: surface(dark ? -0.03 : 0.03),
    sidebarForeground: four.foreground,
    sidebarPrimary: four.primary,
    sidebarPrimaryForeground: onPrimary,
    sidebarAccent: soft,
    sidebarAccentForeground: four.foreground,
    sidebarBorder: four.border,
    sidebarRing: four.primary,
  };
}

type Four = [background: string, foreground: string, primary: string, border: string];

function curated(
  name: string,
  accentColor: string,
  light: Four,
  dark: Four,
  dots: (tokens: ThemeTokens) => string[],
): ThemePreset {
  const make = (mode: ThemeMode, [background, foreground, primary, border]: Four) =>
    curatedTokens(mode, { background, foreground, primary, border });
  const lightTokens = make('light', light);
  return { name, accentColor, previewDots: dots(lightTokens), light: lightTokens, dark: make('dark', dark) };
}

const accentDots = (t: ThemeTokens) => [t.primary, t.accent, t.secondary, t.border];
const chartDots = (t: ThemeTokens) => [t.primary, t.chart1, t.chart3, t.chart5];

const ZINC: ThemePreset = {
  name: 'zinc',
  accentColor: '#52525b',
  previewDots: accentDots(ZINC_LIGHT),
  light: ZINC_LIGHT,
  dark: ZINC_DARK,
};

/** All presets, in the order the settings offer them. */
export const THEME_PRESETS: readonly ThemePreset[] = [
  ZINC,
  curated(
    'catppuccin',
    '#cba6f7',
    [
      'oklch(0.9578 0.0058 264.5321)',
      'oklch(0.4355 0.043 279.325)',
      'oklch(0.5547 0.2503 297.0156)',
      'oklch(0.8083 0.0174 271.1982)',
    ],
    [
      'oklch(0.2155 0.0254 284.0647)',
      'oklch(0.8787 0.0426 272.2767)',
      'oklch(0.7871 0.1187 304.7693)',
      'oklch(0.324 0.0319 281.9784)',
    ],
    accentDots,
  ),
  curated(
    't3chat',
    '#a3004c',
    [
      'oklch(0.9754 0.0084 325.6414)',
      'oklch(0.3257 0.1161 325.0372)',
      'oklch(0.5316 0.1409 355.1999)',
      'oklch(0.8568 0.0829 328.911)',
    ],
    [
      'oklch(0.2409 0.0201 307.5346)',
      'oklch(0.8398 0.0387 309.5391)',
      'oklch(0.4607 0.1853 4.0994)',
      'oklch(0.3286 0.0154 343.4461)',
    ],
    accentDots,
  ),
  curated(
    'claude',
    '#d97757',
    [
      'oklch(0.9818 0.0054 95.0986)',
      'oklch(0.3438 0.0269 95.7226)',
      'oklch(0.6171 0.1375 39.0427)',
      'oklch(0.8847 0.0069 97.3627)',
    ],
    [
      'oklch(0.2679 0.0036 106.6427)',
      'oklch(0.8074 0.0142 93.0137)',
      'oklch(0.6724 0.1308 38.7559)',
      'oklch(0.3618 0.0101 106.8928)',
    ],
    accentDots,
  ),
  coloured(
    'blue',
    '#3b82f6',
    [
      'oklch(0.488 0.243 264.376)',
      'oklch(0.97 0.014 254.604)',
      'oklch(0.546 0.245 262.881)',
      'oklch(0.97 0.014 254.604)',
    ],
    [
      'oklch(0.424 0.199 265.638)',
      'oklch(0.97 0.014 254.604)',
      'oklch(0.623 0.214 259.815)',
      'oklch(0.97 0.014 254.604)',
    ],
    [
      'oklch(0.809 0.105 251.813)',
      'oklch(0.623 0.214 259.815)',
      'oklch(0.546 0.245 262.881)',
      'oklch(0.488 0.243 264.376)',
      'oklch(0.424 0.199 265.638)',
    ],
  ),
  coloured(
    'rose',
    '#e11d48',
    [
      'oklch(0.514 0.222 16.935)',
      'oklch(0.969 0.015 12.422)',
      'oklch(0.586 0.253 17.585)',
      'oklch(0.969 0.015 12.422)',
    ],
    [
      'oklch(0.455 0.188 13.697)',
      'oklch(0.969 0.015 12.422)',
      'oklch(0.645 0.246 16.439)',
      'oklch(0.969 0.015 12.422)',
    ],
    [
      'oklch(0.81 0.117 11.638)',
      'oklch(0.645 0.246 16.439)',
      'oklch(0.586 0.253 17.585)',
      'oklch(0.514 0.222 16.935)',
      'oklch(0.455 0.188 13.697)',
    ],
  ),
  coloured(
    'orange',
    '#f97316',
    [
      'oklch(0.553 0.195 38.402)',
      'oklch(0.98 0.016 73.684)',
      'oklch(0.646 0.222 41.116)',
      'oklch(0.98 0.016 73.684)',
    ],
    [
      'oklch(0.47 0.157 37.304)',
      'oklch(0.98 0.016 73.684)',
      'oklch(0.705 0.213 47.604)',
      'oklch(0.98 0.016 73.684)',
    ],
    [
      'oklch(0.837 0.128 66.29)',
      'oklch(0.705 0.213 47.604)',
      'oklch(0.646 0.222 41.116)',
      'oklch(0.553 0.195 38.402)',
      'oklch(0.47 0.157 37.304)',
    ],
  ),
  coloured(
    'green',
    '#22c55e',
    [
      'oklch(0.532 0.157 131.589)',
      'oklch(0.986 0.031 120.757)',
      'oklch(0.648 0.2 131.684)',
      'oklch(0.986 0.031 120.757)',
    ],
    [
      'oklch(0.453 0.124 130.933)',
      'oklch(0.986 0.031 120.757)',
      'oklch(0.768 0.233 130.85)',
      'oklch(0.986 0.031 120.757)',
    ],
    [
      'oklch(0.871 0.15 154.449)',
      'oklch(0.723 0.219 149.579)',
      'oklch(0.627 0.194 149.214)',
      'oklch(0.527 0.154 150.069)',
      'oklch(0.448 0.119 151.328)',
    ],
  ),
  coloured(
    'violet',
    '#8b5cf6',
    [
      'oklch(0.491 0.27 292.581)',
      'oklch(0.969 0.016 293.756)',
      'oklch(0.541 0.281 293.009)',
      'oklch(0.969 0.016 293.756)',
    ],
    [
      'oklch(0.432 0.232 292.759)',
      'oklch(0.969 0.016 293.756)',
      'oklch(0.606 0.25 292.717)',
      'oklch(0.969 0.016 293.756)',
    ],
    [
      'oklch(0.811 0.111 293.571)',
      'oklch(0.606 0.25 292.717)',
      'oklch(0.541 0.281 293.009)',
      'oklch(0.491 0.27 292.581)',
      'oklch(0.432 0.232 292.759)',
    ],
  ),
  coloured(
    'amber',
    '#f59e0b',
    [
      'oklch(0.555 0.163 48.998)',
      'oklch(0.987 0.022 95.277)',
      'oklch(0.666 0.179 58.318)',
      'oklch(0.987 0.022 95.277)',
    ],
    [
      'oklch(0.473 0.137 46.201)',
      'oklch(0.987 0.022 95.277)',
      'oklch(0.769 0.188 70.08)',
      'oklch(0.279 0.077 45.635)',
    ],
    [
      'oklch(0.879 0.169 91.605)',
      'oklch(0.769 0.188 70.08)',
      'oklch(0.666 0.179 58.318)',
      'oklch(0.555 0.163 48.998)',
      'oklch(0.473 0.137 46.201)',
    ],
  ),
  curated(
    'supabase',
    '#3ecf8e',
    ['oklch(0.9911 0 0)', 'oklch(0.2046 0 0)', 'oklch(0.8348 0.1302 160.9080)', 'oklch(0.9037 0 0)'],
    [
      'oklch(0.1822 0 0)',
      'oklch(0.9288 0.0126 255.5078)',
      'oklch(0.4365 0.1044 156.7556)',
      'oklch(0.2809 0 0)',
    ],
    chartDots,
  ),
  curated(
    'notebook',
    '#787878',
    ['oklch(0.9821 0 0)', 'oklch(0.3485 0 0)', 'oklch(0.4891 0 0)', 'oklch(0.5538 0.0025 17.2320)'],
    ['oklch(0.2891 0 0)', 'oklch(0.8945 0 0)', 'oklch(0.7572 0 0)', 'oklch(0.4276 0 0)'],
    (t) => [t.primary, t.accent, t.border, t.chart3],
  ),
];

const BY_NAME = new Map(THEME_PRESETS.map((preset) => [preset.name, preset]));

/** The named preset, or zinc for an empty or unknown name. */
export function getThemePreset(name: string | null | undefined): ThemePreset {
  return (name ? BY_NAME.get(name) : undefined) ?? ZINC;
}

export function isThemePreset(name: unknown): name is string {
  return typeof name === 'string' && BY_NAME.has(name);
}

export function applyThemePreset(name: string | null | undefined, mode: ThemeMode, root: HTMLElement): void {
  const preset = getThemePreset(name);
  const tokens = preset[mode];
  for (const token of THEME_TOKENS) root.style.setProperty(tokenVariable(token), tokens[token]);
  root.setAttribute('data-theme', preset.name);
}

export type ThemeOverrides = Record<string, unknown>;

/** Writes the user's replacements of the four overridable tokens; anything else is ignored. */
export function applyThemeOverrides(overrides: ThemeOverrides | null | undefined, root: HTMLElement): void {
  if (!overrides) return;
  for (const token of OVERRIDABLE_TOKENS) {
    const value = overrides[token];
    if (typeof value === 'string' && value.length > 0) root.style.setProperty(tokenVariable(token), value);
  }
}

export function getEffectiveTokenValue(
  name: string | null | undefined,
  mode: ThemeMode,
  token: ThemeToken,
  overrides?: ThemeOverrides | null,
): string {
  const override = (OVERRIDABLE_TOKENS as readonly string[]).includes(token) ? overrides?.[token] : undefined;
  if (typeof override === 'string' && override.length > 0) return override;
  return getThemePreset(name)[mode][token];
}

/** Always three or four colours, whatever the preset carries. */
export function getThemePreviewDots(name: string | null | undefined, mode: ThemeMode): string[] {
  const preset = getThemePreset(name);
  return normalizePreviewDots(preset.previewDots, preset[mode]);
}

export function normalizePreviewDots(dots: readonly string[], tokens: ThemeTokens): string[] {
  if (dots.length === 0) return [tokens.primary, tokens.accent, tokens.secondary];
  if (dots.length === 1) return [dots[0]!, dots[0]!, dots[0]!];
  if (dots.length === 2) return [dots[0]!, dots[1]!, dots[1]!];
  return dots.slice(0, 4);
}
