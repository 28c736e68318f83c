/** A read-only roster of the phones registered for LAN mobile sync, fetched once on mount. */
import { useEffect, useState } from 'react';
import { listMobileDevices, type MobileDeviceView } from '@/api/mobile-sync';
import { createLogger } from '@/lib/logger';

const log = createLogger('mobile-device-list');

export type MobileDevice = MobileDeviceView;

export function useMobileDeviceList(): MobileDevice[] {
  const [devices, setDevices] = useState<MobileDevice[]>([]);
  useEffect(() => {
    let live = true;
    listMobileDevices().then(
      (list) => {
        if (live && Array.isArray(list)) setDevices(list);
      },
      (error: unknown) => log.error({ err: String(error) }, 'failed to list mobile devices'),
    );
    return () => {
      live = false;
    };
  }, []);
  return devices;
}
