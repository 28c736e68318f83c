import { describe, expect, it, vi } from 'vitest';
import type { DesktopThemeSnapshot } from '@/lib/ipc-bindings.generated';
import { hexToOklch, oklchToHex, oklchToHexSafe } from './colour';
import {
  applyThemeOverrides,
  applyThemePreset,
  getEffectiveTokenValue,
  getThemePreset,
  getThemePreviewDots,
  normalizePreviewDots,
  THEME_PRESETS,
  THEME_TOKENS,
} from './presets';
import { createWindowThemeController, type ThemeControllerDeps } from './controller';
import { DesktopThemeCache, type DesktopThemeDeps, type DesktopThemeListener } from './desktop-theme';
import { startThemeTransition } from './transition';

const freshRoot = () => document.createElement('div');

describe('colours', () => {
  it('converts hex to oklch, a grey with hue 0, and back', () => {
    expect(hexToOklch('#808080')).toMatch(/^oklch\(0\.5999 0 0\)$/);
    expect(hexToOklch('#fff')).toBe('oklch(1 0 0)');
    const red = hexToOklch('#ff0000');
    expect(red).toMatch(/^oklch\(0\.628 0\.2577 29\.23\d?\)$/);
    expect(oklchToHex(red)).toBe('#ff0000');
    expect(oklchToHex('oklch(1 0.4 140)')).toMatch(/^#[0-9a-f]{6}$/);
  });

  it('rejects what it cannot read', () => {
    expect(() => hexToOklch('#ab')).toThrow('Invalid hex color: #ab');
    expect(() => oklchToHex('oklch(nope)')).toThrow('Invalid oklch color: oklch(nope)');
    expect(oklchToHexSafe('junk')).toBe('#000000');
    expect(oklchToHexSafe('junk', '#ffffff')).toBe('#ffffff');
  });
});

describe('presets', () => {
  it('has twelve presets of 32 tokens per mode, in the offered order', () => {
    expect(THEME_PRESETS.map((preset) => preset.name)).toEqual([
      'zinc',
      'catppuccin',
      't3chat',
      'claude',
      'blue',
      'rose',
      'orange',
      'green',
      'violet',
      'amber',
      'supabase',
      'notebook',
    ]);
    for (const preset of THEME_PRESETS) {
      for (const mode of ['light', 'dark'] as const) {
        for (const token of THEME_TOKENS)
          expect(preset[mode][token]).toMatch(/^oklch\([\d.]+ [\d.]+ [\d.]+\)$/);
      }
    }
    const blue = getThemePreset('blue');
    expect(blue.light.secondary).toBe('oklch(0.967 0.001 286.375)');
    expect(blue.dark.secondary).toBe('oklch(0.274 0.006 286.033)');
    expect(blue.dark.background).toBe(getThemePreset('zinc').dark.background);
    expect(getThemePreset('claude').dark.primary).toBe('oklch(0.6724 0.1308 38.7559)');
  });

  it.each([['unknown'], [''], [null]])('%j falls back to zinc', (name) => {
    const root = freshRoot();
    applyThemePreset(name, 'dark', root);
    expect(root.getAttribute('data-theme')).toBe('zinc');
    expect(root.style.getPropertyValue('--background')).toBe('oklch(0.21 0.006 285.885)');
    expect(root.style.getPropertyValue('--chart-1')).toBe('oklch(0.809 0.105 251.813)');
    expect(root.style.getPropertyValue('--sidebar-primary-foreground')).toBe('oklch(0.21 0.006 285.885)');
  });

  it('writes only the four overridable tokens, and only non-empty texts', () => {
    const root = freshRoot();
    applyThemeOverrides(
      { ring: 'oklch(0.5 0.1 10)', primary: 'oklch(0.6 0.2 20)', border: '', extra: 'x' },
      root,
    );
    expect(root.style.getPropertyValue('--primary')).toBe('oklch(0.6 0.2 20)');
    expect(root.style.getPropertyValue('--ring')).toBe('');
    expect(root.style.getPropertyValue('--border')).toBe('');
    applyThemeOverrides(undefined, root);
    expect(getEffectiveTokenValue('zinc', 'light', 'ring', { ring: 'x' })).toBe('oklch(0.21 0.006 285.885)');
    expect(getEffectiveTokenValue('zinc', 'light', 'primary', { primary: 'oklch(0.6 0.2 20)' })).toBe(
      'oklch(0.6 0.2 20)',
    );
  });

  it('preview dots are always three or four colours', () => {
    const tokens = getThemePreset('zinc').light;
    expect(normalizePreviewDots([], tokens)).toEqual([tokens.primary, tokens.accent, tokens.secondary]);
    expect(normalizePreviewDots(['a'], tokens)).toEqual(['a', 'a', 'a']);
    expect(normalizePreviewDots(['a', 'b'], tokens)).toEqual(['a', 'b', 'b']);
    expect(normalizePreviewDots(['a', 'b', 'c'], tokens)).toEqual(['a', 'b', 'c']);
    expect(normalizePreviewDots(['a', 'b', 'c', 'd', 'e'], tokens)).toEqual(['a', 'b', 'c', 'd']);
    const rose = getThemePreset('rose').light;
    expect(getThemePreviewDots('rose', 'light')).toEqual([
      rose.primary,
      rose.chart1,
      rose.chart3,
      rose.chart5,
    ]);
    const notebook = getThemePreset('notebook').light;
    expect(getThemePreviewDots('notebook', 'dark')).toEqual([
      notebook.primary,
      notebook.accent,
      notebook.border,
      notebook.chart3,
    ]);
  });
});

function controllerHarness(prefersDark = false) {
  const root = freshRoot();
  let deliver: DesktopThemeListener = () => {};
  let systemChange = () => {};
  const transition = vi.fn((update: () => void) => update());
  const deps: ThemeControllerDeps = {
    root,
    subscribeDesktopTheme: (listener) => {
      deliver = listener;
      return () => {};
    },
    systemPrefersDark: () => prefersDark,
    onSystemChange: (listener) => {
      systemChange = listener;
      return () => {};
    },
    transition,
  };
  return {
    root,
    transition,
    deps,
    deliver: (...args: Parameters<DesktopThemeListener>) => deliver(...args),
    setSystem(dark: boolean) {
      prefersDark = dark;
      systemChange();
    },
  };
}

describe('theme controller', () => {
  it('picks mode and preset from the settings, and a second identical apply does nothing', async () => {
    const page = controllerHarness(true);
    const controller = createWindowThemeController(true, page.deps);
    page.deliver(null, 12, null);
    await controller.initialized;
    expect(page.root.style.getPropertyValue('--desktop-window-radius')).toBe('12px');

    controller.setGeneral({ theme: 'light', themeColorLight: '', themeColor: 'rose' });
    expect(page.root.classList.contains('light')).toBe(true);
    expect(page.root.getAttribute('data-theme')).toBe('rose');
    expect(page.transition).not.toHaveBeenCalled();

    const write = vi.spyOn(page.root.style, 'setProperty');
    controller.setGeneral({ theme: 'light', themeColorLight: '', themeColor: 'rose' });
    expect(write).not.toHaveBeenCalled();
    expect(page.transition).not.toHaveBeenCalled();

    controller.setGeneral({
      theme: 'system',
      themeColorDark: 'green',
      themeOverridesDark: { primary: 'oklch(0.5 0.1 1)' },
    });
    expect(page.transition).toHaveBeenCalledTimes(1);
    expect(page.root.classList.contains('dark')).toBe(true);
    expect(page.root.getAttribute('data-theme')).toBe('green');
    expect(page.root.style.getPropertyValue('--primary')).toBe('oklch(0.5 0.1 1)');

    page.setSystem(false);
    expect(page.root.classList.contains('light')).toBe(true);
    expect(page.root.getAttribute('data-theme')).toBe('zinc');
    expect(page.transition).toHaveBeenCalledTimes(1);

    controller.dispose();
    controller.setGeneral({ theme: 'dark' });
    expect(page.root.classList.contains('light')).toBe(true);
  });

  it('waits for its first settings before it writes, and a desktop theme wins when one is delivered', () => {
    const page = controllerHarness();
    const controller = createWindowThemeController(false, page.deps);
    page.deliver(null, null, null);
    expect(page.root.getAttribute('data-theme')).toBeNull();
    controller.setGeneral(null);
    expect(page.root.getAttribute('data-theme')).toBe('zinc');
    page.deliver({ dark: true, variables: { '--background': '#101010' } }, 8, null);
    expect(page.root.getAttribute('data-theme')).toBe('desktop');
    expect(page.root.classList.contains('dark')).toBe(true);
    expect(page.root.style.getPropertyValue('--background')).toBe('#101010');
  });
});

describe('desktop theme subscription', () => {
  const snapshot = (revision: number, over: Partial<DesktopThemeSnapshot> = {}): DesktopThemeSnapshot => ({
    revision,
    followOmarchyTheme: true,
    omarchyAvailable: false,
    theme: { dark: true, variables: {} },
    windowCornerRadius: null,
    ...over,
  });

  it('keeps the newest revision from events and queries alike, and follows a theme only when both flags hold', async () => {
    let emit: (snapshot: DesktopThemeSnapshot) => void = () => {};
    const query = vi.fn<DesktopThemeDeps['query']>().mockResolvedValue(snapshot(2));
    const cache = new DesktopThemeCache({
      inShell: () => true,
      query,
      listen: async (handler) => {
        emit = handler;
        return () => {};
      },
    });
    const seen: [unknown, number | null][] = [];
    const stop = cache.subscribe((theme, _radius, next) => seen.push([theme, next?.revision ?? null]));
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    expect(seen[0]).toEqual([null, 2]);
    emit(snapshot(2));
    emit(snapshot(1));
    expect(seen).toHaveLength(1);
    emit(snapshot(3, { omarchyAvailable: true }));
    expect(seen[1]).toEqual([{ dark: true, variables: {} }, 3]);
    stop();
  });

  it('outside the shell delivers nothing at once; a failed first query delivers nothing too', async () => {
    const outside = vi.fn();
    new DesktopThemeCache({ inShell: () => false, query: vi.fn(), listen: vi.fn() }).subscribe(outside);
    expect(outside).toHaveBeenCalledWith(null, null, null);
    const failing = vi.fn();
    new DesktopThemeCache({
      inShell: () => true,
      query: () => Promise.reject(new Error('not yet')),
      listen: async () => () => {},
    }).subscribe(failing);
    await vi.waitFor(() => expect(failing).toHaveBeenCalledWith(null, null, null));
  });
});

describe('reveal', () => {
  it('applies at once while motion is reduced, even where view transitions exist', () => {
    const start = vi.fn();
    (document as unknown as { startViewTransition: unknown }).startViewTransition = start;
    const update = vi.fn();
    startThemeTransition(update, { isMotionReduced: () => true });
    expect(update).toHaveBeenCalledTimes(1);
    expect(start).not.toHaveBeenCalled();
    delete (document as unknown as { startViewTransition?: unknown }).startViewTransition;
  });
});
