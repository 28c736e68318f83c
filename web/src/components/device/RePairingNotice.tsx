import { useTranslation } from 'react-i18next';
import { AlertDialog } from '@/components/ui/dialogs';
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
      // Neither Escape nor a click outside picks a way on.
      onOpenChange={() => {}}
      // Neither answer is the safe one ("Don't show again" is for good): the notice is read first,
      // and a stray Enter answers nothing.
      initialFocus="text"
      title={t('devices.rePairingNotice.title')}
      description={t('devices.rePairingNotice.description')}
      actions={
        <>
          <Button variant="ghost" onClick={onDontShowAgain}>
            {t('devices.rePairingNotice.dontShowAgain')}
          </Button>
          <Button onClick={onOpenDevices}>{t('devices.rePairingNotice.openDevices')}</Button>
        </>
      }
    />
  );
}
