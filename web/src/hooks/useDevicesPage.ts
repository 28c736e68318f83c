/**
 * Everything the devices page shows and does: this device, the space's members with their trust
 * status, removed devices, phones, the selection and the unpair flow. The page is the live consumer
 * of the `peers` and `network-recovery` topics.
 */
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { unpairDevice } from '@/api/daemon/members';
import type { RegisterMobileDeviceResult } from '@/api/mobile-sync';
import { localDeviceStatus } from '@/components/device/device-panel-model';
import type { DeviceTrustRelationship, DeviceTrustSnapshot } from '@/components/device/device-trust-types';
import {
  buildDeviceTrustListView,
  getDeviceTrustStatus,
  type DeviceRowStatus,
} from '@/components/device/device-trust-view';
import { toast } from '@/components/ui/toast-store';
import { useDeviceTrust } from '@/contexts/DeviceTrustContext';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';
import { useNow } from '@/hooks/useNow';
import { useAppDispatch, useAppSelector } from '@/store';
import {
  clearLocalDeviceError,
  fetchLocalDeviceInfo,
  fetchNetworkRecoveryStatus,
  fetchSpaceMembers,
  fetchSpaceProtection,
  membersFromPeerSnapshot,
  refreshDeviceConnections,
  requestNetworkRecovery,
  setSpaceMembers,
} from '@/store/slices/devicesSlice';
import { useMobileDevices } from './useMobileDevices';

const log = createLogger('devices-page');

export type Selection =
  | { kind: 'local' }
  | { kind: 'peer'; id: string }
  | { kind: 'removed'; id: string }
  | { kind: 'mobile'; id: string; pendingCredential?: RegisterMobileDeviceResult | null };

/** The selection shown: the stored one while its row exists, else this device for this render. */
export function effectiveSelection(
  selection: Selection,
  rows: { peers: readonly string[]; removed: readonly string[]; mobile: readonly string[] },
): Selection {
  switch (selection.kind) {
    case 'peer':
      return rows.peers.includes(selection.id) ? selection : { kind: 'local' };
    case 'removed':
      return rows.removed.includes(selection.id) ? selection : { kind: 'local' };
    case 'mobile':
      return rows.mobile.includes(selection.id) ? selection : { kind: 'local' };
    default:
      return selection;
  }
}

/** Selecting a phone keeps its one-time credential only when that phone was already selected. */
export function selectMobile(current: Selection, id: string): Selection {
  if (current.kind === 'mobile' && current.id === id) return current;
  return { kind: 'mobile', id };
}

/** The manual check's summary toast: an error toast as soon as anything went wrong. */
export function connectionSummary(
  refresh: { status: string; report?: { total: number; online: number; offline: number; errors: number } },
  t: (key: string, options?: Record<string, unknown>) => string,
): { kind: 'success' | 'error'; title: string; description: string } | null {
  if ((refresh.status !== 'complete' && refresh.status !== 'list-failed') || !refresh.report) return null;
  const { total, online, offline, errors } = refresh.report;
  const lines: string[] = [];
  if (errors > 0) lines.push(t('devices.connectionRefresh.errors', { count: errors }));
  if (refresh.status === 'list-failed') lines.push(t('devices.connectionRefresh.listFailed'));
  const description = lines.join('\n');
  return {
    kind: description ? 'error' : 'success',
    title: t('devices.connectionRefresh.summary', { total, online, offline }),
    description,
  };
}

export interface InboundPairingRow {
  key: string;
  displayName: string | null;
  status: string;
}

function inboundPairingsOf(snapshot: DeviceTrustSnapshot | null): InboundPairingRow[] {
  const list = snapshot?.inboundPairings;
  if (!Array.isArray(list)) return [];
  return list
    .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
    .map((item, index) => ({
      key: typeof item.pairingId === 'string' ? item.pairingId : `pairing-${index}`,
      displayName: typeof item.displayName === 'string' && item.displayName ? item.displayName : null,
      status: typeof item.status === 'string' ? item.status : 'failed',
    }));
}

