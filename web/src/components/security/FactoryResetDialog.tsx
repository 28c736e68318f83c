import { useEffect, useRef, useState, type RefObject } from 'react';
import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { isFactoryResetError, resetSpace } from '@/api/security';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button, Input, Label } from '@/components/ui/primitives';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';
import { refreshSetupState } from '@/store/setupRealtimeStore';

const log = createLogger('factory-reset-dialog');

export const CONFIRMATION_TOKEN = 'RESET';

const ERROR_KEYS: Readonly<Record<string, string>> = {
  FACADE_UNAVAILABLE: 'unlock.factoryReset.errors.facadeUnavailable',
  KEY_MATERIAL_WIPE_FAILED: 'unlock.factoryReset.errors.keyMaterialWipeFailed',
  STORAGE_FAILED: 'unlock.factoryReset.errors.storageFailed',
  INTERNAL: 'unlock.factoryReset.errors.internal',
};

export function isResetConfirmed(typed: string): boolean {
  return typed.trim() === CONFIRMATION_TOKEN;
}

export interface FactoryResetDialogProps {
  open: boolean;
  onClose: () => void;
  onResetSucceeded?: () => void;
  finalFocus?: RefObject<HTMLElement | null>;
}

export function FactoryResetDialog({ open, onClose, onResetSucceeded, finalFocus }: FactoryResetDialogProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState('');
  const [running, setRunning] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const wasOpen = useRef(open);

  useEffect(() => {
    if (wasOpen.current && !open) finalFocus?.current?.focus();
    wasOpen.current = open;
  }, [open, finalFocus]);

  const close = () => {
    if (running) return;
    onClose();
    setTyped('');
    setErrorKey(null);
  };

  const confirm = async () => {
    if (!isResetConfirmed(typed) || running) return;
    setRunning(true);
    setErrorKey(null);
    try {
      await resetSpace();
      try {
        await refreshSetupState();
      } catch (error) {
        log.warn({ error: errorText(error) }, 'Setup state refresh failed after reset');
      }
      onClose();
      setTyped('');
      onResetSucceeded?.();
    } catch (error) {
      const key = isFactoryResetError(error) ? ERROR_KEYS[error.code] : undefined;
      if (key === undefined) log.error({ error: errorText(error) }, 'Unexpected factory reset error');
      setErrorKey(key ?? 'unlock.factoryReset.errors.internal');
    } finally {
      setRunning(false);
    }
  };

  return (
    <AlertDialog
      open={open}
      onOpenChange={(next) => {
        if (!next) close();
      }}
      title={t('unlock.factoryReset.modal.title')}
      description={t('unlock.factoryReset.modal.warning')}
      actions={
        <>
          <Button variant="outline" disabled={running} data-dialog-cancel onClick={close}>
            {t('unlock.factoryReset.modal.cancel')}
          </Button>
          <Button
            variant="destructive"
            disabled={!isResetConfirmed(typed) || running}
            aria-busy={running}
            onClick={() => void confirm()}
          >
            {running ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {running ? t('unlock.factoryReset.modal.resetting') : t('unlock.factoryReset.modal.confirm')}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-2 px-6 pb-2">
        <Label htmlFor="factory-reset-confirmation">{t('unlock.factoryReset.modal.confirmPrompt')}</Label>
        <Input
          id="factory-reset-confirmation"
          value={typed}
          placeholder={t('unlock.factoryReset.modal.confirmPlaceholder')}
          autoFocus
          autoComplete="off"
          spellCheck={false}
          disabled={running}
          onChange={(event) => setTyped(event.target.value)}
        />
        {errorKey ? (
          <div
            role="alert"
            className="border-destructive/40 text-destructive-text text-ui-caption rounded-lg border p-3"
          >
            {t(errorKey)}
          </div>
        ) : null}
      </div>
    </AlertDialog>
  );
}
