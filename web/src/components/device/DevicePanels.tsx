/** The detail pane's panels: this device, a paired device and a device being removed. */
import { useEffect, useState } from 'react';
import { CircleHelp, Send } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ContentTypes } from '@/api/daemon/members';
import { Badge, Button, Skeleton, Tooltip } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { toast } from '@/components/ui/toast-store';
import { useSetting, useSettingSelector } from '@/contexts/SettingContext';
import { invokeFacility } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { cn } from '@/lib/cn';
import { subscribeDeviceSyncChanged } from '@/lib/device-sync-events';
import { usePlatform } from '@/lib/platform';
import { useAppDispatch, useAppSelector } from '@/store';
import {
  fetchMemberSyncPreferences,
  updateMemberSyncPreferences,
  type LocalDeviceInfo,
  type SpaceMember,
} from '@/store/slices/devicesSlice';
import type { MemberSyncPreferencesPatch } from '@/api/daemon/members';
import { RebuildSpaceDialog } from './RebuildSpaceDialog';
import {
  contentDirectionPatch,
  deriveBadgeKind,
  derivePeerStatusTone,
  restoreDefaultsPatch,
  shownPreferences,
  switchOff,
  syncEnabledPatch,
} from './device-panel-model';
import type { DeviceTrustRelationship } from './device-trust-types';
import type { DeviceRowStatus } from './device-trust-view';
import { CopyIconButton, DeviceIcon, PanelFactRow, PanelSection, StatusDot, TONE_TEXT } from './panel-pieces';
import { SyncPreferencesControl } from './SyncPreferencesControl';

const P = 'devices.panel';
const localLog = createLogger('local-device-sync');
const peerLog = createLogger('peer-detail-panel');

function PanelHeader({
  icon,
  title,
  badge,
  line,
  action,
}: {
  icon: React.ReactNode;
  title: React.ReactNode;
  badge?: React.ReactNode;
  line: React.ReactNode;
  action?: React.ReactNode;
}) {
  return (
    <header className="flex items-start gap-3">
      {icon}
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <h2 className="text-ui-title truncate font-semibold" data-testid="panel-title">
            {title}
          </h2>
          {badge}
        </div>
        <div className="text-ui-caption mt-1 flex items-center gap-1.5">{line}</div>
      </div>
      {action}
    </header>
  );
}

export function LocalPanelSkeleton() {
  return (
    <div className="space-y-4 p-6" aria-busy>
      <div className="flex items-center gap-3">
        <Skeleton className="size-11 rounded-xl" />
        <div className="flex-1 space-y-2">
          <Skeleton className="h-4 w-40" />
          <Skeleton className="h-3 w-24" />
        </div>
      </div>
      <Skeleton className="h-28 w-full" />
    </div>
  );
}

export function LocalSyncToggle({ kind }: { kind: 'sync' | 'file' }) {
  const { t } = useTranslation();
  const { setting, updateSyncSetting, updateFileSyncSetting } = useSetting();
  const [saving, setSaving] = useState(false);
  const loaded = setting !== null;
  const syncOff = switchOff(setting?.sync?.syncEnabled);
  const fileOff = switchOff(setting?.fileSync?.fileSyncEnabled);
  const available = loaded && (kind === 'sync' || !syncOff);
  const checked = loaded && !syncOff && (kind === 'sync' || !fileOff);
  const key = kind === 'sync' ? 'syncEnabled' : 'fileSync';

  const change = async (next: boolean) => {
    if (!available || saving) return;
    setSaving(true);
    try {
      if (kind === 'sync') await updateSyncSetting({ syncEnabled: next });
      else await updateFileSyncSetting({ fileSyncEnabled: next });
    } catch (error) {
      localLog.error({ err: String(error), kind }, 'failed to update device sync setting');
      toast.error(t('devices.settings.sync.updateFailed'));
    } finally {
      setSaving(false);
    }
  };
  return (
    <div
      className={cn('flex items-center justify-between gap-4 px-4 py-3', !available && 'opacity-50')}
      data-testid={`local-toggle-${kind}`}
    >
      <div>
        <div className="text-ui-body font-medium">{t(`${P}.policies.${key}.title`)}</div>
        <div className="text-muted-foreground text-ui-caption">{t(`${P}.policies.${key}.description`)}</div>
      </div>
      <span aria-busy={saving || undefined}>
        <Switch
          checked={checked}
          disabled={!available || saving}
          aria-label={t(`${P}.policies.${key}.title`)}
          onCheckedChange={(next) => void change(next)}
        />
      </span>
    </div>
  );
}

