/** The settings building blocks other settings sections use. */
export { SettingGroup } from './SettingGroup';
export { SettingRow, type SettingRowProps } from './SettingRow';
export { RestartBanner, RESTART_SUCCESS_VISIBLE_MS, type RestartBannerProps } from './RestartBanner';
export { ExperimentalBadge } from './ExperimentalBadge';
export { EXPERIMENTAL_FEATURE_KEYS, isExperimentalFeature } from './experimental';
export { SettingsLoadError } from './SettingsLoadError';
export {
  DEFAULT_SAVE_ERROR_KEY,
  useOptimisticSetting,
  useSavingState,
  type OptimisticSettingOptions,
} from './useOptimisticSetting';
export { SETTINGS_CATEGORIES, type SettingsCategoryId } from './categories';
