import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { clearAllClipboardHistory, clearCache, openDataDirectory } from '@/api/storage';
import { Button } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { errorText } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import { SettingGroup } from '../SettingGroup';
import { SettingRow } from '../SettingRow';
import { ClearHistoryDialog } from './ClearHistoryDialog';
import { readDeleteConfirmationEnabled, setDeleteConfirmationEnabled } from './delete-confirmation';

const log = createLogger('storage-data');
const S = 'settings.sections.storage.';

export function StorageDataGroup({ onChanged }: { onChanged: () => void }) {
  const { t } = useTranslation();
  const [confirmDelete, setConfirmDelete] = useState(readDeleteConfirmationEnabled);
  const [clearingCache, setClearingCache] = useState(false);
  const [clearingHistory, setClearingHistory] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);

  const clearTheCache = async () => {
    setClearingCache(true);
    try {
      await clearCache(true);
      onChanged();
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to clear cache');
    } finally {
      setClearingCache(false);
    }
  };

  const clearHistory = async () => {
    setClearingHistory(true);
    try {
      await clearAllClipboardHistory();
      onChanged();
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to clear history');
      throw error;
    } finally {
      setClearingHistory(false);
    }
  };

  const openFolder = async () => {
    try {
      await openDataDirectory();
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to open data directory');
    }
  };

  return (
    <SettingGroup title={t(`${S}dataDirectory.label`)}>
      <SettingRow
        label={t(`${S}confirmBeforeDelete.label`)}
        description={t(`${S}confirmBeforeDelete.description`)}
      >
        <Switch
          aria-label={t(`${S}confirmBeforeDelete.label`)}
          checked={confirmDelete}
          onCheckedChange={(on) => {
            setConfirmDelete(on);
            setDeleteConfirmationEnabled(on);
          }}
        />
      </SettingRow>
      <SettingRow label={t(`${S}clearCache.label`)} description={t(`${S}clearCache.description`)}>
        <Button variant="outline" disabled={clearingCache} onClick={() => void clearTheCache()}>
          {clearingCache ? t(`${S}clearCache.clearing`) : t(`${S}clearCache.button`)}
        </Button>
      </SettingRow>
      <SettingRow label={t(`${S}clearHistory.label`)} description={t(`${S}clearHistory.description`)}>
        <Button variant="destructive" disabled={clearingHistory} onClick={() => setDialogOpen(true)}>
          {clearingHistory ? t(`${S}clearHistory.clearing`) : t(`${S}clearHistory.button`)}
        </Button>
      </SettingRow>
      <SettingRow label={t(`${S}dataDirectory.label`)} description={t(`${S}dataDirectory.description`)}>
        <Button variant="outline" onClick={() => void openFolder()}>
          {t(`${S}dataDirectory.button`)}
        </Button>
      </SettingRow>
      <ClearHistoryDialog open={dialogOpen} onOpenChange={setDialogOpen} onConfirm={clearHistory} />
    </SettingGroup>
  );
}
