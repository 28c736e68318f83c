/**
 * "Connect phone": register a phone credential for LAN mobile sync (turning the service on when
 * needed), or pair the phone as a full device of the space with an invitation code.
 */
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertTriangle, Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import {
  DEFAULT_MOBILE_LAN_PORT,
  getMobileSyncSettings,
  registerMobileDevice,
  updateMobileSyncSettings,
  type MobileSyncSettingsView,
  type RegisterMobileDeviceResult,
} from '@/api/mobile-sync';
import { Dialog } from '@/components/ui/dialogs';
import { Badge, Button, Input, Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/primitives';
import { createLogger } from '@/lib/logger';
import { AddDeviceDialogBody, DeviceInvitationActions, useDialogSessionReset } from './AddDeviceDialog';
import { classifyMobileFormError, type MobileFormField } from './mobile-sync-errors';
import { Field } from './MobileDevicePanel';
import { useAddDeviceInvitation } from './useAddDeviceInvitation';

const C = 'devices.connectMobile';
/** A tab's panel: hidden while its tab is not chosen. Each holds controls of its own, so the panel is not a Tab stop. */
const PANEL = 'outline-none data-[state=inactive]:hidden';
const M = 'devices.mobileSync';
const log = createLogger('connect-mobile-dialog');

export interface ConnectMobileDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onMobileSuccess(result: RegisterMobileDeviceResult): void;
  onDirectSuccess(): void;
  onSettingsChange(settings: MobileSyncSettingsView): void;
  /** The flow saved service settings itself, so a settings view loaded earlier is stale. */
  onSettingsSaved?(): void;
  onConfigure(): void;
}

export function ConnectMobileDialog(props: ConnectMobileDialogProps) {
  const { key, onOpenChangeComplete } = useDialogSessionReset();
  return <ConnectMobileSession key={key} {...props} onCloseComplete={onOpenChangeComplete} />;
}

function ConnectMobileSession({
  open,
  onOpenChange,
  onMobileSuccess,
  onDirectSuccess,
  onSettingsChange,
  onSettingsSaved,
  onConfigure,
  onCloseComplete,
}: ConnectMobileDialogProps & { onCloseComplete(): void }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<'regular' | 'direct'>('regular');
  const [directStarted, setDirectStarted] = useState(false);
  const [regularBusy, setRegularBusy] = useState(false);
  const invitation = useAddDeviceInvitation({
    open: open && directStarted,
    onOpenChange,
    onSuccess: onDirectSuccess,
    active: tab === 'direct',
  });
  const directBusy = directStarted && (invitation.loading || invitation.passphraseChangeSubmitting);
  const busy = regularBusy || directBusy;

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!busy) onOpenChange(next);
      }}
      showCloseButton={!busy}
      closeOnOutsidePress={false}
      onCloseComplete={onCloseComplete}
      title={t(`${C}.title`)}
      className="sm:max-w-[30rem]"
    >
      <Tabs
        value={tab}
        onValueChange={(value) => {
          if (busy) return;
          const next = value === 'direct' ? 'direct' : 'regular';
          if (next === 'direct') setDirectStarted(true);
          setTab(next);
        }}
        className="mt-4"
      >
        <TabsList>
          <TabsTrigger value="regular">{t(`${C}.tabs.regular`)}</TabsTrigger>
          <TabsTrigger value="direct">
            {t(`${C}.tabs.direct`)}
            <Badge variant="secondary" className="ml-1.5">
              {t(`${C}.experimental`)}
            </Badge>
          </TabsTrigger>
        </TabsList>
        <p className="text-muted-foreground text-ui-caption mt-3" data-testid="connect-tab-description">
          {tab === 'regular' ? t(`${C}.descriptions.regular`) : t(`${C}.descriptions.direct`)}
        </p>
        {/* Both panels stay mounted, so a flow keeps its state when the other tab is shown. */}
        <TabsContent value="regular" forceMount tabIndex={-1} className={PANEL}>
          <MobileRegularSyncFlow
            onBusyChange={setRegularBusy}
            onCancel={() => onOpenChange(false)}
            onRegistered={(result) => {
              onMobileSuccess(result);
              onOpenChange(false);
            }}
            onSettingsChange={onSettingsChange}
            onSettingsSaved={onSettingsSaved}
            onConfigure={onConfigure}
          />
        </TabsContent>
        <TabsContent
          value="direct"
          forceMount
          tabIndex={-1}
          className={PANEL}
          data-invitation-step={directStarted ? invitation.step : undefined}
        >
          {directStarted ? (
            <>
              <AddDeviceDialogBody invitationState={invitation} />
              {invitation.step !== 'reset_passphrase' ? (
                <div className="mt-5 flex justify-end gap-2">
                  <DeviceInvitationActions invitationState={invitation} onClose={() => onOpenChange(false)} />
                </div>
              ) : null}
            </>
          ) : null}
        </TabsContent>
      </Tabs>
    </Dialog>
  );
}

