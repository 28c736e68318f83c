import { useState, type FormEvent } from 'react';
import { AlertTriangle, CheckCircle2, Download, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { AppStateShell } from '@/components/app/AppStateShell';
import { Alert, Button, Input, Label } from '@/components/ui/primitives';
import { commands } from '@/lib/ipc';
import type { AdmissionRecoveryDto, ProfileRecoveryResponse } from '@/lib/ipc-bindings.generated';
import { contentUnlockErrorKey } from '@/lib/content-unlock-error';
import { STARTUP_SUPPORT_URL } from '@/lib/support';
import { refreshSetupAfterUnlock } from './UnlockPage';

export interface ProfileRecoveryPageProps {
  status: ProfileRecoveryResponse;
  onRecovered: () => void;
  onRestart: () => void;
}

/** The error line the page shows: a needed restart hides everything else. */
export function shownRecoveryError(
  status: ProfileRecoveryResponse,
  formErrorKey: string | null,
): string | null {
  if (status.restartRequired) return 'profileRecovery.restartRequired';
  if (formErrorKey) return formErrorKey;
  if (status.state === 'partially_recoverable') return 'profileRecovery.partial';
  if (status.state === 'failed') return 'profileRecovery.failed';
  return null;
}

export function ProfileRecoveryPage({ status, onRecovered, onRestart }: ProfileRecoveryPageProps) {
  if (status.state === 'admission_recovery_required')
    return <AdmissionRecoveryView admission={status.admission} />;
  return <PassphraseRecovery status={status} onRecovered={onRecovered} onRestart={onRestart} />;
}

function PassphraseRecovery({ status, onRecovered, onRestart }: ProfileRecoveryPageProps) {
  const { t } = useTranslation();
  const [passphrase, setPassphrase] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);

  const busy = submitting || status.state === 'recovering';
  const shownError = shownRecoveryError(status, errorKey);
  const fieldDisabled = busy || status.restartRequired || !status.canSubmitPassphrase;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || status.restartRequired || !status.canSubmitPassphrase || passphrase === '') return;
    setSubmitting(true);
    setErrorKey(null);
    try {
      await commands.unlockContent({ passphrase });
    } catch (error) {
      setSubmitting(false);
      setErrorKey(contentUnlockErrorKey(error));
      return;
    }
    setPassphrase('');
    setSubmitting(false);
    setErrorKey(null);
    await refreshSetupAfterUnlock('Setup refresh pending after profile recovery');
    onRecovered();
  };

  return (
    <AppStateShell
      testId="profile-recovery-page"
      title={t('profileRecovery.title')}
      description={t('profileRecovery.description')}
    >
      <form className="flex flex-col gap-3" onSubmit={(event) => void submit(event)} noValidate>
        {status.losses.length > 0 && shownError === null ? (
          <Alert variant="destructive" data-testid="recovery-losses">
            {t('profileRecovery.partial')}
          </Alert>
        ) : null}
        <Label htmlFor="profile-recovery-passphrase">{t('unlock.passphraseModal.passphraseLabel')}</Label>
        <Input
          id="profile-recovery-passphrase"
          type="password"
          autoComplete="off"
          autoFocus
          value={passphrase}
          disabled={fieldDisabled}
          aria-invalid={errorKey !== null}
          onChange={(event) => {
            setPassphrase(event.target.value);
            setErrorKey(null);
          }}
        />
        {shownError ? (
          <p role="alert" className="text-destructive-text text-ui-caption">
            {t(shownError)}
          </p>
        ) : null}
        {status.restartRequired ? (
          <Button size="lg" disabled={submitting} onClick={onRestart}>
            {t('profileRecovery.restart')}
          </Button>
        ) : (
          <Button
            type="submit"
            size="lg"
            disabled={busy || !status.canSubmitPassphrase || passphrase === ''}
            aria-busy={busy}
          >
            {busy ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {busy ? t('profileRecovery.recovering') : t('profileRecovery.submit')}
          </Button>
        )}
        <p className="text-ui-caption text-muted-foreground">
          {t('profileRecovery.help', { support: STARTUP_SUPPORT_URL })}
        </p>
      </form>
    </AppStateShell>
  );
}

type ExportState = 'idle' | 'exporting' | 'done' | 'failed';

export function AdmissionRecoveryView({ admission }: { admission: AdmissionRecoveryDto | null }) {
  const { t } = useTranslation();
  const [exportState, setExportState] = useState<ExportState>('idle');

  const exportDiagnostics = async () => {
    if (exportState === 'exporting') return;
    setExportState('exporting');
    try {
      const path = await commands.exportStartupLogs();
      setExportState(path === null ? 'idle' : 'done');
    } catch {
      setExportState('failed');
    }
  };

  return (
    <AppStateShell
      testId="admission-recovery-view"
      title={t('profileAdmissionRecovery.title')}
      description={t('profileAdmissionRecovery.description')}
    >
      <p className="text-destructive-text text-ui-body flex items-center gap-1.5 font-medium">
        <AlertTriangle className="size-4 shrink-0" aria-hidden />
        {t('profileAdmissionRecovery.category')}
      </p>
      {admission ? (
        <dl
          className="text-ui-body grid grid-cols-[auto_1fr] gap-x-4 gap-y-1"
          data-testid="admission-details"
        >
          <dt className="text-muted-foreground">{t('profileAdmissionRecovery.issue')}</dt>
          <dd>{t(`profileAdmissionRecovery.categories.${admission.category}`)}</dd>
          <dt className="text-muted-foreground">{t('profileAdmissionRecovery.stage')}</dt>
          <dd>{t(`profileAdmissionRecovery.stages.${admission.stage}`)}</dd>
          <dt className="text-muted-foreground">{t('profileAdmissionRecovery.nextStep')}</dt>
          <dd>{t(`profileAdmissionRecovery.actions.${admission.action}`)}</dd>
        </dl>
      ) : null}
      <p className="text-ui-body font-semibold">{t('profileAdmissionRecovery.preserved')}</p>
      <p className="text-ui-body text-muted-foreground">{t('profileAdmissionRecovery.help')}</p>
      <Button
        variant="outline"
        className="self-start"
        disabled={exportState === 'exporting'}
        onClick={() => void exportDiagnostics()}
      >
        {exportState === 'exporting' ? (
          <Loader2 className="size-4 animate-spin" aria-hidden />
        ) : (
          <Download className="size-4" aria-hidden />
        )}
        {exportState === 'exporting'
          ? t('profileAdmissionRecovery.exporting')
          : t('profileAdmissionRecovery.export')}
      </Button>
      {exportState === 'done' ? (
        <p
          role="status"
          className="text-ui-body flex items-center gap-1.5 text-green-600 dark:text-green-400"
        >
          <CheckCircle2 className="size-4" aria-hidden />
          {t('profileAdmissionRecovery.exported')}
        </p>
      ) : null}
      {exportState === 'failed' ? (
        <p role="alert" className="text-destructive-text text-ui-body">
          {t('profileAdmissionRecovery.exportFailed')}
        </p>
      ) : null}
    </AppStateShell>
  );
}
