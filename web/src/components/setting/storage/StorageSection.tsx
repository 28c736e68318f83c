import { useTranslation } from 'react-i18next';
import { useSetting } from '@/contexts/SettingContext';
import { SettingsLoadError } from '../SettingsLoadError';
import { ConfigBackupGroup } from './ConfigBackupGroup';
import { RetentionPolicyGroup } from './RetentionPolicyGroup';
import { SearchIndexGroup } from './SearchIndexGroup';
import { StorageDataGroup } from './StorageDataGroup';
import { StorageUsageGroup } from './StorageUsageGroup';
import { UpgradeBackupGroup } from './UpgradeBackupGroup';
import { useStorageStats } from './useStorageStats';

/** The storage category: usage, search index, retention, data, and the backup groups. */
export function StorageSection() {
  const { t } = useTranslation();
  const { loadError } = useSetting();
  if (loadError)
    return <SettingsLoadError label={t('settings.sections.storage.loadError')} error={loadError} />;
  return <StorageGroups />;
}

function StorageGroups() {
  const { stats, loading, error, refresh } = useStorageStats();
  return (
    <div className="flex flex-col gap-6" data-testid="storage-section">
      <StorageUsageGroup stats={stats} loading={loading} error={error} onRefresh={refresh} />
      <SearchIndexGroup />
      <RetentionPolicyGroup />
      <StorageDataGroup onChanged={refresh} />
      <UpgradeBackupGroup />
      <ConfigBackupGroup />
    </div>
  );
}
