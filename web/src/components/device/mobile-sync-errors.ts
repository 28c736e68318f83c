/**
 * Texts of the mobile-sync service's error codes: one translation for the settings path and the
 * page, and the classification the registration and edit forms use to put an error under its
 * field.
 */
import { isMobileSyncError, type MobileSyncError } from '@/api/mobile-sync';

type Translate = (key: string, options?: Record<string, unknown>) => string;

const E = 'devices.mobileSync.errors';
const F = 'devices.mobileSync.form.errors';

function messageOf(error: unknown): string {
  if (typeof error === 'object' && error !== null) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
    const code = (error as { code?: unknown }).code;
    if (typeof code === 'string' && code) return code;
  }
  if (error instanceof Error) return error.message;
  return String(error);
}

/** A code's own message, else the code itself: "Error: FOO" says more than "Error: ". */
function codeMessage(error: MobileSyncError): string {
  return typeof error.message === 'string' && error.message ? error.message : error.code;
}

const textOf = (value: unknown) => (value === undefined || value === null ? '' : String(value));

// The union of the page's and the settings path's codes; none is worded two ways.
const TRANSLATED: Partial<Record<MobileSyncError['code'], (error: MobileSyncError, t: Translate) => string>> =
  {
    FACADE_UNAVAILABLE: (_e, t) => t(`${E}.facadeUnavailable`),
    LAN_LISTENER_DISABLED: (_e, t) => t(`${E}.lanListenerDisabled`),
    DEVICE_NOT_FOUND: (_e, t) => t(`${E}.deviceNotFound`),
    INVALID_LAN_PARAMETER: (e, t) => t(`${E}.invalidLanParameter`, { reason: textOf(e.reason ?? e.message) }),
    PERSISTENCE_FAILED: (e, t) => t(`${E}.persistenceFailed`, { message: textOf(e.message) }),
    SETTINGS_LOAD_FAILED: (e, t) => t(`${E}.settingsLoadFailed`, { message: textOf(e.message) }),
    SETTINGS_SAVE_FAILED: (e, t) => t(`${E}.settingsSaveFailed`, { message: textOf(e.message) }),
    ENDPOINT_INFO_FAILED: (e, t) => t(`${E}.endpointInfoFailed`, { message: textOf(e.message) }),
    LAN_PROBE_FAILED: (e, t) => t(`${E}.lanProbeFailed`, { message: textOf(e.message) }),
  };

export function translateMobileSyncError(t: Translate, error: unknown): string {
  if (!isMobileSyncError(error)) return t(`${E}.unknown`, { message: messageOf(error) });
  const translate = TRANSLATED[error.code];
  return translate ? translate(error, t) : t(`${E}.unknown`, { message: codeMessage(error) });
}

export type MobileFormField = 'label' | 'username' | 'password';
export type MobileFormError =
  { kind: 'field'; field: MobileFormField; message: string } | { kind: 'form'; message: string };

/** Where a registration (`register`) or edit (`edit`) failure shows, and with which text. */
export function classifyMobileFormError(
  t: Translate,
  error: unknown,
  form: 'register' | 'edit',
): MobileFormError {
  const field = (name: MobileFormField, message: string): MobileFormError => ({
    kind: 'field',
    field: name,
    message,
  });
  const banner = (message: string): MobileFormError => ({ kind: 'form', message });
  if (!isMobileSyncError(error)) return banner(t(`${E}.unknown`, { message: messageOf(error) }));
  const e = error;
  const registering = form === 'register';
  switch (e.code) {
    case 'LABEL_EMPTY':
      return field('label', t(`${F}.labelEmpty`));
    case 'LABEL_TOO_LONG':
      return field('label', t(`${F}.labelTooLong`, { max: textOf(e.max) }));
    case 'USERNAME_TAKEN':
      return field('username', t(`${F}.usernameTaken`, { username: textOf(e.username) }));
    case 'USERNAME_TOO_SHORT':
      return field('username', t(`${F}.usernameTooShort`, { min: textOf(e.min), got: textOf(e.got) }));
    case 'USERNAME_TOO_LONG':
      return field('username', t(`${F}.usernameTooLong`, { max: textOf(e.max), got: textOf(e.got) }));
    case 'USERNAME_MUST_START_WITH_LETTER':
      return field('username', t(`${F}.usernameMustStartWithLetter`));
    case 'USERNAME_CONTAINS_FORBIDDEN_CHARS':
      return field('username', t(`${F}.usernameForbiddenChars`));
    case 'PASSWORD_TOO_SHORT':
      return field('password', t(`${F}.passwordTooShort`, { min: textOf(e.min) }));
    case 'PASSWORD_TOO_LONG':
      return field('password', t(`${F}.passwordTooLong`, { max: textOf(e.max) }));
    case 'PASSWORD_HASH_FAILED':
      return banner(t(`${F}.passwordHashFailed`, { message: textOf(e.message) }));
    case 'PERSISTENCE_FAILED':
      return banner(t(`${E}.persistenceFailed`, { message: textOf(e.message) }));
    case 'FACADE_UNAVAILABLE':
      return banner(t(`${E}.facadeUnavailable`));
    case 'DEVICE_NOT_FOUND':
      if (!registering) return banner(t(`${E}.deviceNotFound`));
      break;
    case 'LAN_LISTENER_DISABLED':
      if (registering) return banner(t(`${E}.lanListenerDisabled`));
      break;
    case 'QR_RENDER_FAILED':
      if (registering) return banner(t(`${F}.qrRenderFailed`, { message: textOf(e.message) }));
      break;
    case 'SETTINGS_LOAD_FAILED':
      if (registering) return banner(t(`${E}.settingsLoadFailed`, { message: textOf(e.message) }));
      break;
    case 'NO_LAN_INTERFACE_AVAILABLE':
      if (registering) return banner(t(`${F}.noLanInterface`));
      break;
    case 'LAN_PROBE_FAILED':
      if (registering) return banner(t(`${E}.lanProbeFailed`, { message: textOf(e.message) }));
      break;
  }
  return banner(t(`${E}.unknown`, { message: codeMessage(e) }));
}
