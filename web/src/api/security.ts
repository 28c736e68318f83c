import * as encryption from './daemon/encryption';
import { errorBodyOf } from './daemon/errors';
import { createLogger } from '@/lib/logger';

const log = createLogger('security');

export type UnlockSpaceError =
  | { code: 'SETUP_NOT_COMPLETED' | 'SPACE_NOT_INITIALIZED' | 'WRONG_PASSPHRASE' | 'CORRUPTED_KEY_MATERIAL' }
  | { code: 'INTERNAL'; message: string }
  | { code: 'FACADE_UNAVAILABLE' };

export type FactoryResetError =
  | { code: 'KEY_MATERIAL_WIPE_FAILED' | 'STORAGE_FAILED' | 'INTERNAL'; message: string }
  | { code: 'FACADE_UNAVAILABLE' };

const hasStringCode = (value: unknown): value is { code: string } =>
  typeof value === 'object' && value !== null && typeof (value as { code?: unknown }).code === 'string';

/** Whether a rejection is one of the passphrase unlock's own errors (any object with a text `code`). */
export const isUnlockSpaceError = (value: unknown): value is UnlockSpaceError => hasStringCode(value);

/** Whether a rejection is one of the factory reset's own errors (any object with a text `code`). */
export const isFactoryResetError = (value: unknown): value is FactoryResetError => hasStringCode(value);

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function mapUnlockError(error: unknown): UnlockSpaceError {
  const body = errorBodyOf(error);
  switch (body?.code) {
    case 'SETUP_NOT_COMPLETED':
    case 'SPACE_NOT_INITIALIZED':
    case 'WRONG_PASSPHRASE':
    case 'CORRUPTED_KEY_MATERIAL':
      return { code: body.code };
    case 'INTERNAL':
      return { code: 'INTERNAL', message: body.message || 'unlock failed' };
    case 'runtime_unavailable':
      return { code: 'FACADE_UNAVAILABLE' };
    default:
      return { code: 'INTERNAL', message: messageOf(error) };
  }
}

export function mapFactoryResetError(error: unknown): FactoryResetError {
  const body = errorBodyOf(error);
  switch (body?.code) {
    case 'KEY_MATERIAL_WIPE_FAILED':
    case 'STORAGE_FAILED':
    case 'INTERNAL':
      return { code: body.code, message: body.message ?? '' };
    case 'runtime_unavailable':
      return { code: 'FACADE_UNAVAILABLE' };
    default:
      return { code: 'INTERNAL', message: messageOf(error) };
  }
}

export async function unlockEncryptionSession(): Promise<boolean> {
  try {
    return await encryption.trySilentUnlock();
  } catch (error) {
    log.warn({ error: String(error) }, 'Silent unlock failed — caller should fall back to passphrase prompt');
    throw error;
  }
}

export async function unlockSpaceWithPassphrase(passphrase: string): Promise<{ spaceId: string }> {
  try {
    return await encryption.unlockSpaceWithPassphrase(passphrase);
  } catch (error) {
    const mapped = mapUnlockError(error);
    if (mapped.code === 'WRONG_PASSPHRASE')
      log.info('unlock_space_with_passphrase rejected: wrong passphrase');
    else log.warn({ code: mapped.code }, 'unlock_space_with_passphrase failed');
    throw mapped;
  }
}

export async function resetSpace(): Promise<void> {
  try {
    await encryption.factoryResetSpace();
  } catch (error) {
    const mapped = mapFactoryResetError(error);
    log.warn({ code: mapped.code }, 'factory_reset_space failed');
    throw mapped;
  }
}
