/**
 * What the page does whenever the daemon's settings load or change: follow the interface
 * language (and tell the tray), and mirror the telemetry choice for error reporting.
 */
import i18n, { normalizeLanguage, persistLanguage, type SupportedLanguage } from '@/i18n';
import { commands } from './commands';
import { setDiagnosticsEnabled } from './diagnostics';
import { createLogger } from './logger';

const log = createLogger('settings-follow');

export interface FollowedSettings {
  general?: { language?: string | null; telemetryEnabled?: unknown } | null;
}

export async function applyLanguageSetting(setting: string | null | undefined): Promise<SupportedLanguage> {
  const language = normalizeLanguage(setting && setting.length > 0 ? setting : undefined);
  if (i18n.language !== language) await i18n.changeLanguage(language);
  persistLanguage(language);
  commands
    .setTrayLanguage(language)
    .catch((error: unknown) => log.warn({ error: String(error) }, 'set_tray_language failed'));
  return language;
}

export async function applyLoadedSettings(settings: FollowedSettings): Promise<void> {
  const general = settings.general ?? {};
  if (typeof general.telemetryEnabled === 'boolean') setDiagnosticsEnabled(general.telemetryEnabled);
  await applyLanguageSetting(general.language);
}
