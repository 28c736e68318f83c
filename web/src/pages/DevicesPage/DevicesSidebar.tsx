import { AlertTriangle, Clock, RefreshCw } from 'lucide-react';
import { Button, Skeleton, Tooltip } from '@/components/ui/primitives';
import {
  DeviceListFooter,
  DeviceListItem,
  DeviceSectionLabel,
  EmptyAddRow,
  LocalDeviceListItem,
} from '@/components/device/DeviceList';
import { derivePeerStatusTone, mobileTone } from '@/components/device/device-panel-model';
import { getDeviceTrustStatus, type DeviceRowStatus } from '@/components/device/device-trust-view';
import { SpaceDeviceUpdateNotice } from '@/components/device/SpaceDeviceUpdateNotice';
import { useSettingSelector } from '@/contexts/SettingContext';
import { formatRelativeTime } from '@/lib/format';
import { cn } from '@/lib/cn';
import { clearSpaceMembersError, fetchSpaceMembers, fetchSpaceProtection } from '@/store/slices/devicesSlice';
import { selectMobile, type DevicesPageState } from '@/hooks/useDevicesPage';

const RECOVERY_TEXT: Record<string, string> = {
  recovering: 'devices.networkRecovery.recovering',
  retryScheduled: 'devices.networkRecovery.retryScheduled',
  failed: 'devices.networkRecovery.failed',
};

