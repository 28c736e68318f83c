/**
 * The text a failed unlock shows. Only the error's code is read: raw texts from the shell or the
 * daemon could carry anything, and never reach the screen.
 */
const KEYS: Readonly<Record<string, string>> = {
  WRONG_PASSPHRASE: 'unlock.errors.wrongPassphrase',
  CORRUPTED_KEY_MATERIAL: 'profileRecovery.corrupt',
  SETUP_NOT_COMPLETED: 'unlock.errors.setupNotCompleted',
  SPACE_NOT_INITIALIZED: 'unlock.errors.spaceNotInitialized',
  PROFILE_RECOVERY_PARTIAL: 'profileRecovery.partial',
  PROFILE_RECOVERY_UNSUPPORTED: 'profileRecovery.unsupported',
  PROFILE_RECOVERY_PERSISTENCE_FAILED: 'profileRecovery.persistenceFailed',
  PROFILE_RECOVERY_REQUIRED: 'profileRecovery.description',
  INTERNAL: 'unlock.errors.internal',
};

export function contentUnlockErrorKey(error: unknown): string {
  const code =
    typeof error === 'object' && error !== null && 'code' in error
      ? String((error as { code: unknown }).code)
      : '';
  // Own keys only: a code such as "toString" must not find Object.prototype's members.
  return Object.prototype.hasOwnProperty.call(KEYS, code) ? KEYS[code]! : 'unlock.errors.internal';
}
