/** The delete confirmation, with "Don't ask again"; Escape cancels, D or Y confirm. */
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertDialog, AlertDialogCancel } from '@/components/ui/dialogs';
import { Button, Checkbox, Kbd } from '@/components/ui/primitives';
import { useShortcut } from '@/hooks/useShortcut';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';

export interface DeleteConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: (skipFutureConfirmation: boolean) => void | Promise<void>;
  count: number;
  /** Where the focus goes when the dialog closes and the element that opened it is gone. */
  onOpenerGone?: () => void;
}

export function DeleteConfirmDialog({
  open,
  onOpenChange,
  onConfirm,
  count,
  onOpenerGone,
}: DeleteConfirmDialogProps) {
  const { t } = useTranslation();
  const [skip, setSkip] = useState(false);
  const [confirming, setConfirming] = useState(false);
  useShortcutLayer({ layer: 'modal', scope: 'modal', enabled: open });
  const close = (next: boolean) => {
    if (!next) setSkip(false);
    onOpenChange(next);
  };
  const confirm = async () => {
    if (confirming) return;
    setConfirming(true);
    try {
      await onConfirm(skip);
    } finally {
      setConfirming(false);
      close(false);
    }
  };
  useShortcut({ key: 'escape', scope: 'modal', enabled: open && !confirming, handler: () => close(false) });
  useShortcut({
    key: ['d', 'y'],
    scope: 'modal',
    enabled: open && !confirming,
    handler: () => void confirm(),
  });
  return (
    <AlertDialog
      open={open}
      onOpenChange={close}
      title={t('clipboard.confirmDeleteTitle')}
      description={t('clipboard.confirmDeleteDescription', { count })}
      onOpenerGone={onOpenerGone}
      actions={
        // A long "Don't ask again" keeps its line; the two buttons move to a row of their own instead.
        <div className="flex w-full flex-wrap items-center justify-end gap-2">
          <label className="mr-auto flex items-center gap-2 text-sm whitespace-nowrap">
            <Checkbox
              checked={skip}
              disabled={confirming}
              onCheckedChange={(value) => setSkip(value === true)}
            />
            {t('clipboard.skipDeleteConfirmationLabel')}
          </label>
          <div className="ml-auto flex items-center gap-2">
            <AlertDialogCancel asChild>
              <Button variant="ghost" className="whitespace-nowrap" disabled={confirming} data-dialog-cancel>
                {t('clipboard.cancelLabel')} <Kbd>ESC</Kbd>
              </Button>
            </AlertDialogCancel>
            <Button
              variant="destructive"
              className="whitespace-nowrap"
              disabled={confirming}
              onClick={() => void confirm()}
            >
              {confirming ? t('clipboard.deletingLabel') : t('clipboard.deleteLabel')} <Kbd>D</Kbd>
              <Kbd>Y</Kbd>
            </Button>
          </div>
        </div>
      }
    />
  );
}
