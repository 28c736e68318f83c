import { useCallback, useRef, useState } from 'react';
import { Loader2, Lock, LockOpen } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { AppStateShell } from '@/components/app/AppStateShell';
import { Button } from '@/components/ui/primitives';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { errorText } from '@/lib/error-text';
import { ensureSetupRealtimeSync, refreshSetupState } from '@/store/setupRealtimeStore';
import { FactoryResetDialog } from './FactoryResetDialog';
import { PassphraseUnlockForm } from './PassphraseUnlockForm';

const log = createLogger('unlock-page');

export interface UnlockPageProps {
  onUnlockSucceeded?: () => void;
  onResetSucceeded?: () => void;
}

/** Brings the set-up store up to date after an unlock; a failure there never undoes the unlock. */
export async function refreshSetupAfterUnlock(warning: string): Promise<void> {
  try {
    await ensureSetupRealtimeSync();
    await refreshSetupState();
  } catch (error) {
    log.warn({ error: errorText(error) }, warning);
  }
}

export function UnlockPage({ onUnlockSucceeded, onResetSucceeded }: UnlockPageProps) {
  const { t } = useTranslation();
  const [needsPassphrase, setNeedsPassphrase] = useState(false);
  const [resetOpen, setResetOpen] = useState(false);
  const [unlocking, setUnlocking] = useState(false);
  const [submittingPassphrase, setSubmittingPassphrase] = useState(false);
  const busy = useRef(false);
  const resetLink = useRef<HTMLButtonElement>(null);

  const finishUnlock = useCallback(async () => {
    await refreshSetupAfterUnlock('Setup state refresh failed after unlock');
    onUnlockSucceeded?.();
  }, [onUnlockSucceeded]);

  // The keyring is asked only on the user's press: a keyring prompt must never appear unasked.
  const unlockFromKeyring = async () => {
    if (busy.current) return;
    busy.current = true;
    setUnlocking(true);
    let unlocked = false;
    try {
      unlocked = (await commands.unlockContentFromKeyring()) === true;
    } catch (error) {
      log.warn({ error: errorText(error) }, 'Keyring unlock failed; requesting the passphrase');
    }
    if (unlocked) {
      await finishUnlock();
      busy.current = false;
      return;
    }
    busy.current = false;
    setUnlocking(false);
    setNeedsPassphrase(true);
  };

  return (
    <AppStateShell
      testId="unlock-page"
      category={t('unlock.lockedStatus')}
      categoryIcon={<Lock className="size-4" aria-hidden />}
      title={needsPassphrase ? t('unlock.passphraseModal.title') : t('unlock.title')}
      description={needsPassphrase ? t('unlock.passphraseModal.description') : t('unlock.description')}
    >
      {needsPassphrase ? (
        <PassphraseUnlockForm onUnlocked={finishUnlock} onSubmittingChange={setSubmittingPassphrase} />
      ) : (
        <Button
          size="lg"
          className="w-full"
          disabled={unlocking}
          aria-busy={unlocking}
          onClick={() => void unlockFromKeyring()}
        >
          {unlocking ? (
            <Loader2 className="size-4 animate-spin" aria-hidden />
          ) : (
            <LockOpen className="size-4" aria-hidden />
          )}
          {unlocking ? t('unlock.unlocking') : t('unlock.button')}
        </Button>
      )}
      <div className="border-t pt-4">
        <Button
          ref={resetLink}
          variant="link"
          className="px-0"
          disabled={unlocking || submittingPassphrase}
          onClick={() => setResetOpen(true)}
        >
          {t('unlock.factoryReset.link')}
        </Button>
      </div>
      <FactoryResetDialog
        open={resetOpen}
        onClose={() => setResetOpen(false)}
        onResetSucceeded={onResetSucceeded}
        finalFocus={resetLink}
      />
    </AppStateShell>
  );
}
