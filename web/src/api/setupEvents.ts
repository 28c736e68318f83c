/** Listeners of the daemon's setup events, each passing on the payloads of its one event type. */
import { onDaemonRealtimeEvent } from './realtime';

export interface InvitationIssuedPayload {
  code: string;
  expiresAtMs: number;
}
export interface InvitationRevokedPayload {
  reason: string;
}
export interface RePairingRequiredPayload {
  scope: string;
}
export interface PairingCompletedPayload {
  sponsorDeviceId: string;
  joinerDeviceId: string | null;
  success: boolean;
  reason: string | null;
}

function onSetupEvent<T>(type: string, callback: (payload: T) => void): Promise<() => void> {
  return onDaemonRealtimeEvent((event) => {
    if (event.topic === 'setup' && event.type === type) callback(event.payload as T);
  });
}

export const onSetupInvitationIssued = (callback: (payload: InvitationIssuedPayload) => void) =>
  onSetupEvent('setup.invitationIssued', callback);
export const onSetupInvitationRevoked = (callback: (payload: InvitationRevokedPayload) => void) =>
  onSetupEvent('setup.invitationRevoked', callback);
export const onSetupRePairingRequired = (callback: (payload: RePairingRequiredPayload) => void) =>
  onSetupEvent('setup.rePairingRequired', callback);
export const onSetupPairingCompleted = (callback: (payload: PairingCompletedPayload) => void) =>
  onSetupEvent('setup.pairingCompleted', callback);
