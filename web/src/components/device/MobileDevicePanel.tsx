/**
 * One registered phone: its facts and server address; right after registration or a password
 * reset, the pairing QR code and the one-time credential. The credential lives only in this
 * panel's state: the host re-creates the panel for every device id, so leaving the phone drops it.
 */
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { AlertTriangle, Eye, EyeOff, Loader2, Wifi } from 'lucide-react';
import { QRCodeSVG } from 'qrcode.react';
import { useTranslation } from 'react-i18next';
import {
  listMobileLanInterfaces,
  updateMobileDevice,
  type LanInterfaceView,
  type MobileDeviceView,
  type MobileSyncSettingsView,
  type RegisterMobileDeviceResult,
  type UpdateMobileDeviceResult,
} from '@/api/mobile-sync';
import { Button, Input, Label } from '@/components/ui/primitives';
import { useNow } from '@/hooks/useNow';
import { formatRelativeTime } from '@/lib/format';
import { createLogger } from '@/lib/logger';
import { buildConnectUri } from '@/lib/mobileSyncConnectUri';
import { classifyMobileFormError, type MobileFormField } from './mobile-sync-errors';
import {
  baseUrlOf,
  candidateHosts,
  connectCandidates,
  credentialBackup,
  formatLocalDateTime,
  hostInUse,
  portText,
} from './mobile-sync-model';
import { BaseUrlChip, MobileSyncInstallHelper, useTimedCopy } from './MobileSyncPieces';
import { CopyIconButton, DeviceIcon, PanelFactRow, PanelSection, StatusDot } from './panel-pieces';

const M = 'devices.mobileSync';
const log = createLogger('mobile-device-panel');

type Credential = {
  deviceId: string;
  label: string;
  username: string;
  password: string | null;
  installQrCodePngBase64?: string | null;
};

