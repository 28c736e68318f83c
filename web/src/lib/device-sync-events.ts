/**
 * "devices://sync-changed" tells every window that a member's sync preferences changed; the tray
 * sends it after a change from its menu, the pages after saving one themselves.
 */
import { emit, listen } from '@/lib/bridge';
import { createLogger } from '@/lib/logger';

export const DEVICE_SYNC_CHANGED_EVENT = 'devices://sync-changed';

const log = createLogger('device-sync-events');

export async function emitDeviceSyncChanged(deviceId: string): Promise<void> {
  try {
    await emit(DEVICE_SYNC_CHANGED_EVENT, deviceId);
  } catch (error) {
    log.warn({ error: String(error) }, 'Failed to broadcast device sync change');
  }
}

export async function subscribeDeviceSyncChanged(
  deviceId: string,
  callback: () => void,
): Promise<() => void> {
  try {
    return await listen<unknown>(DEVICE_SYNC_CHANGED_EVENT, (event) => {
      if (event.payload === deviceId) callback();
    });
  } catch (error) {
    log.warn({ error: String(error) }, 'Failed to subscribe to device sync changes');
    return () => {};
  }
}
