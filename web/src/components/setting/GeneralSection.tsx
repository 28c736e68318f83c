import { useTranslation } from 'react-i18next';
import { SoundSettings } from '@/components/settings/SoundSettings';
import { DeviceNameSettings } from './DeviceNameSettings';
import { LogsSettings } from './LogsSettings';
import { LanguageSettings } from './LanguageSettings';
import { StartupSettings } from './StartupSettings';
import { NotAvailableRow } from './NotAvailableRow';
import { SettingGroup } from './SettingGroup';

/** The general rows in their fixed order; the rows of features not built yet say so. */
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
      <SettingGroup>
        <NotAvailableRow label={t('settings.placeholders.telemetry')} />
      </SettingGroup>
      <LogsSettings />
    </div>
  );
}