export function MobileDevicePanel({
  device,
  settings,
  initialCredential,
  onRevoke,
  onRotated,
}: {
  device: MobileDeviceView;
  settings: MobileSyncSettingsView | null;
  initialCredential: RegisterMobileDeviceResult | null;
  onRevoke(device: MobileDeviceView): void;
  onRotated(): void;
}) {
  const { t } = useTranslation();
  const now = useNow();
  const [interfaces, setInterfaces] = useState<LanInterfaceView[]>([]);
  const [pickedHost, setPickedHost] = useState<string | null>(null);
  // Read once: a later registration result for another phone never reaches this panel.
  const [credential, setCredential] = useState<Credential | null>(() => initialCredential);
  const [renamed, setRenamed] = useState(false);
  const [fromRegistration, setFromRegistration] = useState(initialCredential !== null);
  const [view, setView] = useState<'info' | 'edit'>('info');
  const [resetRequested, setResetRequested] = useState(false);

  useEffect(() => {
    let live = true;
    listMobileLanInterfaces().then(
      (list) => {
        if (live && Array.isArray(list)) setInterfaces(list);
      },
      (error: unknown) => log.warn({ err: String(error) }, 'failed to list LAN interfaces'),
    );
    return () => {
      live = false;
    };
  }, []);

  const port = portText(settings);
  const hosts = useMemo(() => candidateHosts(interfaces, settings?.lanAdvertiseIp), [interfaces, settings]);
  const host = hostInUse(pickedHost, hosts, settings?.lanAdvertiseIp);
  const baseUrl = baseUrlOf(host, port);
  const password = credential?.password ?? null;

  const connectUri = useMemo(() => {
    if (!credential || !password) return null;
    try {
      return buildConnectUri(
        connectCandidates(baseUrl, settings?.lanAdvertiseBaseUrl, hosts, port),
        credential.username,
        password,
        { label: credential.label, did: credential.deviceId, proto: 'syncclipboard' },
      );
    } catch (error) {
      // The error's code and message name the field, never the credential's values.
      log.error({ code: (error as { code?: string }).code }, 'failed to build connect URI in device panel');
      return null;
    }
  }, [credential, password, baseUrl, settings, hosts, port]);

  const chip = <BaseUrlChip hosts={hosts} port={port} host={host} onHostChange={setPickedHost} />;

  if (view === 'edit')
    return (
      <div className="p-6" data-testid="mobile-panel" data-view="edit">
        <MobileDeviceEditForm
          device={device}
          generateFirst={resetRequested}
          onCancel={() => setView('info')}
          onSaved={(result, usernameChanged) => {
            setCredential({ ...result, installQrCodePngBase64: null });
            setFromRegistration(false);
            setRenamed(Boolean(result.password) && usernameChanged);
            setView('info');
            onRotated();
          }}
        />
      </div>
    );

  if (credential && password)
    return (
      <div className="space-y-4 p-6" data-testid="mobile-panel" data-view="pairing">
        <header>
          <h2 className="text-ui-title font-semibold" data-testid="panel-title">
            {t(`${M}.panel.connectTitle`, { label: credential.label })}
          </h2>
          <p className="text-muted-foreground text-ui-caption">{t(`${M}.panel.connectSubtitle`)}</p>
        </header>
        {connectUri ? (
          <div className="flex flex-col items-center gap-3 rounded-xl border p-4 text-center">
            <div
              className="rounded-lg bg-white p-2"
              data-testid="connect-qr"
              data-uri-length={connectUri.length}
            >
              <QRCodeSVG value={connectUri} size={184} level="M" marginSize={0} />
            </div>
            <p className="text-ui-caption">{t(`${M}.panel.scanHint`)}</p>
            <div className="w-full text-left">
              <div className="text-muted-foreground text-ui-caption mb-1">{t(`${M}.panel.connection`)}</div>
              {chip}
            </div>
            <p className="text-muted-foreground text-ui-caption flex items-center gap-1">
              <Wifi className="size-3.5" aria-hidden />
              {t(`${M}.panel.sameWifi`)}
            </p>
          </div>
        ) : null}
        {fromRegistration ? (
          <MobileSyncInstallHelper installQrCodePngBase64={credential.installQrCodePngBase64} />
        ) : null}
        <ManualCredentials
          baseUrl={baseUrl}
          username={credential.username}
          password={password}
          renamed={renamed}
          openAtStart={!connectUri}
        />
        <div className="flex justify-end">
          <Button variant="destructive" size="sm" onClick={() => onRevoke(device)}>
            {t(`${M}.revoke.confirm`)}
          </Button>
        </div>
      </div>
    );

  const seen = device.lastSeenAtMs ?? null;
  return (
    <div className="space-y-4 p-6" data-testid="mobile-panel" data-view="steady">
      <header className="flex items-start gap-3">
        <DeviceIcon name="phone" />
        <div className="min-w-0 flex-1">
          <h2 className="text-ui-title truncate font-semibold" data-testid="panel-title">
            {device.label}
          </h2>
          <p className="text-muted-foreground text-ui-caption font-mono">{device.username}</p>
          <span
            className="bg-foreground/6 text-ui-caption mt-1 inline-flex items-center gap-1.5 rounded-full px-2 py-0.5"
            data-testid="mobile-status"
          >
            <StatusDot tone={seen === null ? 'off' : 'info'} />
            {seen === null
              ? t(`${M}.panel.neverConnected`)
              : `${t(`${M}.panel.lastActive`)} · ${formatRelativeTime(seen, now, t)}`}
          </span>
        </div>
      </header>
      <section className="rounded-xl border p-4">
        <h3 className="text-ui-body mb-2 font-medium">{t(`${M}.panel.connection`)}</h3>
        {chip}
      </section>
      <section className="rounded-xl border p-4">
        <h3 className="text-ui-body font-medium">{t(`${M}.panel.scanToPair`)}</h3>
        <p className="text-ui-body mt-1">{t(`${M}.panel.rePairTitle`)}</p>
        <p className="text-muted-foreground text-ui-caption mt-1">{t(`${M}.panel.rePairDescription`)}</p>
        <Button
          size="sm"
          variant="outline"
          className="mt-3"
          onClick={() => {
            setResetRequested(true);
            setView('edit');
          }}
        >
          {t(`${M}.panel.resetPassword`)}
        </Button>
      </section>
      <DeviceInfo device={device} />
      <div className="flex justify-end gap-2">
        <Button
          size="sm"
          variant="outline"
          onClick={() => {
            setResetRequested(false);
            setView('edit');
          }}
        >
          {t(`${M}.edit.title`)}
        </Button>
        <Button variant="destructive" size="sm" onClick={() => onRevoke(device)}>
          {t(`${M}.revoke.confirm`)}
        </Button>
      </div>
    </div>
  );
}

