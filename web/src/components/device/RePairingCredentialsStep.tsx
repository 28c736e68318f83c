import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Input, Label } from '@/components/ui/primitives';
import { getPassphraseChangeAvailabilityMessageKey } from '@/components/setting/passphrase-change-availability';
import type { AddDeviceInvitation } from './useAddDeviceInvitation';

/** Confirms the original space passphrase once before a re-pairing invitation is issued. */
export function RePairingCredentialsStep({
  invitationState: s,
  formId,
}: {
  invitationState: AddDeviceInvitation;
  formId?: string;
}) {
  const { t } = useTranslation();
  const availability = s.passphraseChangeAvailability;
  return (
    <form id={formId} onSubmit={(e) => void s.handleConfirmPassphrase(e)} className="mt-4 space-y-3">
      <p className="text-muted-foreground text-sm">{t('devices.addDevice.credentials.safe')}</p>
      <div className="space-y-1">
        <Label htmlFor="re-pairing-passphrase">{t('devices.addDevice.credentials.label')}</Label>
        <Input
          id="re-pairing-passphrase"
          type="password"
          autoFocus
          autoComplete="current-password"
          disabled={s.loading}
          placeholder={t('devices.addDevice.credentials.placeholder')}
          value={s.passphrase}
          onChange={(e) => s.setPassphrase(e.target.value)}
        />
      </div>
      {s.error ? (
        <p role="alert" className="text-destructive-text text-sm">
          {s.error}
        </p>
      ) : null}
      {formId ? null : (
        <Button type="submit" className="w-full" disabled={s.loading || !s.passphrase}>
          {s.loading ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {t(s.loading ? 'devices.addDevice.credentials.checking' : 'devices.addDevice.credentials.submit')}
        </Button>
      )}
      <div className="space-y-1">
        <button
          type="button"
          className="text-primary text-sm disabled:opacity-50"
          disabled={s.loading || availability !== 'available'}
          onClick={s.handleStartPassphraseChange}
        >
          {t('passphraseChange.invitationAction')}
        </button>
        {availability !== 'available' ? (
          <p className="text-muted-foreground text-xs">
            {t(getPassphraseChangeAvailabilityMessageKey(availability))}
          </p>
        ) : null}
      </div>
    </form>
  );
}
