/** Source devices the search controls offer: paired members, then mobile-sync devices. */
import { useMemo } from 'react';
import type { SourceOption } from '@/components/history/composite-search-model';
import { useMobileDeviceList } from '@/hooks/useMobileDeviceList';
import { useAppSelector } from '@/store';

export function useHistorySourceOptions(): SourceOption[] {
  const members = useAppSelector((state) => state.devices.spaceMembers);
  const mobile = useMobileDeviceList();
  return useMemo(
    () => [
      ...members.map((member) => ({ id: member.peerId, name: member.deviceName, kind: 'p2p' as const })),
      ...mobile.map((device) => ({
        id: `mobile_sync:${device.deviceId}`,
        name: device.label,
        kind: 'mobile' as const,
      })),
    ],
    [members, mobile],
  );
}
