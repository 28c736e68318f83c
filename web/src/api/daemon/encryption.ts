import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';
import { errorBodyOf, isDaemonApiError } from './errors';

export interface EncryptionState {
  initialized: boolean;
  sessionReady: boolean;
}

export function getEncryptionState(): Promise<EncryptionState> {
  return daemonClient.callEnveloped(() => sdk.getEncryptionState({ throwOnError: true }));
}

export async function trySilentUnlock(): Promise<boolean> {
  const reply = await daemonClient.callEnveloped<{ success: boolean }>(() =>
    sdk.unlockEncryptionSession({ throwOnError: true }),
  );
  return reply.success;
}

export function unlockSpaceWithPassphrase(passphrase: string): Promise<{ spaceId: string }> {
  return daemonClient.callEnveloped(() =>
    sdk.unlockSpaceWithPassphrase({ body: { passphrase }, throwOnError: true }),
  );
}

export async function changeEncryptionPassphrase(
  passphrase: string,
  passphraseConfirmation: string,
): Promise<void> {
  await daemonClient.callSdk(() =>
    sdk.changeEncryptionPassphrase({ body: { passphrase, passphraseConfirmation }, throwOnError: true }),
  );
}

export async function factoryResetSpace(): Promise<void> {
  await daemonClient.callSdk(() => sdk.factoryResetSpace({ throwOnError: true }));
}

const CHANGE_PASSPHRASE_CODES = [
  'PASSPHRASE_MISMATCH',
  'MULTIPLE_DEVICES',
  'SPACE_LOCKED',
  'MEMBERSHIP_RECOVERY_REQUIRED',
  'RECOVERY_REQUIRED',
  'runtime_unavailable',
] as const;
export type ChangePassphraseErrorCode = (typeof CHANGE_PASSPHRASE_CODES)[number];

export function getChangePassphraseErrorCode(error: unknown): ChangePassphraseErrorCode | null {
  if (!isDaemonApiError(error)) return null;
  const code = errorBodyOf(error)?.code;
  return (CHANGE_PASSPHRASE_CODES as readonly string[]).includes(code ?? '')
    ? (code as ChangePassphraseErrorCode)
    : null;
}
