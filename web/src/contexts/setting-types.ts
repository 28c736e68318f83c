/** The daemon's settings record as the pages hold it. Field names are the wire's. */
import type { ShortcutKeyOverrides } from '@/shortcuts/definitions';

export interface GeneralSettings {
  autoStart?: boolean;
  startupMode?: string;
  restoreLastEntryOnStartup?: boolean;
  autoCheckUpdate?: boolean;
  autoDownloadUpdate?: boolean;
  theme?: string;
  themeColor?: string | null;
  themeColorLight?: string | null;
  themeColorDark?: string | null;
  themeOverridesLight?: Record<string, unknown>;
  themeOverridesDark?: Record<string, unknown>;
  language?: string | null;
  deviceName?: string | null;
  updateChannel?: string | null;
  telemetryEnabled?: boolean;
  usageAnalyticsEnabled?: boolean;
  debugMode?: boolean;
}

export interface SyncSettings {
  syncEnabled?: boolean;
  autoSyncEnabled?: boolean;
  syncFrequency?: string;
  contentTypes?: Record<string, boolean>;
  syncOnRestore?: boolean;
}

export interface FileSyncSettings {
  fileSyncEnabled?: boolean;
  smallFileThreshold?: number;
  maxFileSize?: number;
  fileCacheQuotaPerDevice?: number;
  fileRetentionHours?: number;
  fileAutoCleanup?: boolean;
  autoSaveDir?: string | null;
}

export type CongestionController = 'cubic' | 'bbr3';

export interface NetworkSettings {
  allowRelayFallback?: boolean;
  allowOverlayNetworkAddrs?: boolean;
  customRelayUrls?: string[];
  congestionController?: CongestionController;
}

export type QuickPanelPosition = 'center' | 'follow_cursor';
export type DoubleTapModifier = 'disabled' | 'alt' | 'control' | 'meta';

export interface QuickPanelSettings {
  enabled?: boolean;
  position?: QuickPanelPosition;
  doubleTapModifier?: DoubleTapModifier;
}

export interface SecuritySettings {
  encryptionEnabled?: boolean;
  passphraseConfigured?: boolean;
  autoUnlockEnabled?: boolean;
}

export type Section = Record<string, unknown>;

export interface Settings {
  schemaVersion?: number;
  general?: GeneralSettings;
  sync?: SyncSettings;
  retentionPolicy?: Section;
  security?: SecuritySettings;
  pairing?: Section;
  keyboardShortcuts?: ShortcutKeyOverrides;
  fileSync?: FileSyncSettings;
  network?: NetworkSettings;
  quickPanel?: QuickPanelSettings;
}

export interface CustomRelay {
  url: string;
  credentialConfigured: boolean;
}

export interface SettingsState {
  setting: Settings | null;
  loading: boolean;
  /** The last load or save failure, with the text the logs carry. */
  error: string | null;
  /**
   * The failure's own text while the last load failed: only then do sections give way to an
   * error line; a failed save leaves them standing and is shown by the control that made it.
   */
  loadError: string | null;
  customRelays: CustomRelay[];
  relayLoading: boolean;
  relayError: string | null;
}
