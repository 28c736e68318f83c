import { useTranslation } from 'react-i18next';
import { useSetting } from '@/contexts/SettingContext';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useOptimisticSetting } from '../useOptimisticSetting';
import { SettingGroup } from '../SettingGroup';
import { SettingRow } from '../SettingRow';
import {
  MAX_ITEMS_OPTIONS,
  RETENTION_DAYS_OPTIONS,
  clearByCountRule,
  maxItemsValue,
  readRetentionPolicy,
  resolveMaxItemsCount,
  retentionDaysValue,
  setByAgeRule,
  setByCountRule,
  type RetentionPolicy,
} from './retention-policy';

const S = 'settings.sections.storage.';

export function RetentionPolicyGroup() {
  const { t } = useTranslation();
  const { setting, updateRetentionPolicy } = useSetting();
  const saved = readRetentionPolicy(setting?.retentionPolicy);
  const [policy, setPolicy] = useOptimisticSetting<RetentionPolicy>(
    saved,
    (next) => updateRetentionPolicy({ ...next }),
    { failureMessage: 'Failed to update retention policy' },
  );
  // Every change carries the whole policy, the untouched members included.
  const change = (patch: Partial<RetentionPolicy>) => setPolicy({ ...policy, ...patch });
  const off = !policy.enabled;

  return (
    <SettingGroup title={t('settings.sectionHeadings.historyRetention')}>
      <SettingRow label={t(`${S}autoClearHistory.label`)} description={t(`${S}autoClearHistory.description`)}>
        <Switch
          aria-label={t(`${S}autoClearHistory.label`)}
          checked={policy.enabled}
          onCheckedChange={(enabled) => change({ enabled })}
        />
      </SettingRow>
      <SettingRow label={t(`${S}historyRetention.label`)} description={t(`${S}historyRetention.description`)}>
        <Select
          ariaLabel={t(`${S}historyRetention.label`)}
          disabled={off}
          value={retentionDaysValue(policy.rules)}
          options={RETENTION_DAYS_OPTIONS.map((option) => ({
            value: option.value,
            label: t(`${S}historyRetention.days`, { days: option.days }),
          }))}
          onValueChange={(value) => {
            const days = RETENTION_DAYS_OPTIONS.find((option) => option.value === value)?.days ?? 30;
            change({ rules: setByAgeRule(policy.rules, days) });
          }}
        />
      </SettingRow>
      <SettingRow label={t(`${S}maxHistoryItems.label`)} description={t(`${S}maxHistoryItems.description`)}>
        <Select
          ariaLabel={t(`${S}maxHistoryItems.label`)}
          disabled={off}
          value={maxItemsValue(policy.rules)}
          options={MAX_ITEMS_OPTIONS.map((option) => ({
            value: option.value,
            label:
              option.count === null
                ? t(`${S}maxHistoryItems.unlimited`)
                : t(`${S}maxHistoryItems.items`, { count: option.count }),
          }))}
          onValueChange={(value) => {
            const count = resolveMaxItemsCount(value);
            change({
              rules: count === null ? clearByCountRule(policy.rules) : setByCountRule(policy.rules, count),
            });
          }}
        />
      </SettingRow>
      <SettingRow label={t(`${S}skipPinned.label`)} description={t(`${S}skipPinned.description`)}>
        <Switch
          aria-label={t(`${S}skipPinned.label`)}
          disabled={off}
          checked={policy.skipPinned}
          onCheckedChange={(skipPinned) => change({ skipPinned })}
        />
      </SettingRow>
    </SettingGroup>
  );
}
