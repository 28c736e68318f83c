/**
 * The LAN mobile-sync service's switches and network parameters. It loads once, when created;
 * reopening keeps its view, unless the host says settings were saved elsewhere since (`epoch`).
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  DEFAULT_MOBILE_LAN_PORT,
  getMobileSyncSettings,
  listMobileLanInterfaces,
  updateMobileSyncSettings,
  type LanInterfaceView,
  type MobileSyncSettingsView,
  type UpdateMobileSyncSettingsArgs,
} from '@/api/mobile-sync';
import { AlertDialog, Dialog } from '@/components/ui/dialogs';
import { Button, Input } from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { createLogger } from '@/lib/logger';
import { cn } from '@/lib/cn';
import { translateMobileSyncError } from './mobile-sync-errors';
import { portPatch } from './mobile-sync-model';

const M = 'devices.mobileSync';
const S = 'devices.mobileSync.settings';
const AUTO = '__auto__';
const log = createLogger('mobile-sync-settings');

export function MobileSyncSettingsDialog({
  open,
  onOpenChange,
  onSettingsChange,
  epoch = 0,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSettingsChange?(settings: MobileSyncSettingsView | null): void;
  epoch?: number;
}) {
  const { t } = useTranslation();
  const [settings, setSettings] = useState<MobileSyncSettingsView | null>(null);
  const [interfaces, setInterfaces] = useState<LanInterfaceView[]>([]);
  const [banner, setBanner] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [portInput, setPortInput] = useState('');
  const [portError, setPortError] = useState<string | null>(null);
  const [applied, setApplied] = useState(false);
  const [warningOpen, setWarningOpen] = useState(false);
  const loadedEpoch = useRef<number | null>(null);
  const report = useRef(onSettingsChange);
  report.current = onSettingsChange;
  const appliedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (appliedTimer.current) clearTimeout(appliedTimer.current);
    },
    [],
  );

  const load = useCallback(async () => {
    setBanner(null);
    const [settingsResult, interfacesResult] = await Promise.allSettled([
      getMobileSyncSettings(),
      listMobileLanInterfaces(),
    ]);
    const messages: string[] = [];
    if (settingsResult.status === 'fulfilled') {
      setSettings(settingsResult.value);
      setPortInput(settingsResult.value.lanPort ? String(settingsResult.value.lanPort) : '');
      report.current?.(settingsResult.value);
    } else {
      log.warn({ err: String(settingsResult.reason) }, 'failed to load mobile sync settings');
      messages.push(translateMobileSyncError(t, settingsResult.reason));
      report.current?.(null);
    }
    if (interfacesResult.status === 'fulfilled')
      setInterfaces(Array.isArray(interfacesResult.value) ? interfacesResult.value : []);
    else messages.push(translateMobileSyncError(t, interfacesResult.reason));
    setBanner(messages.length ? messages.join('\n') : null);
  }, [t]);

  // Loaded when created; again on opening only after settings were saved elsewhere.
  useEffect(() => {
    if (loadedEpoch.current === null || (open && loadedEpoch.current !== epoch)) {
      loadedEpoch.current = epoch;
      void load();
    }
  }, [open, epoch, load]);

  const apply = async (patch: UpdateMobileSyncSettingsArgs) => {
    if (busy) return;
    setBusy(true);
    setBanner(null);
    try {
      const result = await updateMobileSyncSettings(patch);
      setSettings((current) => {
        const next: MobileSyncSettingsView = {
          ...(current ?? { lanListenerError: null, lanAdvertiseBaseUrl: null }),
          enabled: result.enabled,
          lanListenEnabled: result.lanListenEnabled,
          lanAdvertiseIp: result.lanAdvertiseIp,
          lanPort: result.lanPort,
        } as MobileSyncSettingsView;
        report.current?.(next);
        return next;
      });
      setPortInput(result.lanPort ? String(result.lanPort) : '');
      if (result.lanListenerBindError) {
        log.warn({ reason: result.lanListenerBindError }, 'settings saved but LAN listener bind failed');
      } else {
        setApplied(true);
        if (appliedTimer.current) clearTimeout(appliedTimer.current);
        appliedTimer.current = setTimeout(() => setApplied(false), 2000);
      }
      try {
        const fresh = await getMobileSyncSettings();
        setSettings(fresh);
        report.current?.(fresh);
      } catch (error) {
        log.warn({ err: String(error) }, 'failed to load mobile sync settings');
      }
    } catch (error) {
      log.error({ err: String(error) }, 'failed to update mobile sync settings');
      setBanner(translateMobileSyncError(t, error));
    } finally {
      setBusy(false);
    }
  };

  const enabled = settings?.enabled ?? false;
  const listening = settings?.lanListenEnabled ?? false;
  const networkDisabled = !enabled || !listening || busy;
  const port = settings?.lanPort || DEFAULT_MOBILE_LAN_PORT;
  const bannerText = [
    banner,
    settings?.lanListenerError ? t(`${S}.listenerFailed`, { reason: settings.lanListenerError }) : null,
  ]
    .filter(Boolean)
    .join('\n');

  const commitPort = () => {
    const patch = portPatch(portInput, settings?.lanPort ?? null);
    if (patch === 'invalid') {
      setPortError(t(`${M}.errors.invalidLanParameter`, { reason: t(`${S}.port`) }));
      return;
    }
    setPortError(null);
    if (patch) void apply(patch);
  };

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t(`${S}.title`)}
      description={t(`${S}.description`)}
      className="sm:max-w-[32rem]"
    >
      <div className="mt-4 space-y-4" data-testid="mobile-settings">
        {bannerText ? (
          <div
            role="alert"
            className="border-destructive/40 text-destructive-text rounded-lg border p-3 text-sm whitespace-pre-line"
            data-testid="settings-banner"
          >
            {bannerText}
          </div>
        ) : null}
        <section className="rounded-xl border">
          <h3 className="text-muted-foreground text-ui-caption px-4 pt-3 font-medium">
            {t(`${M}.sections.switches`)}
          </h3>
          <Row title={t(`${S}.enabled`)} description={t(`${S}.enabledDescription`)}>
            <Switch
              checked={enabled}
              disabled={busy || !settings}
              aria-label={t(`${S}.enabled`)}
              onCheckedChange={(next) => void apply({ enabled: next })}
            />
          </Row>
          <Row title={t(`${S}.listener`)} description={t(`${S}.listenerDescription`)}>
            <Switch
              checked={listening}
              disabled={!enabled || busy}
              aria-label={t(`${S}.listener`)}
              onCheckedChange={(next) => {
                if (next) setWarningOpen(true);
                else void apply({ lanListenEnabled: false });
              }}
            />
          </Row>
        </section>
        <section
          className={cn('rounded-xl border', networkDisabled && 'opacity-60')}
          aria-disabled={networkDisabled}
        >
          <h3 className="text-muted-foreground text-ui-caption px-4 pt-3 font-medium">
            {t(`${M}.sections.network`)}
          </h3>
          <Row title={t(`${S}.bindIp`)}>
            <Select
              value={settings?.lanAdvertiseIp ?? AUTO}
              disabled={networkDisabled}
              ariaLabel={t(`${S}.bindIp`)}
              className="w-60"
              onValueChange={(value) => void apply({ lanAdvertiseIp: value === AUTO ? null : value })}
              options={[
                { value: AUTO, label: t(`${S}.auto`) },
                ...interfaces.map((item) => ({ value: item.ipv4, label: `${item.name} - ${item.ipv4}` })),
              ]}
            />
          </Row>
          {interfaces.length === 0 ? (
            <p className="text-muted-foreground text-ui-caption px-4 pb-2">{t(`${S}.noInterfaces`)}</p>
          ) : null}
          <Row title={t(`${S}.port`)}>
            <div className="w-40">
              <Input
                aria-label={t(`${S}.port`)}
                value={portInput}
                inputMode="numeric"
                placeholder={String(DEFAULT_MOBILE_LAN_PORT)}
                disabled={networkDisabled}
                onChange={(event) => setPortInput(event.target.value)}
                onBlur={commitPort}
              />
              {portError ? (
                <p className="text-destructive-text text-ui-caption mt-1" data-testid="port-error">
                  {portError}
                </p>
              ) : null}
            </div>
          </Row>
          <div className="px-4 py-3">
            <div className="text-ui-body font-medium">{t(`${S}.currentAddress`)}</div>
            <ListeningAddresses settings={settings} interfaces={interfaces} port={port} />
          </div>
        </section>
        <div className="flex items-center justify-between">
          <span className="text-ui-caption text-emerald-600" role="status">
            {applied ? t(`${S}.applied`) : ''}
          </span>
          <Button onClick={() => onOpenChange(false)}>{t(`${S}.done`)}</Button>
        </div>
      </div>
      <AlertDialog
        open={warningOpen}
        onOpenChange={setWarningOpen}
        title={t(`${S}.exposureTitle`)}
        description={t(`${S}.exposureDescription`)}
        actions={
          <>
            <Button variant="ghost" data-dialog-cancel onClick={() => setWarningOpen(false)}>
              {t(`${M}.revoke.cancel`)}
            </Button>
            <Button
              onClick={() => {
                setWarningOpen(false);
                void apply({ lanListenEnabled: true });
              }}
            >
              {t(`${S}.understand`)}
            </Button>
          </>
        }
      />
    </Dialog>
  );
}

function Row({
  title,
  description,
  children,
}: {
  title: string;
  description?: string;
  children: React.ReactNode;
}) {
  return (
    <div className="flex items-center justify-between gap-4 px-4 py-3">
      <div>
        <div className="text-ui-body font-medium">{title}</div>
        {description ? <div className="text-muted-foreground text-ui-caption">{description}</div> : null}
      </div>
      {children}
    </div>
  );
}

function ListeningAddresses({
  settings,
  interfaces,
  port,
}: {
  settings: MobileSyncSettingsView | null;
  interfaces: LanInterfaceView[];
  port: number;
}) {
  const { t } = useTranslation();
  const [copiedRow, setCopiedRow] = useState<{ url: string; ok: boolean } | null>(null);
  const copy = async (url: string) => {
    let ok = true;
    try {
      await navigator.clipboard.writeText(url);
    } catch {
      ok = false;
    }
    setCopiedRow({ url, ok });
    setTimeout(() => setCopiedRow((row) => (row?.url === url ? null : row)), 1500);
  };
  const copyButton = (url: string) => (
    <Button size="xs" variant="ghost" onClick={() => void copy(url)}>
      {copiedRow?.url === url
        ? copiedRow.ok
          ? t(`${M}.credential.copied`)
          : t('devices.panel.profile.copyFailed')
        : t(`${M}.credential.copy`)}
    </Button>
  );
  if (!settings || !settings.lanListenEnabled)
    return (
      <div className="text-muted-foreground" data-testid="listen-address">
        —
      </div>
    );
  if (settings.lanAdvertiseIp) {
    const url = `http://${settings.lanAdvertiseIp}:${port}`;
    return (
      <div className="flex items-center gap-2" data-testid="listen-address">
        <span className="font-mono text-xs">{url}</span>
        {copyButton(url)}
      </div>
    );
  }
  if (interfaces.length === 0)
    return (
      <div className="text-muted-foreground" data-testid="listen-address">
        —
      </div>
    );
  return (
    <div data-testid="listen-address">
      <div className="text-ui-caption font-medium">{t(`${S}.autoLabel`)}</div>
      <p className="text-muted-foreground text-ui-caption">{t(`${S}.autoHint`)}</p>
      {interfaces.map((item) => {
        const url = `http://${item.ipv4}:${port}`;
        return (
          <div key={`${item.name}-${item.ipv4}`} className="flex items-center gap-2">
            <span className="font-mono text-xs">{url}</span>
            {copyButton(url)}
          </div>
        );
      })}
    </div>
  );
}
