import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button, Kbd } from '@/components/ui/primitives';
import { useShortcut } from '@/hooks/useShortcut';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';

const S = 'settings.sections.storage.clearHistory.';

export interface ClearHistoryDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: () => Promise<void>;
}

export function ClearHistoryDialog({ open, onOpenChange, onConfirm }: ClearHistoryDialogProps) {
  const { t } = useTranslation();
  const [clearing, setClearing] = useState(false);

  // The dialog's own keys, above every page shortcut while it is open.
  useShortcutLayer({ layer: 'modal', scope: 'modal', enabled: open });

  const confirm = async () => {
    if (clearing) return;
    setClearing(true);
    try {
      await onConfirm();
      onOpenChange(false);
    } catch {
      // The caller logged it; the dialog stays so the user can try again.
    } finally {
      setClearing(false);
    }
  };
  const cancel = () => {
    if (!clearing) onOpenChange(false);
  };

  useShortcut({ key: 'esc', scope: 'modal', enabled: open && !clearing, handler: cancel });
  useShortcut({ key: 'd', scope: 'modal', enabled: open && !clearing, handler: () => void confirm() });
  useShortcut({ key: 'y', scope: 'modal', enabled: open && !clearing, handler: () => void confirm() });

  return (
    <AlertDialog
      open={open}
      onOpenChange={(next) => (next ? onOpenChange(true) : cancel())}
      title={t(`${S}dialogTitle`)}
      description={t(`${S}dialogDescription`)}
      actions={
        <>
          <Button variant="outline" disabled={clearing} data-dialog-cancel onClick={cancel}>
            {t('clipboard.cancelLabel')}
            <Kbd>ESC</Kbd>
          </Button>
          <Button variant="destructive" disabled={clearing} onClick={() => void confirm()}>
            {clearing ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {clearing ? t(`${S}clearing`) : t(`${S}dialogConfirm`)}
            <Kbd>D</Kbd>
            <Kbd>Y</Kbd>
          </Button>
        </>
      }
    />
  );
}