/** The version the shell reports for the application, read once; none while unknown or on failure. */
function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invokeFacility<string>('plugin:app|version').then(
      (value) => {
        if (live && typeof value === 'string' && value) setVersion(value);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function LocalDevicePanel({
  localDevice,
  memberCount,
  status,
  onRebuildSucceeded,
}: {
  localDevice: LocalDeviceInfo;
  memberCount: number;
  status?: DeviceRowStatus;
  onRebuildSucceeded?: () => void;
}) {
  const { t } = useTranslation();
  const loaded = useSettingSelector((s) => s.setting !== null);
  const syncOff = useSettingSelector((s) => switchOff(s.setting?.sync?.syncEnabled));
  const platform = usePlatform();
  const [profileOpen, setProfileOpen] = useState(false);
  const [rebuildOpen, setRebuildOpen] = useState(false);
  const version = useAppVersion();

  const attention = status !== undefined && !['online', 'paused', 'unknown'].includes(status.kind);
  const active = loaded && !syncOff;
  const tone = attention ? 'warning' : active ? 'success' : 'off';
  const text =
    status?.label ??
    (!loaded
      ? t('common.loading')
      : active
        ? t('devices.thisDevice.syncActive')
        : t('devices.thisDevice.syncPaused'));
  const platformText = platform.isMac
    ? 'macOS'
    : platform.isWindows
      ? 'Windows'
      : platform.isLinux
        ? 'Linux'
        : null;

  return (
    <div className="space-y-5 p-6" data-testid="local-panel">
      <PanelHeader
        icon={<DeviceIcon name={localDevice.deviceName} />}
        title={localDevice.deviceName}
        badge={<Badge variant="secondary">{t(`${P}.localBadge`)}</Badge>}
        line={
          <>
            <StatusDot tone={tone} />
            <span className={TONE_TEXT[tone]} data-testid="local-status">
              {text}
            </span>
          </>
        }
      />
      {status?.description ? (
        <p className="text-muted-foreground text-ui-caption">{status.description}</p>
      ) : null}
      <div className="divide-border/60 divide-y rounded-xl border">
        <LocalSyncToggle kind="sync" />
        <LocalSyncToggle kind="file" />
      </div>
      <PanelSection title={t(`${P}.profile.title`)} open={profileOpen} onOpenChange={setProfileOpen}>
        <PanelFactRow label={t(`${P}.fields.peerId`)}>
          <span className="font-mono text-xs">{localDevice.peerId}</span>
          <CopyIconButton value={localDevice.peerId} />
        </PanelFactRow>
        {platformText ? (
          <PanelFactRow label={t(`${P}.profile.platform`)}>
            <span data-testid="profile-platform">{platformText}</span>
          </PanelFactRow>
        ) : null}
        {version ? (
          <PanelFactRow label={t(`${P}.profile.version`)}>
            <span data-testid="profile-version">v{version}</span>
          </PanelFactRow>
        ) : null}
        <PanelFactRow label={t(`${P}.profile.space`)}>
          {t(`${P}.profile.memberCount`, { count: memberCount })}
        </PanelFactRow>
      </PanelSection>
      {/* The dark palettes' destructive red is a fill colour: as text on a dark card it is too faint. */}
      <section
        className="border-destructive/30 dark:border-red-400/40 rounded-xl border p-4"
        data-testid="danger-zone"
      >
        <h3 className="text-destructive-text text-ui-body font-medium">{t(`${P}.danger.title`)}</h3>
        <div className="mt-1 flex items-center justify-between gap-4">
          <p className="text-muted-foreground text-ui-caption">{t(`${P}.danger.description`)}</p>
          <Button
            variant="destructive"
            size="sm"
            className="shrink-0 whitespace-nowrap"
            onClick={() => setRebuildOpen(true)}
          >
            {t(`${P}.danger.reset`)}
          </Button>
        </div>
      </section>
      {rebuildOpen ? (
        <RebuildSpaceDialog onClose={() => setRebuildOpen(false)} onRebuildSucceeded={onRebuildSucceeded} />
      ) : null}
    </div>
  );
}

export function PeerDetailPanelContainer(props: {
  deviceId: string;
  device: SpaceMember;
  status?: DeviceRowStatus;
  onUnpair(peerId: string): void;
}) {
  const globalSyncOff = useSettingSelector((s) => switchOff(s.setting?.sync?.syncEnabled));
  const globalFileSyncOff = useSettingSelector((s) => switchOff(s.setting?.fileSync?.fileSyncEnabled));
  const lanOnlyActive = useSettingSelector((s) => switchOff(s.setting?.network?.allowRelayFallback));
  return (
    <PeerDetailPanel
      {...props}
      globalSyncOff={globalSyncOff}
      globalFileSyncOff={globalFileSyncOff}
      lanOnlyActive={lanOnlyActive}
    />
  );
}

const PROTECTION_STYLE: Record<string, string> = {
  awaiting_readmission: 'bg-amber-500/15 text-amber-700 dark:text-amber-300',
  requires_readmission: 'bg-amber-500/15 text-amber-700 dark:text-amber-300',
  legacy_unprotected: 'bg-destructive/15 text-destructive-text',
  recovery_required: 'bg-destructive/15 text-destructive-text',
};

export function PeerDetailPanel({
  deviceId,
  device,
  status,
  onUnpair,
  globalSyncOff,
  globalFileSyncOff,
  lanOnlyActive,
}: {
  deviceId: string;
  device?: SpaceMember;
  status?: DeviceRowStatus;
  onUnpair(peerId: string): void;
  globalSyncOff: boolean;
  globalFileSyncOff: boolean;
  lanOnlyActive: boolean;
}) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const stored = useAppSelector((s) => s.devices.memberSyncPreferences[deviceId]);
  const protection = useAppSelector((s) =>
    s.devices.spaceProtection?.members.find((member) => member.deviceId === deviceId),
  );
  const protectionStatus = protection?.status;
  const flagged = protectionStatus !== undefined && protectionStatus !== 'protected';
  const [connectionOpen, setConnectionOpen] = useState(flagged);
  // The protection status may arrive after the panel: a flagged one still opens the section.
  useEffect(() => {
    if (flagged) setConnectionOpen(true);
  }, [flagged]);

  useEffect(() => {
    if (!deviceId) return;
    void dispatch(fetchMemberSyncPreferences(deviceId));
    let stop: (() => void) | null = null;
    let live = true;
    void subscribeDeviceSyncChanged(deviceId, () => void dispatch(fetchMemberSyncPreferences(deviceId))).then(
      (unlisten) => {
        if (live) stop = unlisten;
        else unlisten();
      },
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [deviceId, dispatch]);

  if (!deviceId) return null;

  const name = device?.deviceName || t('devices.list.labels.unknownDevice');
  const connected = device?.connected ?? false;
  const channel = device?.channel ?? 'unknown';
  const badge = deriveBadgeKind(channel, lanOnlyActive);
  const tone = status ? 'warning' : derivePeerStatusTone(channel, connected);
  const textTone = status
    ? TONE_TEXT.warning
    : connected && channel === 'relay'
      ? TONE_TEXT.info
      : connected && channel === 'direct'
        ? TONE_TEXT.success
        : TONE_TEXT.off;
  const shown = shownPreferences(stored);

  const change = async (
    patch: MemberSyncPreferencesPatch,
    message: string,
    fields: Record<string, unknown> = {},
  ) => {
    const result = await dispatch(updateMemberSyncPreferences({ deviceId, patch }));
    if (updateMemberSyncPreferences.rejected.match(result)) {
      peerLog.error({ ...fields, deviceId }, message);
      toast.error(t('devices.settings.sync.updateFailed'));
      void dispatch(fetchMemberSyncPreferences(deviceId));
      return false;
    }
    return true;
  };

  return (
    <div className="space-y-5 p-6" data-testid="peer-panel" data-device-id={deviceId}>
      <PanelHeader
        icon={<DeviceIcon name={device?.deviceName} muted={!connected} />}
        title={name}
        line={
          <>
            <StatusDot tone={tone} />
            <span className={textTone} data-testid="peer-status">
              {status?.label ??
                (connected ? t('devices.list.status.online') : t('devices.list.status.offline'))}
            </span>
            <span className="text-muted-foreground">·</span>
            <span className="text-muted-foreground" data-testid="peer-channel">
              {t(`devices.list.channel.${badge}`)}
            </span>
          </>
        }
        action={
          <Button variant="destructive" size="sm" onClick={() => onUnpair(deviceId)}>
            {t('devices.list.actions.unpair')}
          </Button>
        }
      />
      <div className="rounded-xl border">
        <SyncPreferencesControl
          deviceName={name}
          sendEnabled={shown.sendEnabled}
          receiveEnabled={shown.receiveEnabled}
          sendContentTypes={shown.sendContentTypes}
          receiveContentTypes={shown.receiveContentTypes}
          globalSyncOff={globalSyncOff}
          globalFileSyncOff={globalFileSyncOff}
          isLoading={stored === undefined}
          onSyncEnabledChange={(on) =>
            void change(syncEnabledPatch(on), 'failed to update device sync preference')
          }
          onContentDirectionChange={(type: keyof ContentTypes, send, receive) =>
            void change(
              contentDirectionPatch(type, send, receive, shown),
              'failed to update content sync direction',
              { contentType: type },
            )
          }
          onRestoreDefaults={() =>
            void change(restoreDefaultsPatch(), 'failed to restore default sync preferences').then((ok) => {
              if (ok) void dispatch(fetchMemberSyncPreferences(deviceId));
            })
          }
        />
      </div>
      <PanelSection
        title={t('devices.settings.sections.connection')}
        open={connectionOpen}
        onOpenChange={setConnectionOpen}
      >
        <PanelFactRow label={t(`${P}.fields.peerId`)}>
          <span className="font-mono text-xs">{device?.peerId ?? deviceId}</span>
          <CopyIconButton value={device?.peerId ?? deviceId} />
        </PanelFactRow>
        <PanelFactRow label={t('devices.settings.fields.channel')}>
          {t(`devices.list.channel.${badge}`)}
        </PanelFactRow>
        {flagged ? (
          <PanelFactRow label={t('devices.protection.label')}>
            <span
              data-testid="protection-badge"
              className={cn(
                'text-ui-caption rounded-md px-2 py-0.5 font-medium',
                PROTECTION_STYLE[protectionStatus] ?? 'bg-foreground/8',
              )}
            >
              {t(`devices.protection.status.${protectionStatus}`)}
            </span>
            {protectionStatus === 'awaiting_readmission' ? (
              <Tooltip content={t('devices.protection.upgradePeerHelp')} delayDuration={200}>
                <button
                  type="button"
                  aria-label={t('devices.protection.upgradePeerHelp')}
                  data-testid="protection-help"
                >
                  <CircleHelp className="text-muted-foreground size-4" aria-hidden />
                </button>
              </Tooltip>
            ) : null}
          </PanelFactRow>
        ) : null}
        {device?.connectionAddress ? (
          <PanelFactRow label={t('devices.settings.fields.address')}>
            <span className="font-mono text-xs">{device.connectionAddress}</span>
          </PanelFactRow>
        ) : null}
      </PanelSection>
    </div>
  );
}

export function RemovedDevicePanel({ device }: { device: DeviceTrustRelationship }) {
  const { t } = useTranslation();
  const name = device.displayName || t('devices.list.labels.unknownDevice');
  return (
    <div className="space-y-5 p-6" data-testid="removed-panel">
      <PanelHeader
        icon={<DeviceIcon name={device.displayName} muted />}
        title={name}
        line={
          <>
            <StatusDot tone="info" />
            <span className={TONE_TEXT.info}>{t('devices.memberRemoval.notificationPending.title')}</span>
          </>
        }
      />
      <div className="bg-foreground/3 flex items-center gap-3 rounded-xl border p-4">
        <Send className="text-muted-foreground size-4" aria-hidden />
        <p className="text-ui-body">{t('devices.memberRemoval.notificationPending.description')}</p>
      </div>
      <div className="rounded-xl border px-4">
        <PanelFactRow label={t(`${P}.fields.peerId`)}>
          <span className="font-mono text-xs">{device.deviceId}</span>
          <CopyIconButton value={device.deviceId} />
        </PanelFactRow>
      </div>
    </div>
  );
}