function DeviceInfo({ device }: { device: MobileDeviceView }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <PanelSection title={t(`${M}.panel.deviceInfo`)} open={open} onOpenChange={setOpen}>
      <PanelFactRow label={t(`${M}.panel.addedAt`)}>{formatLocalDateTime(device.createdAtMs)}</PanelFactRow>
      <PanelFactRow label={t(`${M}.panel.lastActive`)}>
        {device.lastSeenAtMs === null || device.lastSeenAtMs === undefined
          ? t(`${M}.list.lastSeen.never`)
          : formatLocalDateTime(device.lastSeenAtMs)}
      </PanelFactRow>
      {device.lastSeenIp ? (
        <PanelFactRow label={t(`${M}.panel.lastSourceIp`)}>{device.lastSeenIp}</PanelFactRow>
      ) : null}
      {device.reportedName ? (
        <PanelFactRow label={t(`${M}.panel.clientName`)}>{device.reportedName}</PanelFactRow>
      ) : null}
      {device.reportedOs ? (
        <PanelFactRow label={t(`${M}.panel.clientOs`)}>{device.reportedOs}</PanelFactRow>
      ) : null}
    </PanelSection>
  );
}

function ManualCredentials({
  baseUrl,
  username,
  password,
  renamed,
  openAtStart,
}: {
  baseUrl: string;
  username: string;
  password: string;
  renamed: boolean;
  openAtStart: boolean;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(openAtStart);
  const [shown, setShown] = useState(false);
  const backup = useTimedCopy(() => t('devices.panel.profile.copyFailed'));
  return (
    <PanelSection
      title={
        <span className="flex flex-col text-left">
          <span>{t(`${M}.credential.manualTitle`)}</span>
          <span className="text-muted-foreground text-ui-caption font-normal">
            {t(`${M}.credential.shownOnce`)}
          </span>
        </span>
      }
      open={open}
      onOpenChange={setOpen}
    >
      <div
        role="alert"
        className="text-ui-caption mb-2 flex gap-2 rounded-lg bg-amber-500/10 p-2 text-amber-800 dark:text-amber-200"
        data-testid="credential-warning"
      >
        <AlertTriangle className="size-4 shrink-0" aria-hidden />
        {renamed ? t(`${M}.credential.reissuedWarning`) : t(`${M}.credential.onceWarning`)}
      </div>
      <PanelFactRow label={t(`${M}.credential.username`)}>
        <span className="font-mono text-xs" data-testid="credential-username">
          {username}
        </span>
        <CopyIconButton value={username} label={t(`${M}.credential.copy`)} />
      </PanelFactRow>
      <PanelFactRow label={t(`${M}.credential.password`)}>
        <span className="font-mono text-xs" data-testid="credential-password">
          {shown ? password : '•'.repeat([...password].length)}
        </span>
        <Button
          variant="ghost"
          size="icon-xs"
          aria-label={t(shown ? `${M}.credential.hidePassword` : `${M}.credential.showPassword`)}
          onClick={() => setShown((value) => !value)}
        >
          {shown ? <EyeOff className="size-3.5" aria-hidden /> : <Eye className="size-3.5" aria-hidden />}
        </Button>
        <CopyIconButton value={password} label={t(`${M}.credential.copy`)} />
      </PanelFactRow>
      <div className="flex justify-end py-2">
        <Button
          size="xs"
          variant="outline"
          onClick={() => void backup.copy(credentialBackup(baseUrl, username, password))}
        >
          {backup.copied ? t(`${M}.credential.backedUp`) : t(`${M}.credential.backup`)}
        </Button>
      </div>
    </PanelSection>
  );
}

function MobileDeviceEditForm({
  device,
  generateFirst,
  onCancel,
  onSaved,
}: {
  device: MobileDeviceView;
  generateFirst: boolean;
  onCancel(): void;
  onSaved(result: UpdateMobileDeviceResult, usernameChanged: boolean): void;
}) {
  const { t } = useTranslation();
  const [label, setLabel] = useState(device.label);
  const [username, setUsername] = useState(device.username);
  const [password, setPassword] = useState('');
  const [generate, setGenerate] = useState(generateFirst);
  const [submitting, setSubmitting] = useState(false);
  const [fieldErrors, setFieldErrors] = useState<Partial<Record<MobileFormField, string>>>({});
  const [formError, setFormError] = useState<string | null>(null);
  const usernameChanged = username.trim() !== device.username;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    const trimmedLabel = label.trim();
    if (!trimmedLabel) {
      setFieldErrors({ label: t(`${M}.form.errors.labelEmpty`) });
      return;
    }
    setSubmitting(true);
    try {
      const result = await updateMobileDevice({
        deviceId: device.deviceId,
        label: trimmedLabel,
        username: username.trim(),
        ...(password ? { password } : generate ? { password: null } : {}),
      });
      setPassword('');
      setGenerate(false);
      onSaved(result, usernameChanged);
    } catch (error) {
      log.error(
        { code: (error as { code?: string })?.code, deviceId: device.deviceId },
        'failed to update mobile device',
      );
      const classified = classifyMobileFormError(t, error, 'edit');
      if (classified.kind === 'field') {
        setFieldErrors({ [classified.field]: classified.message });
        setFormError(null);
      } else setFormError(classified.message);
    } finally {
      setSubmitting(false);
    }
  };

  const clear = (field: MobileFormField) => setFieldErrors((errors) => ({ ...errors, [field]: undefined }));

  return (
    <form onSubmit={(event) => void submit(event)} className="space-y-4" data-testid="mobile-edit-form">
      <header>
        <h2 className="text-ui-title font-semibold">{t(`${M}.edit.title`)}</h2>
        <p className="text-muted-foreground text-ui-caption">{t(`${M}.edit.description`)}</p>
      </header>
      <Field id="edit-label" label={t(`${M}.form.label`)} error={fieldErrors.label}>
        <Input
          id="edit-label"
          value={label}
          maxLength={64}
          onChange={(event) => {
            setLabel(event.target.value);
            clear('label');
          }}
        />
      </Field>
      <Field
        id="edit-username"
        label={t(`${M}.form.username`)}
        error={fieldErrors.username}
        help={t(`${M}.edit.usernameHelp`)}
      >
        <Input
          id="edit-username"
          value={username}
          onChange={(event) => {
            setUsername(event.target.value);
            clear('username');
          }}
        />
      </Field>
      {usernameChanged ? (
        <p
          role="status"
          className="text-ui-caption text-amber-700 dark:text-amber-300"
          data-testid="username-change-notice"
        >
          {t(`${M}.edit.usernameChangeNotice`)}
        </p>
      ) : null}
      <Field
        id="edit-password"
        label={t(`${M}.form.password`)}
        error={fieldErrors.password}
        help={generate ? t(`${M}.edit.generateHelp`) : undefined}
      >
        <div className="flex items-center gap-2">
          <Input
            id="edit-password"
            type="password"
            autoComplete="new-password"
            value={password}
            disabled={generate}
            placeholder={generate ? t(`${M}.edit.generatePlaceholder`) : t(`${M}.edit.keepPlaceholder`)}
            onChange={(event) => {
              setPassword(event.target.value);
              if (event.target.value) setGenerate(false);
              clear('password');
            }}
          />
          <Button
            variant={generate ? 'secondary' : 'outline'}
            size="sm"
            aria-pressed={generate}
            onClick={() => {
              setGenerate((value) => !value);
              setPassword('');
            }}
          >
            {t(`${M}.edit.regenerate`)}
          </Button>
        </div>
      </Field>
      {formError ? (
        <p role="alert" className="text-destructive-text text-ui-caption" data-testid="form-error">
          {formError}
        </p>
      ) : null}
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} disabled={submitting}>
          {t(`${M}.edit.cancel`)}
        </Button>
        <Button type="submit" disabled={submitting || !label.trim() || !username.trim()}>
          {submitting ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
          {submitting ? t(`${M}.edit.saving`) : t(`${M}.edit.save`)}
        </Button>
      </div>
    </form>
  );
}

export function Field({
  id,
  label,
  error,
  help,
  children,
}: {
  id: string;
  label: string;
  error?: string;
  help?: string;
  children: React.ReactNode;
}) {
  return (
    <div className="space-y-1">
      <Label htmlFor={id}>{label}</Label>
      {children}
      {error ? (
        <p className="text-destructive-text text-ui-caption" data-field-error={id}>
          {error}
        </p>
      ) : help ? (
        <p className="text-muted-foreground text-ui-caption">{help}</p>
      ) : null}
    </div>
  );
}
