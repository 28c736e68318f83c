import { useState } from 'react';
import { AlertTriangle, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Dialog, AlertDialog } from '@/components/ui/dialogs';
import { Button, Input, Label } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import {
  asConfigError,
  isCancelled,
  useConfigImport,
  type ConfigImportErrorKind,
} from '@/hooks/useConfigImport';
import { errorText } from '@/lib/error-text';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { SettingGroup } from '../SettingGroup';
import { SettingRow } from '../SettingRow';

const log = createLogger('config-backup');
const S = 'settings.sections.storage.configBackup.';

const ERROR_KEYS: Record<ConfigImportErrorKind, string> = {
  invalidPassword: `${S}import.invalidPasswordError`,
  incompatible: `${S}import.incompatibleError`,
  generic: `${S}import.genericError`,
};

export function sourceModeLabelKey(mode: string): string | null {
  if (mode === 'portable') return `${S}import.metaSourcePortable`;
  if (mode === 'installed') return `${S}import.metaSourceInstalled`;
  return null;
}

export function ConfigBackupGroup() {
  const { t } = useTranslation();
  const [exporting, setExporting] = useState(false);
  const flow = useConfigImport({
    onError: (kind) => toast.error(t(ERROR_KEYS[kind])),
    onStaged: (result) => {
      if (result.unlockRequiredAfterApply) toast.message(t(`${S}import.restartingUnlockHint`));
    },
  });

  const exportBundle = async () => {
    setExporting(true);
    try {
      const result = await commands.exportConfigPackage();
      toast.success(t(`${S}export.success`));
      try {
        await commands.revealPath(result.path);
      } catch (error) {
        log.warn({ error: errorText(error) }, 'Failed to reveal exported config bundle');
      }
    } catch (error) {
      if (isCancelled(error)) return;
      const record = asConfigError(error);
      if (record?.kind === 'daemon' && record.code === 'LOCKED') {
        toast.error(t(`${S}export.lockedError`));
        return;
      }
      log.error({ error: errorText(error) }, 'Failed to export config');
      toast.error(t(`${S}export.genericError`));
    } finally {
      setExporting(false);
    }
  };

  const preview = flow.preview;
  const restarting = flow.phase === 'restarting';
  const modeKey = preview ? sourceModeLabelKey(preview.sourceMode) : null;

  return (
    <SettingGroup title={t(`${S}label`)}>
      <SettingRow label={t(`${S}export.label`)} description={t(`${S}export.description`)}>
        <Button variant="outline" disabled={exporting} onClick={() => void exportBundle()}>
          {exporting ? t(`${S}export.exporting`) : t(`${S}export.button`)}
        </Button>
      </SettingRow>
      <SettingRow label={t(`${S}import.label`)} description={t(`${S}import.description`)}>
        <Button variant="outline" disabled={flow.busy} onClick={() => void flow.pickFile()}>
          {t(`${S}import.button`)}
        </Button>
      </SettingRow>

      <Dialog
        open={flow.phase === 'password'}
        onOpenChange={(open) => {
          if (!open && !flow.busy) flow.reset();
        }}
        title={t(`${S}import.passwordTitle`)}
        description={t(`${S}import.passwordDescription`)}
      >
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (flow.password !== '' && !flow.busy) void flow.submitPassword();
          }}
        >
          <Label htmlFor="config-import-password">{t(`${S}import.passwordLabel`)}</Label>
          <Input
            id="config-import-password"
            type="password"
            autoComplete="off"
            autoFocus
            placeholder={t(`${S}import.passwordPlaceholder`)}
            value={flow.password}
            disabled={flow.busy}
            onChange={(event) => flow.setPassword(event.target.value)}
          />
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={flow.busy} onClick={flow.reset}>
              {t(`${S}import.cancelButton`)}
            </Button>
            <Button type="submit" disabled={flow.busy || flow.password === ''}>
              {flow.busy ? t(`${S}import.staging`) : t(`${S}import.passwordConfirmButton`)}
            </Button>
          </div>
        </form>
      </Dialog>

      <AlertDialog
        open={flow.phase === 'confirm' || restarting}
        onOpenChange={(open) => {
          if (!open && !restarting && !flow.busy) flow.reset();
        }}
        title={restarting ? t(`${S}import.restartingTitle`) : t(`${S}import.confirmTitle`)}
        description={restarting ? t(`${S}import.restartingDescription`) : t(`${S}import.confirmDescription`)}
        actions={
          restarting ? (
            <span className="text-ui-body flex items-center gap-2">
              <Loader2 className="size-4 animate-spin" aria-hidden />
              {t(`${S}import.restartingTitle`)}
            </span>
          ) : (
            <>
              <Button variant="outline" disabled={flow.busy} data-dialog-cancel onClick={flow.reset}>
                {t(`${S}import.cancelButton`)}
              </Button>
              <Button variant="destructive" disabled={flow.busy} onClick={() => void flow.confirmImport()}>
                {flow.busy ? t(`${S}import.staging`) : t(`${S}import.confirmButton`)}
              </Button>
            </>
          )
        }
      >
        {restarting ? null : (
          <div className="flex flex-col gap-3 px-6 pb-4">
            <ul className="border-destructive/40 flex flex-col gap-2 rounded-lg border p-3">
              {(['warningMove', 'warningNoDualOnline', 'warningReplace'] as const).map((key) => (
                <li key={key} className="text-ui-caption flex gap-2">
                  <AlertTriangle className="text-destructive-text mt-0.5 size-4 shrink-0" aria-hidden />
                  {t(`${S}import.${key}`)}
                </li>
              ))}
            </ul>
            {preview ? (
              <div className="text-ui-caption flex flex-col gap-1" data-testid="config-import-preview">
                <p className="font-semibold">{t(`${S}import.metaTitle`)}</p>
                <p>
                  {t(`${S}import.metaAppVersion`)}: {preview.appVersion}
                </p>
                <p>
                  {t(`${S}import.metaSourceMode`)}: {modeKey ? t(modeKey) : preview.sourceMode}
                </p>
                <p className="flex gap-1">
                  <span className="shrink-0">{t(`${S}import.metaFingerprint`)}:</span>
                  <span className="truncate font-mono" title={preview.deviceFingerprint}>
                    {preview.deviceFingerprint}
                  </span>
                </p>
              </div>
            ) : null}
          </div>
        )}
      </AlertDialog>
    </SettingGroup>
  );
}
