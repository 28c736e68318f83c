import { useCallback, useState } from 'react';
import { AlertCircle, Check, CheckCircle2, Clock, Copy, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Dialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { ChangePassphraseForm } from '@/components/setting/ChangePassphraseForm';
import { cn } from '@/lib/cn';
import { RePairingCredentialsStep } from './RePairingCredentialsStep';
import {
  formatInvitationRemaining,
  useAddDeviceInvitation,
  type AddDeviceInvitation,
  type AddDeviceInvitationStep as Step,
} from './useAddDeviceInvitation';

const A = 'devices.addDevice';

/** A key that changes once a dialog has finished closing, so its next opening starts fresh. */
export function useDialogSessionReset() {
  const [key, setKey] = useState(0);
  const onOpenChangeComplete = useCallback(() => setKey((k) => k + 1), []);
  return { key, onOpenChangeComplete };
}

export interface AddDeviceDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSuccess?(): void;
}

export function AddDeviceDialog(props: AddDeviceDialogProps) {
  const { key, onOpenChangeComplete } = useDialogSessionReset();
  return <AddDeviceDialogSession key={key} {...props} onCloseComplete={onOpenChangeComplete} />;
}

function AddDeviceDialogSession({
  open,
  onOpenChange,
  onSuccess,
  onCloseComplete,
}: AddDeviceDialogProps & { onCloseComplete(): void }) {
  const s = useAddDeviceInvitation({ open, onOpenChange, onSuccess });
  const busy = s.loading || s.passphraseChangeSubmitting;
  const { title, description } = useStepTexts(s.step);
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!busy) onOpenChange(next);
      }}
      showCloseButton={!busy}
      closeOnOutsidePress={false}
      onCloseComplete={onCloseComplete}
      title={title}
      description={description}
    >
      <DeviceInvitationFlow invitationState={s} header={false} onClose={() => onOpenChange(false)} />
    </Dialog>
  );
}

function useStepTexts(step: Step): { title: string; description?: string } {
  const { t } = useTranslation();
  switch (step) {
    case 'credentials':
      return { title: t(`${A}.credentials.title`), description: t(`${A}.credentials.description`) };
    case 'reset_passphrase':
      return { title: t('passphraseChange.title'), description: t('passphraseChange.description') };
    case 'invitation':
      return { title: t(`${A}.title`), description: t(`${A}.description`) };
    case 'success':
      return { title: t(`${A}.success.title`) };
    case 'failed':
      return { title: t(`${A}.failed.title`) };
  }
}

/** The flow's body and buttons; a host that titles the step itself passes `header={false}`. */
export function DeviceInvitationFlow({
  invitationState: s,
  onClose,
  header = true,
  formId,
}: {
  invitationState: AddDeviceInvitation;
  onClose(): void;
  header?: boolean;
  formId?: string;
}) {
  const { title, description } = useStepTexts(s.step);
  return (
    <div data-invitation-step={s.step}>
      {header ? (
        <div className="mb-2">
          <h3 className="text-ui-section font-semibold">{title}</h3>
          {description ? <p className="text-muted-foreground text-sm">{description}</p> : null}
        </div>
      ) : null}
      <AddDeviceDialogBody invitationState={s} formId={formId} />
      {s.step === 'invitation' || s.step === 'failed' || (formId && s.step === 'credentials') ? (
        <div className="mt-5 flex justify-end gap-2">
          <DeviceInvitationActions invitationState={s} onClose={onClose} formId={formId} />
        </div>
      ) : null}
    </div>
  );
}

export function AddDeviceDialogBody({
  invitationState: s,
  formId,
}: {
  invitationState: AddDeviceInvitation;
  formId?: string;
}) {
  const { t } = useTranslation();
  switch (s.step) {
    case 'credentials':
      return <RePairingCredentialsStep invitationState={s} formId={formId} />;
    case 'reset_passphrase':
      return (
        <div className="mt-4">
          <ChangePassphraseForm
            submitting={s.passphraseChangeSubmitting}
            onSubmittingChange={s.setPassphraseChangeSubmitting}
            onCancel={s.handleCancelPassphraseChange}
            onChanged={() => void s.handlePassphraseChanged()}
          />
        </div>
      );
    case 'success':
      return (
        <div className="flex flex-col items-center gap-2 py-6 text-center">
          <CheckCircle2 className="size-10 text-emerald-600" aria-hidden />
          <p className="font-medium">{t(`${A}.success.title`)}</p>
          <p className="text-muted-foreground text-sm">{t(`${A}.success.description`)}</p>
        </div>
      );
    case 'failed':
      return (
        <div className="flex flex-col items-center gap-2 py-6 text-center">
          <AlertCircle className="text-destructive-text size-10" aria-hidden />
          <p className="font-medium">{t(`${A}.failed.title`)}</p>
          <p className="text-sm">{s.failureMessage}</p>
          <p className="text-muted-foreground text-sm">{t(`${A}.failed.hint`)}</p>
        </div>
      );
    case 'invitation':
      return <AddDeviceInvitationStep invitationState={s} buttonsOutside={formId !== undefined} />;
  }
}

