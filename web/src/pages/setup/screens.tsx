import { useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { ArrowRight, Check, FileArchive, Laptop, Link2, Loader2, Smartphone } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { getSettings } from '@/api/daemon/settings';
import { AppStateShell } from '@/components/app/AppStateShell';
import { hyphenateCode, InvitationCodeInput, INVITATION_CODE_DIGITS } from '@/components/InvitationCodeInput';
import { Button, Input, Label, Progress } from '@/components/ui/primitives';
import { useConfigImport, type ConfigImportErrorKind } from '@/hooks/useConfigImport';
import type { ActionResult } from '@/hooks/useSetupFlow';
import { INVITATION_DEFAULT_TTL_MS } from '@/components/device/invitation-code';
import { ISSUE_ERROR_KEYS, ISSUE_NOT_RETRYABLE } from '@/components/device/invitation-issue-error';
import { cn } from '@/lib/cn';
import {
  fileNameOf,
  formatRemaining,
  INITIALIZE_ERROR_KEYS,
  REDEEM_CONSUMING_KINDS,
  REDEEM_ERROR_KEYS,
  remainingShare,
  shortDeviceId,
} from './format';

function ErrorLine({ children }: { children: ReactNode }) {
  return (
    <p role="alert" className="text-ui-caption text-destructive-text">
      {children}
    </p>
  );
}

function Actions({ back, primary }: { back?: ReactNode; primary?: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2">
      <div>{back}</div>
      <div className="flex gap-2">{primary}</div>
    </div>
  );
}

function Field({
  id,
  label,
  error,
  hint,
  children,
}: {
  id: string;
  label: string;
  error?: string | null;
  hint?: string;
  children: ReactNode;
}) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
      {hint ? <p className="text-ui-caption text-muted-foreground">{hint}</p> : null}
      {error ? <ErrorLine>{error}</ErrorLine> : null}
    </div>
  );
}

