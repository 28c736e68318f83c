import { useTranslation } from 'react-i18next';
import { Badge } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import { FileSyncSettingsGroup } from './FileSyncSettingsGroup';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { SettingsLoadError } from './SettingsLoadError';
import { useOptimisticSetting } from './useOptimisticSetting';

const BASE = 'settings.sections.sync.';
const FREQUENCIES = new Set(['realtime', '30s', '1m', '5m', '15m']);

export function SyncSection() {
  const { t } = useTranslation();
  const error = useSettingSelector((state) => state.loadError);
  if (error) return <SettingsLoadError label={t(`${BASE}loadError`)} error={error} />;
  return <SyncSettings />;
}

function SyncSettings() {
  const { t } = useTranslation();
  const { updateSyncSetting } = useSettingStore();
  const sync = useSettingSelector((state) => state.setting?.sync);
  const [syncEnabled, setSyncEnabled] = useOptimisticSetting(
    sync?.syncEnabled ?? true,
    (value) => updateSyncSetting({ syncEnabled: value }),
    { failureMessage: 'Failed to change sync setting' },
  );
  const [autoSync, setAutoSync] = useOptimisticSetting(
    sync?.autoSyncEnabled ?? true,
    (value) => updateSyncSetting({ autoSyncEnabled: value }),
    { failureMessage: 'Failed to change auto-sync setting' },
  );
  const [syncOnRestore, setSyncOnRestore] = useOptimisticSetting(
    sync?.syncOnRestore ?? false,
    (value) => updateSyncSetting({ syncOnRestore: value }),
    { failureMessage: 'Failed to change sync-on-restore setting' },
  );
  const frequency = sync?.syncFrequency ?? 'realtime';

  return (
    <div className="flex flex-col gap-6">
      <SettingGroup title={t('settings.sectionHeadings.syncBehavior')}>
        <SettingRow label={t(`${BASE}syncEnabled.label`)} description={t(`${BASE}syncEnabled.description`)}>
          <Switch
            checked={syncEnabled}
            aria-label={t(`${BASE}syncEnabled.label`)}
            onCheckedChange={setSyncEnabled}
          />
        </SettingRow>
        <SettingRow label={t(`${BASE}autoSync.label`)} description={t(`${BASE}autoSync.description`)}>
          <Switch
            checked={autoSync}
            disabled={!syncEnabled}
            aria-label={t(`${BASE}autoSync.label`)}
            onCheckedChange={setAutoSync}
          />
        </SettingRow>
        <SettingRow
          label={t(`${BASE}syncOnRestore.label`)}
          description={t(`${BASE}syncOnRestore.description`)}
        >
          <Switch
            checked={syncOnRestore}
            disabled={!syncEnabled}
            aria-label={t(`${BASE}syncOnRestore.label`)}
            onCheckedChange={setSyncOnRestore}
          />
        </SettingRow>
        <SettingRow
          label={t(`${BASE}syncFrequency.label`)}
          description={t(`${BASE}syncFrequency.description`)}
        >
          <span className="text-ui-body" data-testid="sync-frequency">
            {t(`${BASE}syncFrequency.${FREQUENCIES.has(frequency) ? frequency : 'realtime'}`)}
          </span>
          <Badge variant="secondary">{t('devices.settings.badges.comingSoon')}</Badge>
        </SettingRow>
      </SettingGroup>
      <FileSyncSettingsGroup syncEnabled={syncEnabled} />
    </div>
  );
}