function AddDeviceInvitationStep({
  invitationState: s,
  buttonsOutside,
}: {
  invitationState: AddDeviceInvitation;
  buttonsOutside: boolean;
}) {
  const { t } = useTranslation();
  if (!s.invitation && s.loading)
    return (
      <div className="text-muted-foreground flex items-center justify-center gap-2 py-10 text-sm">
        <Loader2 className="size-4 animate-spin" aria-hidden />
        {t(`${A}.generating`)}
      </div>
    );
  if (!s.invitation && s.error)
    return (
      <div className="flex flex-col items-center gap-3 py-6 text-center">
        <p role="alert" className="text-destructive-text text-sm">
          {s.error}
        </p>
        {!buttonsOutside && s.issueRetryable !== false ? (
          <Button variant="outline" disabled={s.loading} onClick={() => void s.handleRegenerate()}>
            {t(`${A}.regenerate`)}
          </Button>
        ) : null}
      </div>
    );
  if (!s.invitation) return null;
  return <AddDeviceInvitation invitationState={s} />;
}

export function AddDeviceInvitation({ invitationState: s }: { invitationState: AddDeviceInvitation }) {
  const { t } = useTranslation();
  return (
    <div className="mt-4 space-y-3">
      <div
        className={cn(
          'rounded-2xl border p-5 text-center transition-colors',
          s.expired ? 'border-destructive/40 bg-destructive/5' : 'bg-foreground/3',
        )}
      >
        <div
          aria-label={s.invitation?.code}
          data-invitation-code
          className={cn(
            'font-mono text-4xl font-semibold tracking-[0.2em] select-text',
            s.expired && 'text-muted-foreground line-through opacity-60',
          )}
        >
          {s.display}
        </div>
        <div className="bg-foreground/10 mt-4 h-1 overflow-hidden rounded-full">
          <div
            className={cn(
              'h-full transition-[width] duration-1000 ease-linear',
              s.expired ? 'bg-destructive' : 'bg-primary',
            )}
            style={{ width: `${s.progress}%` }}
          />
        </div>
        <p
          className={cn(
            'mt-2 flex items-center justify-center gap-1 text-xs tabular-nums',
            s.expired ? 'text-destructive-text' : 'text-muted-foreground',
          )}
        >
          <Clock className="size-3.5" aria-hidden />
          {s.expired
            ? t(`${A}.expired`)
            : t(`${A}.expiresIn`, { remaining: formatInvitationRemaining(s.remaining) })}
        </p>
      </div>
      <p className="text-muted-foreground text-center text-xs">{t(`${A}.passphraseHint`)}</p>
    </div>
  );
}

export function DeviceInvitationActions({
  invitationState: s,
  onClose,
  formId,
}: {
  invitationState: AddDeviceInvitation;
  onClose(): void;
  formId?: string;
}) {
  const { t } = useTranslation();
  if (s.step === 'success') return null;
  if (s.step === 'credentials') {
    if (!formId) return null;
    return (
      <Button type="submit" form={formId} disabled={s.loading || !s.passphrase}>
        {s.loading ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
        {t(s.loading ? `${A}.credentials.checking` : `${A}.credentials.submit`)}
      </Button>
    );
  }
  const retry =
    s.step === 'failed' || s.expired || (formId !== undefined && !s.invitation && s.error !== null);
  if (retry)
    return (
      <>
        <Button variant="ghost" disabled={s.loading} onClick={onClose}>
          {t(`${A}.close`)}
        </Button>
        {s.issueRetryable !== false ? (
          <Button disabled={s.loading} onClick={() => void s.handleRegenerate()}>
            {s.loading ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {t(`${A}.regenerate`)}
          </Button>
        ) : null}
      </>
    );
  return (
    <>
      <Button variant="ghost" disabled={s.loading || !s.invitation} onClick={() => void s.handleCancel()}>
        {t(`${A}.cancel`)}
      </Button>
      <Button disabled={s.loading || !s.invitation} onClick={() => void s.handleCopy()}>
        {s.copied ? <Check className="size-4" aria-hidden /> : <Copy className="size-4" aria-hidden />}
        {t(s.copied ? `${A}.copied` : `${A}.copy`)}
      </Button>
    </>
  );
}
