/** Whether this device may reset the space passphrase: only as the space's one active device. */
import type { DeviceTrustSnapshot } from '@/components/device/device-trust-types';

export type PassphraseChangeAvailability = 'available' | 'checking' | 'multiple_devices' | 'unavailable';

export function getPassphraseChangeAvailability(
  snapshot: DeviceTrustSnapshot | null | undefined,
  loading: boolean,
): PassphraseChangeAvailability {
  if (!snapshot) return loading ? 'checking' : 'unavailable';
  if (snapshot.localMembership !== 'active') return 'unavailable';
  const others = (snapshot.devices ?? []).some(
    (d) => d.deviceId !== snapshot.localDeviceId && d.membership !== 'removed',
  );
  return others ? 'multiple_devices' : 'available';
}

const MESSAGE_KEYS: Record<PassphraseChangeAvailability, string> = {
  available: 'passphraseChange.entry.description',
  multiple_devices: 'passphraseChange.availability.multipleDevices',
  checking: 'passphraseChange.availability.checking',
  unavailable: 'passphraseChange.availability.unavailable',
};

export function getPassphraseChangeAvailabilityMessageKey(
  availability: PassphraseChangeAvailability,
): string {
  return MESSAGE_KEYS[availability];
}
