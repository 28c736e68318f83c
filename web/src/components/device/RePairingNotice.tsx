import { useTranslation } from 'react-i18next';
import { AlertDialog, AlertDialogAction, AlertDialogCancel } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';

/** Shown once after an upgrade that ended the old pairings; it stays until the user picks a way on. */
export function RePairingNotice({
  onOpenDevices,
  onDontShowAgain,
}: {
  onOpenDevices(): void;
  onDontShowAgain(): void;
}) {
  const { t } = useTranslation();
  return (
    <AlertDialog
      open
      onOpenChange={() => {}}
      title={t('devices.rePairingNotice.title')}
      description={t('devices.rePairingNotice.description')}
      actions={
        <>
          <AlertDialogCancel asChild>
            <Button variant="ghost" data-dialog-cancel onClick={onDontShowAgain}>
              {t('devices.rePairingNotice.dontShowAgain')}
            </Button>
          </AlertDialogCancel>
          <AlertDialogAction asChild>
            <Button onClick={onOpenDevices}>{t('devices.rePairingNotice.openDevices')}</Button>
          </AlertDialogAction>
        </>
      }
    />
  );
}
