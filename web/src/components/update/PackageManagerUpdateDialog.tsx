/**
 * For installs the program cannot update in place (system packages, portable copies): where the
 * new version comes from instead.
 */
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Check, Copy } from 'lucide-react';
import type { InstallKind, UpdateMetadata } from '@/api/updater';
import { Dialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { openUrl } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { PRODUCT_LINKS } from '@/lib/product-links';

const log = createLogger('package-manager-update');

export const COPIED_MARK_MS = 1500;

type ManualKind = 'deb' | 'rpm' | 'windowsportable';

export function manualKindOf(kind: InstallKind | null | undefined): ManualKind | null {
  return kind === 'deb' || kind === 'rpm' || kind === 'windowsportable' ? kind : null;
}

const HINT_KEY: Record<ManualKind, string> = {
  deb: 'update.packageManager.debHint',
  rpm: 'update.packageManager.rpmHint',
  windowsportable: 'update.packageManager.portableHint',
};

/** Opens the product's download page in the system browser; a failure is only logged. */
export function openDownloadPage(
  onError: (error: unknown) => void = (error) =>
    log.error({ err: error }, 'Failed to open the download page'),
): Promise<void> {
  return openUrl(PRODUCT_LINKS.download).catch(onError);
}

/** The kind's hint and, for system packages, the upgrade command with its copy button. */
export function ManualUpdateHint({ kind }: { kind: ManualKind }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const command = kind === 'windowsportable' ? null : t(`update.packageManager.${kind}Command`);
  const copy = async () => {
    if (!command) return;
    try {
      await navigator.clipboard.writeText(command);
    } catch (error) {
      log.warn({ err: error }, 'Failed to copy the upgrade command');
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
    toast.success(t('update.packageManager.copied'));
  };

  return (
    <div className="flex flex-col gap-2" data-testid="manual-update-hint">
      <p className="text-ui-body text-muted-foreground">{t(HINT_KEY[kind])}</p>
      {command ? (
        <div className="bg-foreground/6 flex items-center gap-2 rounded-lg py-1.5 pr-1.5 pl-3">
          <code
            className="min-w-0 flex-1 font-mono text-[0.8rem] break-words select-all"
            data-testid="upgrade-command"
          >
            {command}
          </code>
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t('update.packageManager.copyCommand')}
            title={t('update.packageManager.copyCommand')}
            onClick={() => void copy()}
          >
            {copied ? <Check className="size-4" aria-hidden /> : <Copy className="size-4" aria-hidden />}
          </Button>
        </div>
      ) : null}
    </div>
  );
}

export interface PackageManagerUpdateDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  installKind: InstallKind | null;
  updateInfo: UpdateMetadata | null;
}

export function PackageManagerUpdateDialog({
  open,
  onOpenChange,
  installKind,
  updateInfo,
}: PackageManagerUpdateDialogProps) {
  const { t } = useTranslation();
  const kind = manualKindOf(installKind);
  if (!kind) return null;
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={
        kind === 'windowsportable'
          ? t('update.packageManager.portableTitle')
          : t('update.packageManager.title')
      }
      className="sm:max-w-[30rem]"
    >
      <div className="mt-4 flex flex-col gap-4" data-testid="package-manager-dialog">
        {updateInfo ? (
          <dl className="text-ui-body grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
            <dt className="text-muted-foreground">{t('update.currentVersion')}</dt>
            <dd className="font-medium tabular-nums">{updateInfo.currentVersion}</dd>
            <dt className="text-muted-foreground">{t('update.latestVersion')}</dt>
            <dd className="font-medium tabular-nums">{updateInfo.version}</dd>
          </dl>
        ) : null}
        <ManualUpdateHint kind={kind} />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => void openDownloadPage()}>
            {t('update.packageManager.openReleasePage')}
          </Button>
          <Button onClick={() => onOpenChange(false)}>{t('update.packageManager.ok')}</Button>
        </div>
      </div>
    </Dialog>
  );
}