export function DevicesSidebar(page: DevicesPageState) {
  const { t, dispatch, devices, mobile, effectiveSelection: selected, setSelection } = page;
  const loaded = useSettingSelector((s) => s.setting !== null);
  const syncOff = useSettingSelector((s) => s.setting?.sync?.syncEnabled === false);

  const localStatus: DeviceRowStatus =
    page.localStatus ??
    (!loaded
      ? { kind: 'unknown', label: t('common.loading') }
      : syncOff
        ? { kind: 'paused', label: t('devices.thisDevice.syncPaused') }
        : { kind: 'online', label: t('devices.thisDevice.syncActive') });

  const listError =
    (devices.spaceMembersError ? t(devices.spaceMembersError) : null) ??
    mobile.devicesError ??
    (devices.spaceProtectionError ? t(devices.spaceProtectionError) : null);
  const retryAll = () => {
    if (devices.spaceMembersError) {
      dispatch(clearSpaceMembersError());
      void dispatch(fetchSpaceMembers());
    }
    if (devices.spaceProtectionError) void dispatch(fetchSpaceProtection());
    if (mobile.devicesError) void mobile.reload();
  };
  const recovery = devices.networkRecovery;
  const trustLoadFailure =
    !page.snapshot && page.trustLoadError ? (page.trustFailureKind ?? 'unavailable') : null;
  const pairingTexts: Record<string, string> = {
    awaiting_confirmation: 'awaiting_confirmation',
    confirmation_missed: 'confirmation_missed',
    needs_attention: 'needs_attention',
    failed: 'failed',
  };

  return (
    <aside className="flex h-full w-72 shrink-0 flex-col border-r" data-testid="devices-sidebar">
      {page.networkRecoveryVisible ? (
        <div
          role="status"
          className="m-3 mb-0 rounded-lg border border-amber-500/40 bg-amber-500/10 p-3 text-amber-800 dark:text-amber-200"
          data-testid="recovery-banner"
        >
          <p className="text-ui-caption">
            {devices.networkRecoveryError
              ? t(devices.networkRecoveryError)
              : t(RECOVERY_TEXT[recovery?.phase ?? ''] ?? 'devices.networkRecovery.failed')}
          </p>
          {page.canRetryNetworkRecovery ? (
            <Button size="xs" variant="outline" className="mt-2" onClick={page.requestNetworkRecoveryNow}>
              {t('devices.networkRecovery.retry')}
            </Button>
          ) : null}
        </div>
      ) : null}
      <nav
        aria-label={t('devices.panel.listTitle')}
        className="min-h-0 flex-1 overflow-y-auto px-2 pb-3"
        data-device-list
      >
        {listError ? (
          <div
            role="alert"
            className="border-destructive/40 text-destructive-text m-1 mt-3 rounded-lg border p-3"
            data-testid="list-error"
          >
            <p className="text-ui-caption">{listError}</p>
            <Button size="xs" variant="outline" className="mt-2" onClick={retryAll}>
              {t('devices.list.actions.retry')}
            </Button>
          </div>
        ) : null}

        <DeviceSectionLabel label={t('devices.thisDevice.title')} />
        {page.localDevice ? (
          <LocalDeviceListItem
            name={page.localDevice.deviceName}
            status={localStatus}
            selected={selected.kind === 'local'}
            onSelect={() => setSelection({ kind: 'local' })}
          />
        ) : devices.localDeviceError ? (
          <div className="px-3 py-1" role="alert" data-testid="local-device-error">
            <p className="text-destructive-text text-ui-caption break-words">{t(devices.localDeviceError)}</p>
            <Button variant="link" size="sm" className="h-auto px-0" onClick={page.retryLocalDevice}>
              {t('devices.list.actions.retry')}
            </Button>
          </div>
        ) : (
          <Skeleton className="mx-3 my-2 h-9" />
        )}

        <DeviceSectionLabel label={t('devices.pairedDevices.title')}>
          <Tooltip
            content={
              page.manualRefreshInProgress
                ? t('devices.connectionRefresh.checking')
                : t('devices.connectionRefresh.action')
            }
          >
            <Button
              size="icon-xs"
              variant="ghost"
              aria-label={t('devices.connectionRefresh.action')}
              disabled={page.manualRefreshInProgress}
              data-testid="refresh-connections"
              onClick={() => void page.refreshConnectionsManually()}
            >
              <RefreshCw
                className={cn('size-3.5', page.manualRefreshInProgress && 'animate-spin')}
                aria-hidden
              />
            </Button>
          </Tooltip>
        </DeviceSectionLabel>
        {page.trustListView.peers.map((peer) => {
          const trust = getDeviceTrustStatus(page.trustListView.relationshipsByDeviceId.get(peer.peerId), t);
          const name = peer.deviceName || t('devices.list.labels.unknownDevice');
          const status: DeviceRowStatus = trust?.status ?? {
            kind: peer.connected ? 'online' : 'offline',
            label: peer.connected ? t('devices.list.status.online') : t('devices.list.status.offline'),
          };
          return (
            <DeviceListItem
              key={peer.peerId}
              testId={`peer-row-${peer.peerId}`}
              name={name}
              tone={trust?.tone ?? derivePeerStatusTone(peer.channel ?? 'unknown', peer.connected)}
              status={status}
              dimmed={!peer.connected && !trust}
              selected={selected.kind === 'peer' && selected.id === peer.peerId}
              onSelect={() => setSelection({ kind: 'peer', id: peer.peerId })}
            />
          );
        })}
        {page.trustListView.peers.length === 0 && !devices.spaceMembersError ? (
          <EmptyAddRow
            label={t('devices.panel.addMenu.trigger')}
            onClick={() => page.setAddP2PDialogOpen(true)}
          />
        ) : null}

        <div className="mt-2">
          <SpaceDeviceUpdateNotice
            status={page.snapshot?.spaceDeviceUpdate}
            loadFailure={trustLoadFailure}
            onRetry={() => void page.refreshTrust()}
          />
        </div>

        {page.trustListView.removedDevices.length > 0 ? (
          <>
            <DeviceSectionLabel label={t('devices.memberRemoval.removedDevices')} />
            {page.trustListView.removedDevices.map((device) => {
              const trust = getDeviceTrustStatus(device, t);
              if (!trust) return null;
              return (
                <DeviceListItem
                  key={device.deviceId}
                  testId={`removed-row-${device.deviceId}`}
                  name={device.displayName || t('devices.list.labels.unknownDevice')}
                  tone={trust.tone}
                  status={trust.status}
                  dimmed
                  selected={selected.kind === 'removed' && selected.id === device.deviceId}
                  onSelect={() => setSelection({ kind: 'removed', id: device.deviceId })}
                />
              );
            })}
          </>
        ) : null}

        {page.inboundPairings.length > 0 ? (
          <>
            <DeviceSectionLabel label={t('devices.inboundPairings.title')} />
            {page.inboundPairings.map((pairing) => {
              const attention = pairing.status === 'needs_attention';
              const Icon = attention ? AlertTriangle : Clock;
              return (
                <div
                  key={pairing.key}
                  data-testid="inbound-pairing"
                  className={cn(
                    'flex items-center gap-2.5 rounded-lg px-3 py-2',
                    attention && 'bg-amber-500/10',
                  )}
                >
                  <Icon
                    className={cn(
                      'size-3.5 shrink-0',
                      attention ? 'text-amber-600' : 'text-muted-foreground',
                    )}
                    aria-hidden
                  />
                  <span className="min-w-0">
                    <span className="text-ui-body block truncate">
                      {pairing.displayName ?? t('devices.inboundPairings.unnamed')}
                    </span>
                    <span className="text-ui-caption text-muted-foreground block">
                      {t(`devices.inboundPairings.status.${pairingTexts[pairing.status] ?? 'failed'}`)}
                    </span>
                  </span>
                </div>
              );
            })}
          </>
        ) : null}

        {mobile.devices.length > 0 ? (
          <>
            <DeviceSectionLabel label={t('devices.mobileSync.title')}>
              <Button size="xs" variant="ghost" onClick={mobile.openSettings}>
                {t('devices.mobileSync.configure')}
              </Button>
            </DeviceSectionLabel>
            {mobile.devices.map((device) => {
              const tone = mobileTone(device.lastSeenAtMs, page.now);
              const label =
                device.lastSeenAtMs === null || device.lastSeenAtMs === undefined
                  ? t('devices.mobileSync.list.lastSeen.never')
                  : formatRelativeTime(device.lastSeenAtMs, page.now, t);
              return (
                <DeviceListItem
                  key={device.deviceId}
                  testId={`mobile-row-${device.deviceId}`}
                  name={device.label}
                  tone={tone}
                  status={{ kind: 'recently_active', label }}
                  dimmed={tone === 'off'}
                  selected={selected.kind === 'mobile' && selected.id === device.deviceId}
                  onSelect={() => setSelection((current) => selectMobile(current, device.deviceId))}
                />
              );
            })}
          </>
        ) : null}
      </nav>
      <DeviceListFooter
        onlineCount={page.onlineCount}
        onAddDevice={() => page.setAddP2PDialogOpen(true)}
        onSwitchSpace={() => page.setSwitchSpaceOpen(true)}
        onAddMobile={mobile.handleAddClick}
      />
    </aside>
  );
}
