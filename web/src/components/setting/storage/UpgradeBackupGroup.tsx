import { useCallback, useEffect, useReducer } from 'react';
import { Loader2, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { deleteUpgradeBackup, listUpgradeBackups } from '@/api/storage';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { errorText } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import { formatFileSize } from '@/lib/format';
import { SettingGroup } from '../SettingGroup';
import { SettingRow } from '../SettingRow';

const log = createLogger('upgrade-backups');
const S = 'settings.sections.storage.upgradeBackups.';

export interface UpgradeBackup {
  id: string;
  createdAtMs: number;
  sourceProduct: string | null;
  sourceEngine: string | null;
  targetProduct: string;
  targetEngine: string;
  sizeBytes: number;
}

interface State {
  backups: UpgradeBackup[];
  loading: boolean;
  loadFailed: boolean;
  selected: UpgradeBackup | null;
  deleting: boolean;
}

type Action =
  | { type: 'loadStarted' }
  | { type: 'loadSucceeded'; backups: UpgradeBackup[] }
  | { type: 'loadFailed' }
  | { type: 'select'; backup: UpgradeBackup }
  | { type: 'dismissSelection' }
  | { type: 'deleteStarted' }
  | { type: 'deleteSucceeded'; id: string }
  | { type: 'deleteFailed' };

export const initialUpgradeBackupState: State = {
  backups: [],
  loading: true,
  loadFailed: false,
  selected: null,
  deleting: false,
};

export function upgradeBackupReducer(state: State, action: Action): State {
  switch (action.type) {
    case 'loadStarted':
      return { ...state, loading: true, loadFailed: false };
    case 'loadSucceeded':
      return { ...state, backups: action.backups, loading: false };
    case 'loadFailed':
      return { ...state, loading: false, loadFailed: true };
    case 'select':
      return { ...state, selected: action.backup };
    case 'dismissSelection':
      return state.deleting ? state : { ...state, selected: null };
    case 'deleteStarted':
      return { ...state, deleting: true };
    case 'deleteSucceeded':
      return {
        ...state,
        backups: state.backups.filter((backup) => backup.id !== action.id),
        selected: null,
        deleting: false,
      };
    case 'deleteFailed':
      return { ...state, deleting: false };
  }
}

function isBackup(value: unknown): value is UpgradeBackup {
  const record = value as Partial<UpgradeBackup> | null;
  return (
    typeof record === 'object' &&
    record !== null &&
    typeof record.id === 'string' &&
    typeof record.createdAtMs === 'number' &&
    typeof record.sizeBytes === 'number'
  );
}

export function UpgradeBackupGroup() {
  const { t, i18n } = useTranslation();
  const [state, dispatch] = useReducer(upgradeBackupReducer, initialUpgradeBackupState);

  const load = useCallback(async () => {
    dispatch({ type: 'loadStarted' });
    try {
      const list = await listUpgradeBackups();
      if (!Array.isArray(list) || !list.every(isBackup)) throw new Error('malformed backup list');
      dispatch({ type: 'loadSucceeded', backups: list });
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to list upgrade backups');
      dispatch({ type: 'loadFailed' });
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const date = (backup: UpgradeBackup) => new Date(backup.createdAtMs).toLocaleString(i18n.language);

  const remove = async () => {
    const backup = state.selected;
    if (!backup || state.deleting) return;
    dispatch({ type: 'deleteStarted' });
    try {
      await deleteUpgradeBackup(backup.id, true);
      dispatch({ type: 'deleteSucceeded', id: backup.id });
      toast.success(t(`${S}deleted`));
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to delete upgrade backup');
      dispatch({ type: 'deleteFailed' });
      toast.error(t(`${S}deleteFailed`));
    }
  };

  let rows;
  if (state.loading) {
    rows = (
      <SettingRow label={t(`${S}loading`)}>
        <Loader2 className="size-4 animate-spin" aria-hidden />
      </SettingRow>
    );
  } else if (state.loadFailed) {
    rows = (
      <SettingRow label={t(`${S}loadFailed`)}>
        <Button variant="outline" size="sm" onClick={() => void load()}>
          {t(`${S}retry`)}
        </Button>
      </SettingRow>
    );
  } else if (state.backups.length === 0) {
    rows = <SettingRow label={t(`${S}empty`)} />;
  } else {
    rows = state.backups.map((backup) => (
      <SettingRow
        key={backup.id}
        label={date(backup)}
        description={`${t(`${S}versionChange`, {
          source: backup.sourceProduct ?? backup.sourceEngine ?? t(`${S}unknownVersion`),
          target: backup.targetProduct,
        })} · ${formatFileSize(backup.sizeBytes, t)}`}
      >
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={t(`${S}deleteLabel`, { date: date(backup) })}
          onClick={() => dispatch({ type: 'select', backup })}
        >
          <Trash2 className="size-4" aria-hidden />
        </Button>
      </SettingRow>
    ));
  }

  return (
    <SettingGroup title={t(`${S}label`)}>
      <SettingRow label={t(`${S}description`)}>
        <span className="text-ui-caption text-muted-foreground" data-testid="upgrade-backup-count">
          {t(`${S}count`, { count: state.loading ? 0 : state.backups.length })}
        </span>
      </SettingRow>
      {rows}
      <AlertDialog
        open={state.selected !== null}
        onOpenChange={(open) => {
          if (!open) dispatch({ type: 'dismissSelection' });
        }}
        title={t(`${S}confirmTitle`)}
        description={t(`${S}confirmDescription`)}
        actions={
          <>
            <Button
              variant="outline"
              disabled={state.deleting}
              data-dialog-cancel
              onClick={() => dispatch({ type: 'dismissSelection' })}
            >
              {t(`${S}cancel`)}
            </Button>
            <Button variant="destructive" disabled={state.deleting} onClick={() => void remove()}>
              {state.deleting ? t(`${S}deleting`) : t(`${S}delete`)}
            </Button>
          </>
        }
      />
    </SettingGroup>
  );
}
