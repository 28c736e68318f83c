import { useEffect, useRef, useState } from 'react';
import { AlertTriangle, CheckCircle2, Eye, EyeOff, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { InvitationCodeInput } from '@/components/InvitationCodeInput';
import { Dialog } from '@/components/ui/dialogs';
import { Button, Input, Label } from '@/components/ui/primitives';
import { retryLabelKey, useSwitchSpace } from '@/hooks/useSwitchSpace';

const NS = 'devices.switchSpace';

function SwitchSpaceBody({
  onOpenChange,
  onSwitched,
  onStepChange,
}: {
  onOpenChange: (open: boolean) => void;
  onSwitched?: () => void;
  onStepChange: (step: string) => void;
}) {
  const { t, i18n } = useTranslation();
  const s = useSwitchSpace(onOpenChange, onSwitched);
  const passRef = useRef<HTMLInputElement>(null);
  const complete = s.code.length === 6;
  useEffect(() => onStepChange(s.step), [s.step, onStepChange]);
  useEffect(() => {
    if (complete) passRef.current?.focus();
  }, [complete]);

  const failureText = () => {
    const key = `${NS}.failed.reasons.${s.errorKind}`;
    if (s.errorKind && i18n.exists(key)) return t(key);
    return t(`${NS}.failed.fallback`, { reason: s.errorRaw ?? s.errorKind ?? '' });
  };

  switch (s.step) {
    case 'input':
      return (
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            if (s.canSubmit) void s.submit();
          }}
        >
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="switch-code">{t(`${NS}.labels.code`)}</Label>
            <InvitationCodeInput
              id="switch-code"
              aria-label={t(`${NS}.labels.code`)}
              autoFocus
              value={s.code}
              onChange={s.setCode}
              invalid={s.errorKind === 'invitation_not_found' || s.errorKind === 'invitation_expired'}
            />
          </div>
          {complete ? (
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="switch-passphrase">{t(`${NS}.labels.newPassphrase`)}</Label>
              <div className="flex gap-2">
                <Input
                  ref={passRef}
                  id="switch-passphrase"
                  type={s.showPass ? 'text' : 'password'}
                  value={s.pass}
                  placeholder={t(`${NS}.placeholders.newPassphrase`)}
                  onChange={(event) => s.setPass(event.target.value)}
                />
                <Button
                  variant="ghost"
                  size="icon"
                  aria-label={s.showPass ? t(`${NS}.hidePassphrase`) : t(`${NS}.showPassphrase`)}
                  onClick={() => s.setShowPass(!s.showPass)}
                >
                  {s.showPass ? <EyeOff className="size-4" /> : <Eye className="size-4" />}
                </Button>
              </div>
            </div>
          ) : null}
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={() => onOpenChange(false)}>
              {t(`${NS}.actions.cancel`)}
            </Button>
            <Button type="submit" disabled={!s.canSubmit}>
              {t(`${NS}.actions.switch`)}
            </Button>
          </div>
        </form>
      );
    case 'migrating':
      return (
        <div className="flex flex-col items-center gap-3 text-center">
          <Loader2 className="size-6 animate-spin" aria-hidden />
          <p className="text-ui-body">{t(`${NS}.migrating.phase.preparing`)}</p>
          <Button disabled>
            <Loader2 className="size-4 animate-spin" aria-hidden />
            {t(`${NS}.actions.switching`)}
          </Button>
        </div>
      );
    case 'pending':
    case 'processing':
      return (
        <div className="flex flex-col items-center gap-3 text-center">
          <Loader2 className="size-6 animate-spin" aria-hidden />
          <p className="text-ui-body text-muted-foreground">{t(`${NS}.${s.step}.subtitle`)}</p>
          {s.step === 'pending' ? (
            <Button variant="outline" onClick={() => void s.cancelPending()}>
              {t(`${NS}.actions.cancel`)}
            </Button>
          ) : null}
        </div>
      );
    case 'success': {
      const migrated = s.result?.joinedSpace.migratedRecords ?? 0;
      const preserved = s.result?.joinedSpace.preservedUnreadableRecords ?? 0;
      return (
        <div className="flex flex-col items-center gap-2 text-center">
          <CheckCircle2 className="size-6 text-green-600" aria-hidden />
          <p className="text-ui-body">
            {migrated === 0
              ? t(`${NS}.success.subtitle_zero`)
              : t(`${NS}.success.subtitle`, { count: migrated })}
          </p>
          {preserved > 0 ? (
            <p className="text-ui-caption text-muted-foreground">
              {t(`${NS}.success.preservedUnreadable`, { count: preserved })}
            </p>
          ) : null}
        </div>
      );
    }
    case 'failed': {
      const retryKey = retryLabelKey(s.errorKind);
      return (
        <div className="flex flex-col gap-3">
          <div role="alert" className="text-destructive-text flex items-start gap-2">
            <AlertTriangle className="mt-0.5 size-4 shrink-0" aria-hidden />
            <p className="text-ui-body">{failureText()}</p>
          </div>
          <div className="flex justify-end gap-2">
            <Button variant="ghost" onClick={() => onOpenChange(false)}>
              {t(`${NS}.actions.close`)}
            </Button>
            <Button onClick={s.retry}>{t(`${NS}.actions.${retryKey}`)}</Button>
          </div>
        </div>
      );
    }
  }
}

const TITLES: Record<string, string> = {
  success: 'success.title',
  failed: 'failed.title',
  migrating: 'migrating.title',
  pending: 'pending.title',
  processing: 'processing.title',
};

/** Moves this device into another sponsor's space; every opening starts afresh. */
export function SwitchSpaceDialog({
  open,
  onOpenChange,
  onSwitched,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSwitched?: () => void;
}) {
  const { t } = useTranslation();
  const [session, setSession] = useState(0);
  const [step, setStep] = useState('input');
  const wasOpen = useRef(open);
  useEffect(() => {
    if (wasOpen.current && !open) setSession((value) => value + 1);
    wasOpen.current = open;
  }, [open]);
  const change = (next: boolean) => {
    // Nothing closes the dialog while the history is being migrated.
    if (!next && step === 'migrating') return;
    onOpenChange(next);
  };
  return (
    <Dialog
      open={open}
      onOpenChange={change}
      title={t(`${NS}.${TITLES[step] ?? 'title'}`)}
      description={step === 'input' ? t(`${NS}.subtitle`) : undefined}
      showCloseButton={step !== 'migrating'}
    >
      <SwitchSpaceBody key={session} onOpenChange={change} onSwitched={onSwitched} onStepChange={setStep} />
    </Dialog>
  );
}
