/** The registered mobile-sync devices. An empty list until mobile sync's own list lands. */
export interface MobileDevice {
  deviceId: string;
  label: string;
}

const NONE: MobileDevice[] = [];

export function useMobileDeviceList(): MobileDevice[] {
  return NONE;
}
