import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { resetSetup } from '@/api/daemon/setup';
import { Dialog } from '@/components/ui/dialogs';
import { Button, Input, Label } from '@/components/ui/primitives';
import { createLogger } from '@/lib/logger';
import { refreshSetupState } from '@/store/setupRealtimeStore';

const log = createLogger('rebuild-space');
const NS = 'devices.panel.danger';

export const REBUILD_CONFIRMATION_WORD = 'RESET';

export function rebuildConfirmed(typed: string): boolean {
  return typed.trim().toUpperCase() === REBUILD_CONFIRMATION_WORD;
}

/** Replaces the current space with a new one that holds only this device; shown while mounted. */
export function RebuildSpaceDialog({
  onClose,
  onRebuildSucceeded,
}: {
  onClose: () => void;
  onRebuildSucceeded?: () => void;
}) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const confirmed = rebuildConfirmed(typed);

  const close = () => {
    if (!busy) onClose();
  };
  const rebuild = async () => {
    if (!confirmed || busy) return;
    setBusy(true);
    setErrorKey(null);
    try {
      await resetSetup();
    } catch (error) {
      log.error({ error: String(error) }, 'Space rebuild failed');
      setErrorKey(`${NS}.failed`);
      setBusy(false);
      return;
    }
    try {
      await refreshSetupState();
    } catch (error) {
      log.warn({ error: String(error) }, 'Setup state refresh failed after space rebuild');
    }
    setBusy(false);
    onRebuildSucceeded?.();
    onClose();
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => !open && close()}
      title={t(`${NS}.modal.title`)}
      showCloseButton={!busy}
    >
      <div className="flex flex-col gap-4">
        <p className="text-ui-body text-muted-foreground">{t(`${NS}.modal.warning`)}</p>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="rebuild-confirm">{t(`${NS}.modal.confirmPrompt`)}</Label>
          <Input
            id="rebuild-confirm"
            value={typed}
            autoComplete="off"
            spellCheck={false}
            placeholder={t(`${NS}.modal.confirmPlaceholder`)}
            onChange={(event) => setTyped(event.target.value)}
          />
        </div>
        {errorKey ? (
          <p role="alert" className="text-ui-caption text-destructive-text">
            {t(errorKey)}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={close}>
            {t(`${NS}.modal.cancel`)}
          </Button>
          <Button variant="destructive" disabled={!confirmed || busy} onClick={() => void rebuild()}>
            {busy ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {busy ? t(`${NS}.modal.resetting`) : t(`${NS}.modal.confirm`)}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
