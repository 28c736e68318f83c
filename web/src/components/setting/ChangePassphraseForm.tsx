import { useReducer, type FormEvent } from 'react';
import { Eye, EyeOff, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { changeEncryptionPassphrase, getChangePassphraseErrorCode } from '@/api/daemon/encryption';
import { Button, Input, Label } from '@/components/ui/primitives';
import { createLogger } from '@/lib/logger';

const log = createLogger('change-passphrase');

const ERROR_KEYS: Record<string, string> = {
  PASSPHRASE_MISMATCH: 'passphraseChange.errors.mismatch',
  MULTIPLE_DEVICES: 'passphraseChange.errors.multipleDevices',
  SPACE_LOCKED: 'passphraseChange.errors.locked',
  MEMBERSHIP_RECOVERY_REQUIRED: 'passphraseChange.errors.recovery',
  RECOVERY_REQUIRED: 'passphraseChange.errors.recovery',
  runtime_unavailable: 'passphraseChange.errors.unavailable',
};

interface FormState {
  passphrase: string;
  confirmation: string;
  visible: boolean;
  errorKey: string | null;
}

type FormAction =
  | { type: 'edit'; field: 'passphrase' | 'confirmation'; value: string }
  | { type: 'toggle' }
  | { type: 'failed'; errorKey: string };

function formReducer(state: FormState, action: FormAction): FormState {
  switch (action.type) {
    case 'edit':
      return { ...state, [action.field]: action.value, errorKey: null };
    case 'toggle':
      return { ...state, visible: !state.visible };
    case 'failed':
      return { ...state, errorKey: action.errorKey };
  }
}

export interface ChangePassphraseFormProps {
  submitting: boolean;
  onSubmittingChange(submitting: boolean): void;
  onCancel(): void;
  onChanged(): void;
}

export function ChangePassphraseForm({
  submitting,
  onSubmittingChange,
  onCancel,
  onChanged,
}: ChangePassphraseFormProps) {
  const { t } = useTranslation();
  const [state, dispatch] = useReducer(formReducer, {
    passphrase: '',
    confirmation: '',
    visible: false,
    errorKey: null,
  });
  const mismatch = state.confirmation !== '' && state.confirmation !== state.passphrase;
  const empty = state.passphrase === '' || state.confirmation === '';

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (empty || submitting) return;
    if (state.passphrase !== state.confirmation) {
      dispatch({ type: 'failed', errorKey: 'passphraseChange.errors.mismatch' });
      return;
    }
    onSubmittingChange(true);
    try {
      await changeEncryptionPassphrase(state.passphrase, state.confirmation);
      log.info({ event: 'passphrase_change_succeeded' }, 'space passphrase changed');
      onChanged();
    } catch (error) {
      const code = getChangePassphraseErrorCode(error);
      log.warn({ error_kind: code ?? 'unknown' }, 'space passphrase change failed');
      dispatch({
        type: 'failed',
        errorKey: (code && ERROR_KEYS[code]) || 'passphraseChange.errors.internal',
      });
    } finally {
      onSubmittingChange(false);
    }
  };

  const alert = state.errorKey ?? (mismatch ? 'passphraseChange.errors.mismatch' : null);
  const type = state.visible ? 'text' : 'password';
  return (
    <form onSubmit={(e) => void submit(e)} className="space-y-3">
      <div className="space-y-1">
        <Label htmlFor="passphrase-change-new">{t('passphraseChange.passphraseLabel')}</Label>
        <div className="relative">
          <Input
            id="passphrase-change-new"
            type={type}
            autoFocus
            autoComplete="new-password"
            disabled={submitting}
            placeholder={t('passphraseChange.passphrasePlaceholder')}
            value={state.passphrase}
            onChange={(e) => dispatch({ type: 'edit', field: 'passphrase', value: e.target.value })}
          />
          <button
            type="button"
            className="absolute inset-y-0 right-2 flex items-center"
            aria-label={t(state.visible ? 'passphraseChange.hide' : 'passphraseChange.show')}
            disabled={submitting}
            onClick={() => dispatch({ type: 'toggle' })}
          >
            {state.visible ? (
              <EyeOff className="size-4" aria-hidden />
            ) : (
              <Eye className="size-4" aria-hidden />
            )}
          </button>
        </div>
      </div>
      <div className="space-y-1">
        <Label htmlFor="passphrase-change-confirm">{t('passphraseChange.confirmationLabel')}</Label>
        <Input
          id="passphrase-change-confirm"
          type={type}
          autoComplete="new-password"
          disabled={submitting}
          aria-invalid={mismatch}
          placeholder={t('passphraseChange.confirmationPlaceholder')}
          value={state.confirmation}
          onChange={(e) => dispatch({ type: 'edit', field: 'confirmation', value: e.target.value })}
        />
      </div>
      {alert ? (
        <p role="alert" className="text-destructive-text text-sm">
          {t(alert)}
        </p>
      ) : null}
      <div className="flex justify-end gap-2">
        <Button variant="ghost" disabled={submitting} onClick={onCancel}>
          {t('passphraseChange.cancel')}
        </Button>
        <Button type="submit" disabled={submitting || empty || mismatch}>
          {submitting ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {t(submitting ? 'passphraseChange.submitting' : 'passphraseChange.submit')}
        </Button>
      </div>
    </form>
  );
}