export function EntryScreen({
  onCreate,
  onJoin,
  onImport,
  busy,
}: {
  onCreate: () => void;
  onJoin: () => void;
  onImport: () => void;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const choice = (
    icon: ReactNode,
    title: string,
    description: string,
    onClick: () => void,
    testId: string,
  ) => (
    <button
      type="button"
      data-testid={testId}
      disabled={busy}
      onClick={onClick}
      className="hover:bg-foreground/5 flex w-full items-center gap-3 rounded-xl border p-4 text-left disabled:opacity-50"
    >
      <span className="bg-primary/10 text-primary flex size-9 shrink-0 items-center justify-center rounded-lg">
        {icon}
      </span>
      <span className="flex flex-1 flex-col">
        <span className="text-ui-body font-medium">{title}</span>
        <span className="text-ui-caption text-muted-foreground">{description}</span>
      </span>
      <ArrowRight className="text-muted-foreground size-4" aria-hidden />
    </button>
  );
  return (
    <AppStateShell
      title={t('setup.welcome.title')}
      description={t('setup.welcome.subtitle')}
      testId="setup-entry"
    >
      <div className="flex flex-col gap-2">
        {choice(
          <Laptop className="size-4" />,
          t('setup.welcome.create.title'),
          t('setup.welcome.create.description'),
          onCreate,
          'setup-create',
        )}
        {choice(
          <Link2 className="size-4" />,
          t('setup.welcome.join.title'),
          t('setup.welcome.join.description'),
          onJoin,
          'setup-join',
        )}
      </div>
      <section className="flex flex-col gap-2">
        <h2 className="text-ui-caption text-muted-foreground font-medium">
          {t('setup.welcome.import.divider')}
        </h2>
        {choice(
          <FileArchive className="size-4" />,
          t('setup.welcome.import.title'),
          t('setup.welcome.import.description'),
          onImport,
          'setup-import',
        )}
      </section>
      <p className="text-ui-caption text-muted-foreground">{t('setup.welcome.footer')}</p>
    </AppStateShell>
  );
}

export function InitializeSpaceScreen({
  onSubmit,
  onBack,
  busy,
}: {
  onSubmit: (input: {
    passphrase: string;
    passphraseConfirm: string;
    deviceName: string;
  }) => Promise<ActionResult>;
  onBack: () => void;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const [deviceName, setDeviceName] = useState('');
  const [passphrase, setPassphrase] = useState('');
  const [confirm, setConfirm] = useState('');
  const [kind, setKind] = useState<string | null>(null);
  const typed = useRef(false);

  useEffect(() => {
    let active = true;
    getSettings()
      .then((settings) => {
        const name = (settings as { general?: { deviceName?: string | null } }).general?.deviceName?.trim();
        if (active && name && !typed.current) setDeviceName(name);
      })
      .catch(() => undefined);
    return () => {
      active = false;
    };
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const name = deviceName.trim();
    if (!name) return setKind('device_name_required');
    if (!passphrase || passphrase !== confirm) return setKind('passphrase_mismatch');
    setKind(null);
    const result = await onSubmit({ passphrase, passphraseConfirm: confirm, deviceName: name });
    if (!result.ok) setKind(result.kind);
  };
  const text = (k: string) => t(`setup.initializeSpace.errors.${INITIALIZE_ERROR_KEYS[k] ?? 'generic'}`);

  return (
    <AppStateShell
      category={t('setup.welcome.create.cta')}
      title={t('setup.initializeSpace.title')}
      description={t('setup.initializeSpace.subtitle')}
      testId="setup-initialize"
    >
      <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
        <Field
          id="setup-device-name"
          label={t('setup.initializeSpace.labels.deviceName')}
          error={kind === 'device_name_required' ? text(kind) : null}
        >
          <Input
            id="setup-device-name"
            value={deviceName}
            placeholder={t('setup.initializeSpace.placeholders.deviceName')}
            onChange={(event) => {
              typed.current = true;
              setDeviceName(event.target.value);
            }}
          />
        </Field>
        <Field
          id="setup-passphrase"
          label={t('setup.initializeSpace.labels.passphrase')}
          hint={t('setup.initializeSpace.hint')}
        >
          <Input
            id="setup-passphrase"
            type="password"
            value={passphrase}
            placeholder={t('setup.initializeSpace.placeholders.passphrase')}
            onChange={(event) => setPassphrase(event.target.value)}
          />
        </Field>
        <Field
          id="setup-passphrase-confirm"
          label={t('setup.initializeSpace.labels.passphraseConfirm')}
          error={kind === 'passphrase_mismatch' ? text(kind) : null}
        >
          <Input
            id="setup-passphrase-confirm"
            type="password"
            value={confirm}
            placeholder={t('setup.initializeSpace.placeholders.passphraseConfirm')}
            onChange={(event) => setConfirm(event.target.value)}
          />
        </Field>
        {kind && kind !== 'device_name_required' && kind !== 'passphrase_mismatch' ? (
          <ErrorLine>{text(kind)}</ErrorLine>
        ) : null}
        <Actions
          back={
            <Button variant="ghost" onClick={onBack} disabled={busy}>
              {t('setup.initializeSpace.actions.back')}
            </Button>
          }
          primary={
            <Button type="submit" disabled={busy}>
              {busy ? t('setup.initializeSpace.actions.creating') : t('setup.initializeSpace.actions.submit')}
            </Button>
          }
        />
      </form>
    </AppStateShell>
  );
}

export function SpaceReadyScreen({
  onInvite,
  onDone,
  busy,
}: {
  onInvite: () => Promise<ActionResult>;
  onDone: () => void;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const [failure, setFailure] = useState<{ kind: string } | null>(null);
  // Only an invitation asked for here shows as being created: the page's own busy flag may still
  // be the "Create space" request finishing after this screen came up, which left a disabled
  // "Creating invitation..." button on screen for seconds.
  const [inviting, setInviting] = useState(false);
  const blocked = failure !== null && ISSUE_NOT_RETRYABLE.has(failure.kind);
  const invite = async () => {
    if (inviting) return;
    setFailure(null);
    setInviting(true);
    try {
      const result = await onInvite();
      if (!result.ok) setFailure({ kind: result.kind });
    } finally {
      setInviting(false);
    }
  };
  return (
    <AppStateShell
      category={t('setup.showInvitation.status')}
      categoryIcon="check"
      categoryTone="success"
      title={t('setup.spaceReady.title')}
      description={t('setup.spaceReady.subtitle')}
      testId="setup-space-ready"
    >
      {failure ? (
        <ErrorLine>
          {t(`setup.invitationIssue.errors.${ISSUE_ERROR_KEYS[failure.kind] ?? 'internal'}`)}
        </ErrorLine>
      ) : null}
      <Actions
        back={
          <Button variant="ghost" onClick={onDone} disabled={busy || inviting}>
            {t('setup.spaceReady.actions.later')}
          </Button>
        }
        primary={
          <Button onClick={() => void invite()} disabled={inviting || blocked}>
            {inviting ? t('setup.spaceReady.actions.inviting') : t('setup.spaceReady.actions.invite')}
          </Button>
        }
      />
    </AppStateShell>
  );
}

export function ShowInvitationScreen({
  code,
  expiresAtMs,
  onCancel,
  busy,
}: {
  code: string;
  expiresAtMs: number;
  onCancel: () => Promise<void>;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const [now, setNow] = useState(() => Date.now());
  const handledCode = useRef<string | null>(null);
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const expiryId = useId();
  const remaining = expiresAtMs - now;
  const expired = remaining <= 0;
  useEffect(() => {
    if (!expired || handledCode.current === code) return;
    handledCode.current = code;
    void onCancel();
  }, [expired, code, onCancel]);
  return (
    <AppStateShell
      category={t('setup.showInvitation.status')}
      categoryIcon="check"
      categoryTone="success"
      title={t('setup.showInvitation.title')}
      description={t('setup.showInvitation.subtitle')}
      testId="setup-show-invitation"
    >
      <div className="flex flex-col items-center gap-3 rounded-xl border p-6">
        <span
          data-testid="invitation-code"
          className={cn(
            'font-mono text-4xl font-semibold tracking-widest select-text',
            expired && 'line-through opacity-60',
          )}
        >
          {hyphenateCode(code)}
        </span>
        <Progress
          value={Math.round(remainingShare(remaining, INVITATION_DEFAULT_TTL_MS) * 100)}
          aria-labelledby={expiryId}
        />
        <span id={expiryId} className="text-ui-caption text-muted-foreground tabular-nums">
          {expired
            ? t('setup.showInvitation.expired')
            : t('setup.showInvitation.expiresIn', { remaining: formatRemaining(remaining) })}
        </span>
      </div>
      <p className="text-ui-caption text-muted-foreground">
        {expired ? t('setup.showInvitation.hintExpired') : t('setup.showInvitation.hint')}
      </p>
      <Actions
        primary={
          <Button variant="outline" onClick={() => void onCancel()} disabled={busy}>
            {t('setup.showInvitation.actions.cancel')}
          </Button>
        }
      />
    </AppStateShell>
  );
}

export function RedeemInvitationScreen({
  onSubmit,
  onBack,
  busy,
}: {
  onSubmit: (input: { code: string; passphrase: string }) => Promise<ActionResult<unknown>>;
  onBack: () => void;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const [code, setCode] = useState('');
  const [passphrase, setPassphrase] = useState('');
  const [kind, setKind] = useState<string | null>(null);
  const passRef = useRef<HTMLInputElement>(null);
  const complete = code.length === INVITATION_CODE_DIGITS;
  useEffect(() => {
    if (complete) passRef.current?.focus();
  }, [complete]);
  const canSubmit = complete && passphrase.length > 0 && !busy;
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    setKind(null);
    const result = await onSubmit({ code: hyphenateCode(code), passphrase });
    if (result.ok) return;
    setKind(result.kind);
    if (REDEEM_CONSUMING_KINDS.has(result.kind)) {
      setCode('');
      setPassphrase('');
    }
  };
  const invalid = kind === 'invitation_not_found' || kind === 'invitation_expired';
  return (
    <AppStateShell
      category={t('setup.welcome.join.cta')}
      title={t('setup.redeemInvitation.title')}
      description={t('setup.redeemInvitation.subtitle')}
      testId="setup-redeem"
    >
      <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="setup-code">{t('setup.redeemInvitation.labels.code')}</Label>
          <InvitationCodeInput
            id="setup-code"
            aria-label={t('setup.redeemInvitation.labels.code')}
            autoFocus
            value={code}
            onChange={setCode}
            invalid={invalid}
            disabled={busy}
          />
        </div>
        {complete ? (
          <Field id="setup-join-passphrase" label={t('setup.redeemInvitation.labels.passphrase')}>
            <Input
              ref={passRef}
              id="setup-join-passphrase"
              type="password"
              value={passphrase}
              placeholder={t('setup.redeemInvitation.placeholders.passphrase')}
              onChange={(event) => setPassphrase(event.target.value)}
            />
          </Field>
        ) : null}
        {kind ? (
          <ErrorLine>{t(`setup.redeemInvitation.errors.${REDEEM_ERROR_KEYS[kind] ?? 'generic'}`)}</ErrorLine>
        ) : null}
        <Actions
          back={
            <Button variant="ghost" onClick={onBack} disabled={busy}>
              {t('setup.redeemInvitation.actions.back')}
            </Button>
          }
          primary={
            <Button type="submit" disabled={!canSubmit}>
              {busy
                ? t('setup.redeemInvitation.actions.joining')
                : t('setup.redeemInvitation.actions.submit')}
            </Button>
          }
        />
        <p className="text-ui-caption text-muted-foreground">{t('setup.redeemInvitation.hint')}</p>
      </form>
    </AppStateShell>
  );
}

export function JoinPendingScreen({
  status,
  onCancel,
  busy,
}: {
  status: 'pending' | 'processing';
  onCancel: () => void;
  busy: boolean;
}) {
  const { t } = useTranslation();
  const processing = status === 'processing';
  return (
    <AppStateShell
      category={t('setup.welcome.join.cta')}
      categoryIcon="spinner"
      title={processing ? t('setup.joinPending.processing.title') : t('setup.joinPending.title')}
      description={processing ? t('setup.joinPending.processing.subtitle') : t('setup.joinPending.subtitle')}
      testId="setup-join-pending"
    >
      <Progress value={null} />
      {processing ? null : (
        <Actions
          primary={
            <Button variant="outline" onClick={onCancel} disabled={busy}>
              {t('setup.joinPending.actions.cancel')}
            </Button>
          }
        />
      )}
    </AppStateShell>
  );
}

export function JoinEndedScreen({ reason, onBack }: { reason: string; onBack: () => void }) {
  const { t } = useTranslation();
  return (
    <AppStateShell
      category={t('setup.welcome.join.cta')}
      categoryIcon="alert"
      categoryTone="destructive"
      title={t('setup.joinPending.ended.title')}
      testId="setup-join-ended"
    >
      <p role="alert" className="text-ui-body">
        {t(`setup.joinPending.ended.reasons.${reason}`)}
      </p>
      <Actions
        back={
          <Button variant="ghost" onClick={onBack}>
            {t('setup.joinPending.actions.back')}
          </Button>
        }
      />
    </AppStateShell>
  );
}

export function PairingCompleteScreen({
  localDeviceName,
  peerDeviceId,
  onDone,
}: {
  localDeviceName: string | null;
  peerDeviceId: string | null;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const device = (icon: ReactNode, name: string, label: string, badge?: string) => (
    <div className="flex items-center gap-3 rounded-xl border p-3">
      <span className="bg-primary/10 text-primary flex size-9 items-center justify-center rounded-lg">
        {icon}
      </span>
      <span className="flex flex-1 flex-col">
        <span className="text-ui-body font-medium">{name}</span>
        <span className="text-ui-caption text-muted-foreground">{label}</span>
      </span>
      {badge ? (
        <span className="text-ui-caption rounded-full bg-green-600/10 px-2 py-0.5 text-green-700">
          {badge}
        </span>
      ) : null}
    </div>
  );
  return (
    <AppStateShell
      category={t('setup.pairingComplete.connected')}
      categoryIcon="check"
      categoryTone="success"
      title={t('setup.pairingComplete.title')}
      testId="setup-pairing-complete"
    >
      <div className="flex flex-col gap-2">
        {device(
          <Laptop className="size-4" />,
          localDeviceName || t('setup.pairingComplete.devices.thisDevice'),
          t('setup.pairingComplete.devices.local'),
        )}
        {device(
          <Smartphone className="size-4" />,
          shortDeviceId(peerDeviceId),
          t('setup.pairingComplete.devices.peer'),
          t('setup.pairingComplete.devices.joined'),
        )}
      </div>
      <ul className="text-ui-caption text-muted-foreground flex flex-col gap-1.5">
        {(['encrypted', 'sync'] as const).map((point) => (
          <li key={point} className="flex items-center gap-2">
            <Check className="size-3.5 text-green-600" aria-hidden />
            {t(`setup.pairingComplete.points.${point}`)}
          </li>
        ))}
      </ul>
      <Actions primary={<Button onClick={onDone}>{t('setup.pairingComplete.actions.done')}</Button>} />
    </AppStateShell>
  );
}

export function ImportConfigScreen({ onBack }: { onBack: () => void }) {
  const { t } = useTranslation();
  const [errorKind, setErrorKind] = useState<ConfigImportErrorKind | null>(null);
  const flow = useConfigImport({ onError: (kind) => setErrorKind(kind) });
  const clearing =
    <T extends unknown[]>(run: (...args: T) => unknown) =>
    (...args: T) => {
      setErrorKind(null);
      run(...args);
    };
  if (flow.isRestarting) {
    return (
      <AppStateShell
        category={t('setup.welcome.import.title')}
        categoryIcon="spinner"
        title={t('setup.importConfig.restartingTitle')}
        description={t('setup.importConfig.restartingDescription')}
      >
        <Loader2 className="size-5 animate-spin" aria-hidden />
        {flow.stagedResult?.unlockRequiredAfterApply ? (
          <p className="text-ui-caption text-muted-foreground">
            {t('setup.importConfig.restartingUnlockHint')}
          </p>
        ) : null}
      </AppStateShell>
    );
  }
  const confirming = flow.phase === 'confirm' && flow.preview;
  const sourceMode = flow.preview?.sourceMode;
  return (
    <AppStateShell
      category={t('setup.welcome.import.title')}
      title={t('setup.importConfig.title')}
      description={confirming ? t('setup.importConfig.confirmSubtitle') : t('setup.importConfig.subtitle')}
      testId="setup-import-config"
    >
      {confirming ? (
        <>
          <p className="text-ui-caption rounded-lg border border-amber-500/40 p-3">
            {t('setup.importConfig.note')}
          </p>
          <dl className="text-ui-caption grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
            <dt className="col-span-2 font-medium">{t('setup.importConfig.metaTitle')}</dt>
            <dt className="text-muted-foreground">{t('setup.importConfig.metaAppVersion')}</dt>
            <dd>{flow.preview!.appVersion}</dd>
            <dt className="text-muted-foreground">{t('setup.importConfig.metaSourceMode')}</dt>
            <dd>
              {sourceMode === 'portable'
                ? t('setup.importConfig.metaSourcePortable')
                : sourceMode === 'installed'
                  ? t('setup.importConfig.metaSourceInstalled')
                  : sourceMode}
            </dd>
            <dt className="text-muted-foreground">{t('setup.importConfig.metaFingerprint')}</dt>
            <dd className="truncate" title={flow.preview!.deviceFingerprint}>
              {flow.preview!.deviceFingerprint}
            </dd>
          </dl>
        </>
      ) : (
        <div className="flex flex-col gap-3">
          <div className="flex flex-col gap-1.5">
            <Label>{t('setup.importConfig.fileLabel')}</Label>
            <Button variant="outline" disabled={flow.busy} onClick={clearing(() => void flow.pickFile())}>
              {flow.sourcePath ? fileNameOf(flow.sourcePath) : t('setup.importConfig.chooseFile')}
              {flow.sourcePath ? (
                <span className="text-muted-foreground">{t('setup.importConfig.changeFile')}</span>
              ) : null}
            </Button>
          </div>
          {flow.sourcePath ? (
            <Field
              id="import-password"
              label={t('setup.importConfig.passwordLabel')}
              hint={t('setup.importConfig.passwordHint')}
            >
              <Input
                id="import-password"
                type="password"
                value={flow.password}
                placeholder={t('setup.importConfig.passwordPlaceholder')}
                onChange={(event) => {
                  setErrorKind(null);
                  flow.setPassword(event.target.value);
                }}
              />
            </Field>
          ) : null}
        </div>
      )}
      {errorKind ? <ErrorLine>{t(`setup.importConfig.errors.${errorKind}`)}</ErrorLine> : null}
      <Actions
        back={
          <Button variant="ghost" disabled={flow.busy} onClick={clearing(confirming ? flow.back : onBack)}>
            {t('setup.importConfig.actions.back')}
          </Button>
        }
        primary={
          confirming ? (
            <Button disabled={flow.busy} onClick={clearing(() => void flow.confirmImport())}>
              {flow.busy ? t('setup.importConfig.actions.staging') : t('setup.importConfig.actions.import')}
            </Button>
          ) : (
            <Button
              disabled={!flow.sourcePath || !flow.password || flow.busy}
              onClick={clearing(() => void flow.submitPassword())}
            >
              {flow.busy ? t('setup.importConfig.actions.staging') : t('setup.importConfig.actions.continue')}
            </Button>
          )
        }
      />
    </AppStateShell>
  );
}