type FlowState =
  | { kind: 'loading' }
  | { kind: 'ready'; settings: MobileSyncSettingsView }
  | { kind: 'failed'; message: string };

export function MobileRegularSyncFlow({
  onBusyChange,
  onCancel,
  onRegistered,
  onSettingsChange,
  onSettingsSaved,
  onConfigure,
}: {
  onBusyChange(busy: boolean): void;
  onCancel(): void;
  onRegistered(result: RegisterMobileDeviceResult): void;
  onSettingsChange(settings: MobileSyncSettingsView): void;
  onSettingsSaved?(): void;
  onConfigure(): void;
}) {
  const { t } = useTranslation();
  const [state, setState] = useState<FlowState>({ kind: 'loading' });
  const [enabling, setEnabling] = useState(false);
  const [registering, setRegistering] = useState(false);
  const report = useRef(onSettingsChange);
  report.current = onSettingsChange;
  useEffect(() => onBusyChange(enabling || registering), [enabling, registering, onBusyChange]);

  const load = useCallback(async () => {
    setState({ kind: 'loading' });
    try {
      const settings = await getMobileSyncSettings();
      setState({ kind: 'ready', settings });
      report.current(settings);
    } catch (error) {
      log.warn({ err: String(error) }, 'failed to load mobile sync settings');
      setState({ kind: 'failed', message: t(`${C}.regular.loadFailed`) });
    }
  }, [t]);

  useEffect(() => {
    void load();
  }, [load]);

  const enable = async () => {
    if (enabling) return;
    setEnabling(true);
    try {
      const result = await updateMobileSyncSettings({ enabled: true, lanListenEnabled: true });
      onSettingsSaved?.();
      if (result.lanListenerBindError) {
        setState({
          kind: 'failed',
          message: t(`${C}.regular.listenerFailed`, { reason: result.lanListenerBindError }),
        });
      } else {
        const settings = await getMobileSyncSettings();
        setState({ kind: 'ready', settings });
        report.current(settings);
      }
    } catch (error) {
      log.warn({ err: String(error) }, 'failed to enable mobile sync');
      setState({ kind: 'failed', message: t(`${C}.regular.enableFailed`) });
    } finally {
      setEnabling(false);
    }
  };

  const error =
    state.kind === 'failed'
      ? state.message
      : state.kind === 'ready' && state.settings.lanListenerError
        ? t(`${C}.regular.listenerFailed`, { reason: state.settings.lanListenerError })
        : null;

  if (state.kind === 'loading')
    return (
      <div className="text-muted-foreground flex items-center justify-center gap-2 py-10 text-sm">
        <Loader2 className="size-4 animate-spin" aria-hidden />
        {t('common.loading')}
      </div>
    );
  if (error)
    return (
      <div className="mt-4" data-testid="regular-error">
        <div
          role="alert"
          className="border-destructive/40 text-destructive-text flex gap-2 rounded-lg border p-3 text-sm"
        >
          <AlertTriangle className="size-4 shrink-0" aria-hidden />
          {error}
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="outline" onClick={onConfigure}>
            {t(`${M}.configure`)}
          </Button>
          <Button onClick={() => void load()}>{t('devices.list.actions.retry')}</Button>
        </div>
      </div>
    );
  const settings = state.kind === 'ready' ? state.settings : null;
  if (settings && (!settings.enabled || !settings.lanListenEnabled))
    return (
      <div className="mt-4" data-testid="regular-enable">
        <p className="text-ui-body">
          {t(`${C}.regular.enablePrompt`, { port: settings.lanPort || DEFAULT_MOBILE_LAN_PORT })}
        </p>
        <div className="mt-5 flex justify-end gap-2">
          <Button variant="ghost" disabled={enabling} onClick={onCancel}>
            {t(`${M}.revoke.cancel`)}
          </Button>
          <Button disabled={enabling} onClick={() => void enable()}>
            {enabling ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {enabling ? t(`${C}.regular.enabling`) : t(`${C}.regular.enable`)}
          </Button>
        </div>
      </div>
    );
  return <MobileSyncRegistrationForm onBusyChange={setRegistering} onRegistered={onRegistered} />;
}

export function MobileSyncRegistrationForm({
  onBusyChange,
  onRegistered,
}: {
  onBusyChange(busy: boolean): void;
  onRegistered(result: RegisterMobileDeviceResult): void;
}) {
  const { t } = useTranslation();
  const [label, setLabel] = useState('');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [fieldErrors, setFieldErrors] = useState<Partial<Record<MobileFormField, string>>>({});
  const [formError, setFormError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    const trimmed = label.trim();
    if (!trimmed) {
      setFieldErrors({ label: t(`${M}.form.errors.labelEmpty`) });
      return;
    }
    setSubmitting(true);
    onBusyChange(true);
    try {
      const result = await registerMobileDevice({
        label: trimmed,
        ...(username.trim() ? { username: username.trim() } : {}),
        ...(password ? { password } : {}),
      });
      onRegistered(result);
    } catch (error) {
      log.error({ code: (error as { code?: string })?.code }, 'failed to register mobile device');
      const classified = classifyMobileFormError(t, error, 'register');
      if (classified.kind === 'field') {
        setFieldErrors({ [classified.field]: classified.message });
        setFormError(null);
        if (classified.field !== 'label') setAdvancedOpen(true);
      } else setFormError(classified.message);
    } finally {
      setSubmitting(false);
      onBusyChange(false);
    }
  };
  const clear = (field: MobileFormField) => setFieldErrors((errors) => ({ ...errors, [field]: undefined }));

  return (
    <form onSubmit={(event) => void submit(event)} className="mt-4 space-y-4" data-testid="registration-form">
      <Field id="mobile-label" label={t(`${M}.form.label`)} error={fieldErrors.label}>
        <Input
          id="mobile-label"
          autoFocus
          value={label}
          maxLength={64}
          placeholder={t(`${M}.form.labelPlaceholder`)}
          onChange={(event) => {
            setLabel(event.target.value);
            clear('label');
          }}
        />
      </Field>
      <div className="rounded-xl border">
        <button
          type="button"
          aria-expanded={advancedOpen}
          className="text-ui-body flex w-full flex-col items-start px-3 py-2 text-left"
          onClick={() => setAdvancedOpen((value) => !value)}
        >
          <span className="font-medium">{t(`${M}.form.advanced`)}</span>
          <span className="text-muted-foreground text-ui-caption">{t(`${M}.form.advancedHint`)}</span>
        </button>
        {advancedOpen ? (
          <div className="space-y-3 px-3 pb-3" data-testid="advanced-options">
            <Field
              id="mobile-username"
              label={t(`${M}.form.username`)}
              error={fieldErrors.username}
              help={t(`${M}.form.usernameHelp`)}
            >
              <Input
                id="mobile-username"
                value={username}
                onChange={(event) => {
                  setUsername(event.target.value);
                  clear('username');
                }}
              />
            </Field>
            <Field
              id="mobile-password"
              label={t(`${M}.form.password`)}
              error={fieldErrors.password}
              help={t(`${M}.form.passwordHelp`)}
            >
              <Input
                id="mobile-password"
                type="password"
                autoComplete="new-password"
                value={password}
                onChange={(event) => {
                  setPassword(event.target.value);
                  clear('password');
                }}
              />
            </Field>
          </div>
        ) : null}
      </div>
      {formError ? (
        <p role="alert" className="text-destructive-text text-ui-caption" data-testid="form-error">
          {formError}
        </p>
      ) : null}
      <div className="flex justify-end">
        <Button type="submit" disabled={submitting || !label.trim()}>
          {submitting ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {submitting ? t(`${M}.form.adding`) : t(`${M}.form.add`)}
        </Button>
      </div>
    </form>
  );
}
