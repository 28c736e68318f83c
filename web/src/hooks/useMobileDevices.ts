/** The phones of the devices page: the list, the preloaded settings, the dialogs and revocation. */
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  getMobileSyncSettings,
  listMobileDevices,
  revokeMobileDevice,
  type MobileDeviceView,
  type MobileSyncSettingsView,
} from '@/api/mobile-sync';
import { translateMobileSyncError } from '@/components/device/mobile-sync-errors';
import { toast } from '@/components/ui/toast-store';
import { createLogger } from '@/lib/logger';

const log = createLogger('devices-page');

export function useMobileDevices() {
  const { t } = useTranslation();
  const [devices, setDevices] = useState<MobileDeviceView[]>([]);
  const [devicesError, setDevicesError] = useState<string | null>(null);
  const [settings, setSettings] = useState<MobileSyncSettingsView | null>(null);
  const [addDialogOpen, setAddDialogOpen] = useState(false);
  const [settingsSheetOpen, setSettingsSheetOpen] = useState(false);
  const [revokeTarget, setRevokeTarget] = useState<MobileDeviceView | null>(null);
  const [revokeBusy, setRevokeBusy] = useState(false);
  const tRef = useRef(t);
  tRef.current = t;

  const reload = useCallback(async () => {
    try {
      const list = await listMobileDevices();
      setDevices(Array.isArray(list) ? list : []);
      setDevicesError(null);
    } catch (error) {
      log.error({ err: String(error) }, 'failed to list mobile devices');
      setDevicesError(translateMobileSyncError(tRef.current, error));
    }
  }, []);

  useEffect(() => {
    void reload();
    getMobileSyncSettings().then(setSettings, (error: unknown) =>
      log.warn({ err: String(error) }, 'failed to preload mobile sync settings'),
    );
  }, [reload]);

  const handleRevokeConfirm = useCallback(async () => {
    const target = revokeTarget;
    if (!target || revokeBusy) return;
    setRevokeBusy(true);
    try {
      await revokeMobileDevice(target.deviceId);
      toast.success(tRef.current('devices.mobileSync.revoke.confirmTitle', { label: target.label }));
      setRevokeTarget(null);
      void reload();
    } catch (error) {
      log.error({ err: String(error), deviceId: target.deviceId }, 'failed to revoke device');
      toast.error(translateMobileSyncError(tRef.current, error));
    } finally {
      setRevokeBusy(false);
    }
  }, [revokeTarget, revokeBusy, reload]);

  return {
    devices,
    devicesError,
    settings,
    addDialogOpen,
    settingsSheetOpen,
    revokeTarget,
    revokeBusy,
    reload,
    handleAddClick: () => setAddDialogOpen(true),
    handleRevokeConfirm,
    requestRevoke: (device: MobileDeviceView) => setRevokeTarget(device),
    clearRevokeTarget: () => {
      if (!revokeBusy) setRevokeTarget(null);
    },
    setAddDialogOpen,
    setSettingsSheetOpen,
    setSettings,
    openSettings: () => setSettingsSheetOpen(true),
  };
}

export type MobileDevicesState = ReturnType<typeof useMobileDevices>;
