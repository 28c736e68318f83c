/** The Privacy group of the General section: diagnostics and usage analytics. */
import { useTranslation } from 'react-i18next';
import { Switch } from '@/components/ui/Switch';
import { useSetting } from '@/contexts/SettingContext';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { useOptimisticSetting } from './useOptimisticSetting';

const K = 'settings.sections.general.telemetry.';

export function TelemetrySettings() {
  const { t } = useTranslation();
  const { setting, updateGeneralSetting } = useSetting();
  const general = setting?.general;
  const [diagnostics, setDiagnostics] = useOptimisticSetting(
    general?.telemetryEnabled ?? true,
    (next: boolean) => updateGeneralSetting({ telemetryEnabled: next }),
    { failureMessage: 'Failed to change diagnostics setting' },
  );
  const [usage, setUsage] = useOptimisticSetting(
    general?.usageAnalyticsEnabled ?? true,
    (next: boolean) => updateGeneralSetting({ usageAnalyticsEnabled: next }),
    { failureMessage: 'Failed to change usage analytics setting' },
  );
  return (
    <SettingGroup title={t(`${K}title`)}>
      <SettingRow label={t(`${K}diagnostics.label`)} description={t(`${K}diagnostics.description`)}>
        <Switch
          checked={diagnostics}
          onCheckedChange={setDiagnostics}
          aria-label={t(`${K}diagnostics.label`)}
          disabled={!setting}
        />
      </SettingRow>
      <SettingRow label={t(`${K}usageAnalytics.label`)} description={t(`${K}usageAnalytics.description`)}>
        <Switch
          checked={usage}
          onCheckedChange={setUsage}
          aria-label={t(`${K}usageAnalytics.label`)}
          disabled={!setting}
        />
      </SettingRow>
    </SettingGroup>
  );
}
