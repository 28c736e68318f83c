import { useTranslation } from 'react-i18next';
import { SoundSettings } from '@/components/settings/SoundSettings';
import { DeviceNameSettings } from './DeviceNameSettings';
import { LogsSettings } from './LogsSettings';
import { LanguageSettings } from './LanguageSettings';
import { StartupSettings } from './StartupSettings';
import { SettingGroup } from './SettingGroup';
import { TelemetrySettings } from './TelemetrySettings';

/** The general rows in their fixed order. */
export function GeneralSection() {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-6">
      <SettingGroup>
        <DeviceNameSettings />
      </SettingGroup>
      <SettingGroup title={t('settings.sections.general.startupTitle')}>
        <StartupSettings />
      </SettingGroup>
      <SettingGroup title={t('settings.sections.general.language.title')}>
        <LanguageSettings />
      </SettingGroup>
      <SoundSettings />
      <TelemetrySettings />
      <LogsSettings />
    </div>
  );
}
