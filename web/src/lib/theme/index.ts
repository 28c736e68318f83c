/** The theme engine of the pages. */
export { hexToOklch, isCompleteHex, oklchToHex, oklchToHexSafe } from './colour';
export {
  applyThemeOverrides,
  applyThemePreset,
  DEFAULT_THEME_COLOR,
  getEffectiveTokenValue,
  getThemePreset,
  getThemePreviewDots,
  isThemePreset,
  OVERRIDABLE_TOKENS,
  THEME_PRESETS,
  THEME_TOKENS,
  tokenVariable,
  type OverridableToken,
  type ThemeMode,
  type ThemePreset,
  type ThemeToken,
} from './presets';
export {
  createWindowThemeController,
  initializeWindowTheme,
  overridesFor,
  presetNameFor,
  type ThemeGeneral,
  type WindowThemeController,
} from './controller';
export { DESKTOP_THEME_CHANGED_EVENT } from './desktop-theme';
export { setTransitionOrigin, startThemeTransition } from './transition';
export { startThemeSettingsSync, useThemeSync } from './settings-sync';
