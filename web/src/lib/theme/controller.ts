/**
 * The theme controller of one page: light or dark and the palette, from the general settings,
 * the system's preference and the desktop theme, written to the root element.
 */
import type { DesktopTheme } from '@/lib/ipc-bindings.generated';
import type { GeneralSettings } from '@/contexts/setting-types';
import { pageServices } from '@/services/registry';
import { isMotionReduced } from '@/lib/visual-effects';
import { applyThemeOverrides, applyThemePreset, DEFAULT_THEME_COLOR, type ThemeMode } from './presets';
import type { DesktopThemeListener } from './desktop-theme';
import { startThemeTransition } from './transition';

export type ThemeGeneral = Pick<
  GeneralSettings,
  'theme' | 'themeColor' | 'themeColorLight' | 'themeColorDark' | 'themeOverridesLight' | 'themeOverridesDark'
>;

export interface WindowThemeController {
  /** Settles at the first desktop delivery. */
  readonly initialized: Promise<void>;
  setGeneral(general: ThemeGeneral | null | undefined): void;
  dispose(): void;
}

export interface ThemeControllerDeps {
  root: HTMLElement;
  subscribeDesktopTheme(listener: DesktopThemeListener): () => void;
  /** The system's dark preference and its changes. */
  systemPrefersDark(): boolean;
  onSystemChange(listener: () => void): () => void;
  transition(update: () => void): void;
}

function systemQuery(): MediaQueryList | null {
  try {
    return window.matchMedia?.('(prefers-color-scheme: dark)') ?? null;
  } catch {
    return null;
  }
}

export function defaultThemeControllerDeps(): ThemeControllerDeps {
  return {
    root: document.documentElement,
    subscribeDesktopTheme: (listener) => pageServices().desktopTheme.subscribe(listener),
    systemPrefersDark: () => systemQuery()?.matches ?? false,
    onSystemChange(listener) {
      const query = systemQuery();
      query?.addEventListener?.('change', listener);
      return () => query?.removeEventListener?.('change', listener);
    },
    transition: (update) => startThemeTransition(update, { isMotionReduced }),
  };
}

/** The preset of one mode: the mode's own name, else the older shared name, else zinc. */
export function presetNameFor(general: ThemeGeneral | null | undefined, mode: ThemeMode): string {
  const own = mode === 'dark' ? general?.themeColorDark : general?.themeColorLight;
  if (typeof own === 'string' && own.length > 0) return own;
  if (typeof general?.themeColor === 'string' && general.themeColor.length > 0) return general.themeColor;
  return DEFAULT_THEME_COLOR;
}

export function overridesFor(
  general: ThemeGeneral | null | undefined,
  mode: ThemeMode,
): Record<string, unknown> | null {
  const overrides = mode === 'dark' ? general?.themeOverridesDark : general?.themeOverridesLight;
  return overrides && typeof overrides === 'object' ? overrides : null;
}

export function createWindowThemeController(
  animate: boolean,
  deps: ThemeControllerDeps = defaultThemeControllerDeps(),
): WindowThemeController {
  let disposed = false;
  let generalSet = false;
  let general: ThemeGeneral | null = null;
  let desktop: DesktopTheme | null = null;
  let lastSignature: string | null = null;
  let appliedOnce = false;
  let sequence = 0;
  let resolveInitialized!: () => void;
  let initializedDone = false;
  const initialized = new Promise<void>((resolve) => (resolveInitialized = resolve));

  const recompute = (fromSetGeneral: boolean) => {
    if (disposed || !generalSet) return;
    const mode: ThemeMode = desktop
      ? desktop.dark
        ? 'dark'
        : 'light'
      : general?.theme === 'light' || general?.theme === 'dark'
        ? general.theme
        : deps.systemPrefersDark()
          ? 'dark'
          : 'light';
    const preset = presetNameFor(general, mode);
    const overrides = overridesFor(general, mode);
    const signature = JSON.stringify(desktop ? [mode, desktop.variables] : [mode, preset, overrides]);
    if (signature === lastSignature) return;
    lastSignature = signature;
    const mine = ++sequence;
    const theme = desktop;
    const apply = () => {
      if (disposed || mine !== sequence) return;
      const { root } = deps;
      root.classList.remove('light', 'dark');
      root.classList.add(mode);
      if (theme) {
        for (const [name, value] of Object.entries(theme.variables)) root.style.setProperty(name, value);
        root.setAttribute('data-theme', 'desktop');
      } else {
        applyThemePreset(preset, mode, root);
        applyThemeOverrides(overrides, root);
      }
    };
    const animated = animate && fromSetGeneral && appliedOnce;
    appliedOnce = true;
    if (animated) deps.transition(apply);
    else apply();
  };

  const stopDesktop = deps.subscribeDesktopTheme((theme, radius) => {
    if (disposed) return;
    deps.root.style.setProperty('--desktop-window-radius', `${radius ?? 0}px`);
    desktop = theme;
    recompute(false);
    if (!initializedDone) {
      initializedDone = true;
      resolveInitialized();
    }
  });
  const stopSystem = deps.onSystemChange(() => recompute(false));

  return {
    initialized,
    setGeneral(next) {
      if (disposed) return;
      generalSet = true;
      general = next ?? null;
      recompute(true);
    },
    dispose() {
      disposed = true;
      stopDesktop();
      stopSystem();
    },
  };
}

/** How long the first paint waits for the shell's desktop theme before it goes ahead without. */
export const FIRST_THEME_WAIT_MS = 1000;

/**
 * The first palette, before a page shows anything: the system appearance with the default
 * preset, once the desktop theme has been asked for.
 */
export async function initializeWindowTheme(
  deps: ThemeControllerDeps = defaultThemeControllerDeps(),
): Promise<void> {
  const controller = createWindowThemeController(false, deps);
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    await Promise.race([
      controller.initialized,
      new Promise<void>((resolve) => (timer = setTimeout(resolve, FIRST_THEME_WAIT_MS))),
    ]);
    controller.setGeneral(null);
  } finally {
    clearTimeout(timer);
    controller.dispose();
  }
}
