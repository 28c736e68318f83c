/** Where received files are stored: a folder the user picks, or the daemon's managed storage. */
import { FolderOpen } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { pickDirectory } from '@/api/shell-command/settings';
import { Button } from '@/components/ui/primitives';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import { errorMessage } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import { SettingRow } from './SettingRow';

const log = createLogger('file-auto-save-directory');

const BASE = 'settings.sections.sync.fileSync.autoSaveDir.';

export function AutoSaveDirectoryRow({ disabled = false }: { disabled?: boolean }) {
  const { t } = useTranslation();
  const { updateFileSyncSetting } = useSettingStore();
  const folder = useSettingSelector((state) => state.setting?.fileSync?.autoSaveDir) ?? '';
  const [busy, setBusy] = useState(false);

  const choose = async () => {
    setBusy(true);
    try {
      const picked = await pickDirectory();
      if (picked !== null) await updateFileSyncSetting({ autoSaveDir: picked });
    } catch (error) {
      log.error({ error: errorMessage(error) }, 'Failed to set auto-save directory');
    } finally {
      setBusy(false);
    }
  };

  const clear = async () => {
    setBusy(true);
    try {
      await updateFileSyncSetting({ autoSaveDir: '' });
    } catch (error) {
      log.error({ error: errorMessage(error) }, 'Failed to clear auto-save directory');
    } finally {
      setBusy(false);
    }
  };

  const off = disabled || busy;
  return (
    <SettingRow label={t(`${BASE}label`)} description={t(`${BASE}description`)}>
      <div className="flex max-w-full min-w-0 items-center gap-2">
        <span
          className="text-ui-caption text-muted-foreground max-w-[16rem] truncate"
          title={folder || undefined}
          data-testid="auto-save-dir"
        >
          {folder || t(`${BASE}managed`)}
        </span>
        <Button variant="outline" size="sm" disabled={off} aria-busy={busy} onClick={() => void choose()}>
          <FolderOpen className="size-4" aria-hidden />
          {t(`${BASE}choose`)}
        </Button>
        {folder && (
          <Button variant="ghost" size="sm" disabled={off} onClick={() => void clear()}>
            {t(`${BASE}clear`)}
          </Button>
        )}
      </div>
    </SettingRow>
  );
}