function useDocumentVisible(): boolean {
  const [visible, setVisible] = useState(() => document.visibilityState !== 'hidden');
  useEffect(() => {
    const update = () => setVisible(document.visibilityState !== 'hidden');
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return visible;
}

export function useDevicesPage() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const now = useNow();
  const devices = useAppSelector((state) => state.devices);
  const trust = useDeviceTrust();
  const snapshot = trust.snapshot;
  const mobile = useMobileDevices();
  const visible = useDocumentVisible();

  const [selection, setSelection] = useState<Selection>({ kind: 'local' });
  const [unpair, setUnpair] = useState<{ targetId: string | null; busy: boolean }>({
    targetId: null,
    busy: false,
  });
  const unpairBusy = useRef(false);
  const [switchSpaceOpen, setSwitchSpaceOpen] = useState(false);
  const [addP2PDialogOpen, setAddP2PDialogOpen] = useState(false);

  const localDevice = devices.localDevice;
  const admittedPeers = useMemo(
    () =>
      localDevice
        ? devices.spaceMembers.filter((member) => member.peerId !== localDevice.peerId)
        : devices.spaceMembers,
    [devices.spaceMembers, localDevice],
  );
  const trustListView = useMemo(
    () => buildDeviceTrustListView(admittedPeers, snapshot),
    [admittedPeers, snapshot],
  );
  const onlineCount = admittedPeers.filter((peer) => peer.connected).length;
  const localStatus = localDeviceStatus(snapshot, trustListView.localRelationship, t);
  const inboundPairings = useMemo(() => inboundPairingsOf(snapshot), [snapshot]);

  const recovery = devices.networkRecovery;
  const manualRefreshInProgress =
    devices.connectionRefresh.status === 'checking' && devices.connectionRefreshTrigger === 'manual';
  const networkRecoveryVisible =
    devices.networkRecoveryError !== null || (recovery !== null && recovery.phase !== 'idle');
  const canRetryNetworkRecovery =
    recovery?.phase === 'failed' && recovery.retryable && devices.networkRecoveryRequestId === null;
  const peerRowIds = useMemo(() => trustListView.peers.map((peer) => peer.peerId), [trustListView.peers]);
  const unpairDialogOpen = unpair.targetId !== null && peerRowIds.includes(unpair.targetId);

  const effective = effectiveSelection(selection, {
    peers: peerRowIds,
    removed: trustListView.removedDevices.map((device) => device.deviceId),
    mobile: mobile.devices.map((device) => device.deviceId),
  });

  // Mount: who this device is and who is in the space.
  useEffect(() => {
    void dispatch(fetchLocalDeviceInfo());
    void dispatch(fetchSpaceMembers());
  }, [dispatch]);

  // Every time the page becomes visible: protection, recovery and an automatic connection check.
  useEffect(() => {
    if (!visible) return;
    void dispatch(fetchSpaceProtection());
    void dispatch(fetchNetworkRecoveryStatus());
    void dispatch(refreshDeviceConnections());
  }, [visible, dispatch]);

  // Live changes; renewed on every visibility change, which sends a fresh subscribe request.
  useEffect(() => {
    return daemonWs.subscribe(['peers', 'network-recovery'], (event) => {
      if (event.eventType === 'peers.changed') {
        const members = membersFromPeerSnapshot(event.payload);
        if (members) dispatch(setSpaceMembers(members));
      } else if (event.eventType === 'network-recovery.changed') {
        void dispatch(fetchNetworkRecoveryStatus());
      }
    });
  }, [visible, dispatch]);

  const refreshConnectionsManually = useCallback(async () => {
    const result = await dispatch(refreshDeviceConnections('manual'));
    if (refreshDeviceConnections.rejected.match(result)) {
      if (result.meta.condition) return;
      toast.error(t('devices.connectionRefresh.failed'));
      return;
    }
    const summary = connectionSummary(result.payload, t);
    if (!summary) return;
    const options = summary.description ? { description: summary.description } : undefined;
    if (summary.kind === 'error') toast.error(summary.title, options);
    else toast.success(summary.title, options);
  }, [dispatch, t]);

  const handleUnpairRequest = useCallback((peerId: string) => {
    if (unpairBusy.current) return;
    setUnpair({ targetId: peerId, busy: false });
  }, []);

  const handleUnpairDialogOpenChange = useCallback((open: boolean) => {
    if (open || unpairBusy.current) return;
    setUnpair((current) => ({ ...current, targetId: null }));
  }, []);

  const refreshTrust = trust.refresh;
  const handleUnpairConfirm = useCallback(async () => {
    const targetId = unpair.targetId;
    if (!targetId || unpairBusy.current) return;
    unpairBusy.current = true;
    setUnpair((current) => ({ ...current, busy: true }));
    try {
      const answer = (await unpairDevice(targetId)) as { devices?: DeviceTrustRelationship[] } | null;
      const pending = (answer?.devices ?? []).some(
        (device) =>
          device.deviceId === targetId &&
          device.membership === 'removed' &&
          device.groupRelationship === 'awaiting_removal_acknowledgement',
      );
      const key = pending ? 'notificationPending' : 'removed';
      toast.success(t(`devices.memberRemoval.${key}.title`), {
        description: t(`devices.memberRemoval.${key}.description`),
      });
      setSelection({ kind: 'local' });
      setUnpair({ targetId: null, busy: false });
      refreshTrust().catch((error: unknown) =>
        log.warn({ err: String(error) }, 'Device trust refresh failed after device removal'),
      );
      void dispatch(fetchSpaceMembers());
      void dispatch(fetchSpaceProtection());
    } catch (error) {
      log.error({ err: String(error) }, 'failed to remove device');
      toast.error(t('devices.memberRemoval.errors.removeFailed'));
    } finally {
      unpairBusy.current = false;
      setUnpair((current) => ({ ...current, busy: false }));
    }
  }, [unpair.targetId, refreshTrust, dispatch, t]);

  const getDeviceTrustStatusForPeer = useCallback(
    (peerId: string): DeviceRowStatus | undefined =>
      getDeviceTrustStatus(trustListView.relationshipsByDeviceId.get(peerId), t)?.status,
    [trustListView, t],
  );

  const requestNetworkRecoveryNow = useCallback(() => {
    if (canRetryNetworkRecovery) void dispatch(requestNetworkRecovery());
  }, [canRetryNetworkRecovery, dispatch]);

  const onRebuildSucceeded = useCallback(() => {
    void dispatch(fetchSpaceMembers());
    void dispatch(fetchSpaceProtection());
    void dispatch(fetchNetworkRecoveryStatus());
    refreshTrust().catch((error: unknown) =>
      log.warn({ err: String(error) }, 'Device trust refresh failed after space rebuild'),
    );
  }, [dispatch, refreshTrust]);

  const onSpaceSwitched = useCallback(() => {
    void dispatch(fetchSpaceMembers());
    void dispatch(fetchLocalDeviceInfo());
  }, [dispatch]);

  /** The list row's and the pane's Retry when this device could not be loaded. */
  const retryLocalDevice = useCallback(() => {
    dispatch(clearLocalDeviceError());
    void dispatch(fetchLocalDeviceInfo());
  }, [dispatch]);

  const onMembersChanged = useCallback(() => {
    void dispatch(fetchSpaceMembers());
    void dispatch(fetchSpaceProtection());
  }, [dispatch]);

  const onMobileRegistered = useCallback(
    (result: RegisterMobileDeviceResult) => {
      void mobile.reload();
      setSelection({ kind: 'mobile', id: result.deviceId, pendingCredential: result });
    },
    [mobile],
  );

  return {
    t,
    dispatch,
    now,
    devices,
    localDevice,
    admittedPeers,
    trustListView,
    onlineCount,
    localStatus,
    inboundPairings,
    snapshot,
    refreshTrust,
    retryLocalDevice,
    trustLoadError: trust.refreshError,
    trustFailureKind: trust.refreshFailure,
    mobile,
    visible,
    selection,
    effectiveSelection: effective,
    setSelection,
    unpair,
    unpairDialogOpen,
    manualRefreshInProgress,
    networkRecoveryVisible,
    canRetryNetworkRecovery,
    switchSpaceOpen,
    setSwitchSpaceOpen,
    addP2PDialogOpen,
    setAddP2PDialogOpen,
    refreshConnectionsManually,
    handleUnpairRequest,
    handleUnpairDialogOpenChange,
    handleUnpairConfirm,
    getDeviceTrustStatusForPeer,
    requestNetworkRecoveryNow,
    onRebuildSucceeded,
    onSpaceSwitched,
    onMembersChanged,
    onMobileRegistered,
  };
}

export type DevicesPageState = ReturnType<typeof useDevicesPage>;
