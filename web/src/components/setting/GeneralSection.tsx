import { useTranslation } from 'react-i18next';
import { SoundSettings } from '@/components/settings/SoundSettings';
import { DeviceNameSettings } from './DeviceNameSettings';
import { NotAvailableRow } from './NotAvailableRow';
import { SettingGroup } from './SettingGroup';

/** The general rows in their fixed order; the rows of features not built yet say so. */
export function GeneralSection() {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-6">
      <SettingGroup>
        <DeviceNameSettings />
        <NotAvailableRow label={t('settings.placeholders.startup')} />
        <NotAvailableRow label={t('settings.placeholders.language')} />
      </SettingGroup>
      <SoundSettings />
      <SettingGroup>
        <NotAvailableRow label={t('settings.placeholders.telemetry')} />
        <NotAvailableRow label={t('settings.placeholders.diagnostics')} />
      </SettingGroup>
    </div>
  );
}
