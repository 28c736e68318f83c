import { useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertCircle, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { PasswordInput } from '@/components/ui/fields';
import { Button } from '@/components/ui/primitives';
import { commands } from '@/lib/ipc';
import { contentUnlockErrorKey } from '@/lib/content-unlock-error';

export interface PassphraseUnlockFormProps {
  onUnlocked: () => Promise<void> | void;
  onSubmittingChange?: (submitting: boolean) => void;
}

export function PassphraseUnlockForm({ onUnlocked, onSubmittingChange }: PassphraseUnlockFormProps) {
  const { t } = useTranslation();
  const [passphrase, setPassphrase] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const formRef = useRef<HTMLFormElement>(null);

  useEffect(() => onSubmittingChange?.(submitting), [submitting, onSubmittingChange]);

  // The field is disabled while a check runs, which drops the keyboard focus to the page; a
  // refused passphrase gives it back, so the user can type again at once.
  useEffect(() => {
    if (!submitting && errorKey !== null) formRef.current?.querySelector('input')?.focus();
  }, [submitting, errorKey]);

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (submitting) return;
    if (passphrase === '') {
      setErrorKey('unlock.errors.wrongPassphrase');
      return;
    }
    setSubmitting(true);
    setErrorKey(null);
    try {
      await commands.unlockContent({ passphrase });
      setPassphrase('');
      await onUnlocked();
    } catch (error) {
      setErrorKey(contentUnlockErrorKey(error));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <form ref={formRef} className="flex flex-col gap-3" onSubmit={(event) => void submit(event)} noValidate>
      <PasswordInput
        label={t('unlock.passphraseModal.passphraseLabel')}
        placeholder={t('unlock.passphraseModal.passphrasePlaceholder')}
        value={passphrase}
        autoFocus
        disabled={submitting}
        aria-invalid={errorKey !== null}
        error={errorKey !== null}
        onChange={(value) => {
          setPassphrase(value);
          setErrorKey(null);
        }}
      />
      {errorKey ? (
        <p role="alert" className="text-destructive-text text-ui-caption flex items-center gap-1.5">
          <AlertCircle className="size-4 shrink-0" aria-hidden />
          {t(errorKey)}
        </p>
      ) : null}
      <p className="text-ui-caption text-muted-foreground">{t('unlock.passphraseModal.hint')}</p>
      <Button type="submit" size="lg" disabled={submitting} aria-busy={submitting}>
        {submitting ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
        {submitting ? t('unlock.passphraseModal.submitting') : t('unlock.passphraseModal.submit')}
      </Button>
    </form>
  );
}
