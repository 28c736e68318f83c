import { useEffect, useRef, useState } from 'react';
import { Button } from '@/components/ui/primitives';
import { AlertDialog } from '@/components/ui/dialogs';
import { TooltipProvider } from '@/components/ui/primitives';
import { AddDeviceDialog } from '@/components/device/AddDeviceDialog';
import { ConnectMobileDialog } from '@/components/device/ConnectMobileDialog';
import { UnpairAlertDialog } from '@/components/device/DeviceList';
import {
  LocalDevicePanel,
  LocalPanelSkeleton,
  PeerDetailPanelContainer,
  RemovedDevicePanel,
} from '@/components/device/DevicePanels';
import { MobileDevicePanel } from '@/components/device/MobileDevicePanel';
import { MobileSyncSettingsDialog } from '@/components/device/MobileSyncSettingsDialog';
import { SwitchSpaceDialog } from '@/components/device/SwitchSpaceDialog';
import { useDevicesPage, type DevicesPageState } from '@/hooks/useDevicesPage';
import { DevicesSidebar } from './DevicesSidebar';

function paneKey(selection: DevicesPageState['effectiveSelection']): string {
  return selection.kind === 'local' ? 'local' : `${selection.kind}:${selection.id}`;
}

function DetailPane(page: DevicesPageState) {
  const { t, effectiveSelection: selection } = page;
  const scroller = useRef<HTMLDivElement>(null);
  const key = paneKey(selection);
  useEffect(() => {
    scroller.current?.scrollTo?.({ top: 0 });
  }, [key]);

  let content: React.ReactNode;
  if (selection.kind === 'peer') {
    const device = page.trustListView.peers.find((peer) => peer.peerId === selection.id)!;
    content = (
      <PeerDetailPanelContainer
        deviceId={selection.id}
        device={device}
        status={page.getDeviceTrustStatusForPeer(selection.id)}
        onUnpair={page.handleUnpairRequest}
      />
    );
  } else if (selection.kind === 'removed') {
    const device = page.trustListView.removedDevices.find((item) => item.deviceId === selection.id)!;
    content = <RemovedDevicePanel device={device} />;
  } else if (selection.kind === 'mobile') {
    const device = page.mobile.devices.find((item) => item.deviceId === selection.id)!;
    const stored =
      page.selection.kind === 'mobile' && page.selection.id === selection.id ? page.selection : null;
    content = (
      <MobileDevicePanel
        device={device}
        settings={page.mobile.settings}
        initialCredential={stored?.pendingCredential ?? null}
        onRevoke={page.mobile.requestRevoke}
        onRotated={() => void page.mobile.reload()}
      />
    );
  } else if (page.localDevice) {
    content = (
      <LocalDevicePanel
        localDevice={page.localDevice}
        memberCount={page.trustListView.peers.length + 1}
        status={page.localStatus}
        onRebuildSucceeded={page.onRebuildSucceeded}
      />
    );
  } else if (page.devices.localDeviceError) {
    content = (
      <div
        role="alert"
        className="border-destructive/40 text-destructive-text m-6 rounded-lg border p-4"
        data-testid="local-error"
      >
        <p className="text-sm">{t(page.devices.localDeviceError)}</p>
        <Button size="sm" variant="outline" className="mt-3" onClick={page.retryLocalDevice}>
          {t('devices.list.actions.retry')}
        </Button>
      </div>
    );
  } else content = <LocalPanelSkeleton />;

  return (
    <div ref={scroller} className="min-w-0 flex-1 overflow-y-auto" data-testid="detail-pane" data-pane={key}>
      <div key={key} className="mx-auto max-w-2xl">
        {content}
      </div>
    </div>
  );
}

export function DevicesPage() {
  const page = useDevicesPage();
  const { t, mobile } = page;
  const [settingsEpoch, setSettingsEpoch] = useState(0);
  const unpairTarget = page.trustListView.peers.find((peer) => peer.peerId === page.unpair.targetId);

  return (
    <TooltipProvider>
      <div className="flex h-full min-h-0" data-testid="devices-page">
        <DevicesSidebar {...page} />
        <DetailPane {...page} />
      </div>
      <SwitchSpaceDialog
        open={page.switchSpaceOpen}
        onOpenChange={page.setSwitchSpaceOpen}
        onSwitched={page.onSpaceSwitched}
      />
      <AddDeviceDialog
        open={page.addP2PDialogOpen}
        onOpenChange={page.setAddP2PDialogOpen}
        onSuccess={page.onMembersChanged}
      />
      <UnpairAlertDialog
        open={page.unpairDialogOpen}
        onOpenChange={page.handleUnpairDialogOpenChange}
        deviceName={unpairTarget?.deviceName ?? ''}
        busy={page.unpair.busy}
        onConfirm={() => void page.handleUnpairConfirm()}
      />
      <MobileSyncSettingsDialog
        open={mobile.settingsSheetOpen}
        onOpenChange={mobile.setSettingsSheetOpen}
        onSettingsChange={(settings) => {
          if (settings) mobile.setSettings(settings);
        }}
        epoch={settingsEpoch}
      />
      <ConnectMobileDialog
        open={mobile.addDialogOpen}
        onOpenChange={mobile.setAddDialogOpen}
        onMobileSuccess={page.onMobileRegistered}
        onDirectSuccess={page.onMembersChanged}
        onSettingsChange={mobile.setSettings}
        onSettingsSaved={() => setSettingsEpoch((value) => value + 1)}
        onConfigure={() => {
          mobile.setAddDialogOpen(false);
          mobile.setSettingsSheetOpen(true);
        }}
      />
      <AlertDialog
        open={mobile.revokeTarget !== null}
        onOpenChange={(open) => {
          if (!open) mobile.clearRevokeTarget();
        }}
        title={t('devices.mobileSync.revoke.confirmTitle', { label: mobile.revokeTarget?.label ?? '' })}
        description={t('devices.mobileSync.revoke.confirmDescription')}
        actions={
          <>
            <Button
              variant="ghost"
              disabled={mobile.revokeBusy}
              data-dialog-cancel
              onClick={mobile.clearRevokeTarget}
            >
              {t('devices.mobileSync.revoke.cancel')}
            </Button>
            <Button
              variant="destructive"
              disabled={mobile.revokeBusy}
              onClick={() => void mobile.handleRevokeConfirm()}
            >
              {t('devices.mobileSync.revoke.confirm')}
            </Button>
          </>
        }
      />
    </TooltipProvider>
  );
}
