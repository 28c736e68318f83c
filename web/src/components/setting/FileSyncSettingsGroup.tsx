import { useTranslation } from 'react-i18next';
import { Input } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import { AutoSaveDirectoryRow } from './AutoSaveDirectoryRow';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { useOptimisticSetting } from './useOptimisticSetting';
import { FILE_SYNC_NUMBER_FIELDS, useFileSyncNumbers, type FileSyncNumberField } from './useFileSyncNumbers';

const BASE = 'settings.sections.sync.fileSync.';

const ROWS: readonly { field: FileSyncNumberField; unitKey: string }[] = [
  { field: 'smallFileThreshold', unitKey: `${BASE}smallFileThreshold.unit` },
  { field: 'maxFileSize', unitKey: `${BASE}smallFileThreshold.unit` },
  { field: 'fileCacheQuotaPerDevice', unitKey: `${BASE}smallFileThreshold.unit` },
  { field: 'fileRetentionHours', unitKey: `${BASE}retentionPeriod.unit` },
];

export function FileSyncSettingsGroup({ syncEnabled }: { syncEnabled: boolean }) {
  const { t } = useTranslation();
  const { updateFileSyncSetting } = useSettingStore();
  const fileSync = useSettingSelector((state) => state.setting?.fileSync);
  const [fileSyncEnabled, setFileSyncEnabled] = useOptimisticSetting(
    fileSync?.fileSyncEnabled ?? true,
    (value) => updateFileSyncSetting({ fileSyncEnabled: value }),
    { failureMessage: 'Failed to change file-sync setting' },
  );
  const [autoCleanup, setAutoCleanup] = useOptimisticSetting(
    fileSync?.fileAutoCleanup ?? true,
    (value) => updateFileSyncSetting({ fileAutoCleanup: value }),
    { failureMessage: 'Failed to change file auto-cleanup setting' },
  );
  const numbers = useFileSyncNumbers(fileSync, updateFileSyncSetting);
  const fileControlsDisabled = !syncEnabled || !fileSyncEnabled;

  return (
    <SettingGroup title={t(`${BASE}title`)}>
      <SettingRow label={t(`${BASE}enable.label`)} description={t(`${BASE}enable.description`)}>
        <Switch
          checked={fileSyncEnabled}
          disabled={!syncEnabled}
          aria-label={t(`${BASE}enable.label`)}
          onCheckedChange={setFileSyncEnabled}
        />
      </SettingRow>
      <AutoSaveDirectoryRow disabled={fileControlsDisabled} />
      {ROWS.map(({ field, unitKey }) => {
        const name = FILE_SYNC_NUMBER_FIELDS[field].keyName;
        const view = numbers.fields[field];
        const label = t(`${BASE}${name}.label`);
        return (
          <SettingRow key={field} label={label} description={t(`${BASE}${name}.description`)}>
            <div className="flex flex-col items-end gap-1">
              <div className="relative">
                <Input
                  className="w-32 pr-14 text-right"
                  inputMode="numeric"
                  aria-label={label}
                  aria-invalid={view.error !== null}
                  disabled={fileControlsDisabled}
                  value={view.text}
                  onChange={(event) => numbers.change(field, event.target.value)}
                />
                <span className="text-ui-caption text-muted-foreground pointer-events-none absolute inset-y-0 right-3 flex items-center">
                  {t(unitKey)}
                </span>
              </div>
              {view.error && (
                <span className="text-ui-caption text-destructive-text" role="alert">
                  {t(view.error)}
                </span>
              )}
            </div>
          </SettingRow>
        );
      })}
      <SettingRow label={t(`${BASE}autoCleanup.label`)} description={t(`${BASE}autoCleanup.description`)}>
        <Switch
          checked={autoCleanup}
          disabled={fileControlsDisabled}
          aria-label={t(`${BASE}autoCleanup.label`)}
          onCheckedChange={setAutoCleanup}
        />
      </SettingRow>
    </SettingGroup>
  );
}
