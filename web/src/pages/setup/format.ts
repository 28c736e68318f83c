/** The peer's short identifier on the pairing summary. */
export function shortDeviceId(id: string | null | undefined): string {
  if (!id) return '---';
  if (id.length <= 14) return id;
  return `${id.slice(0, 6)}...${id.slice(-4)}`;
}

/** Remaining invitation time as two-digit minutes and seconds. */
export function formatRemaining(ms: number): string {
  const seconds = Math.max(0, Math.ceil(ms / 1000));
  return `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The invitation bar's share: a longer-lived invitation starts full. */
export function remainingShare(remainingMs: number, defaultTtlMs: number): number {
  const remaining = Math.max(0, remainingMs);
  return remaining / Math.max(defaultTtlMs, remaining);
}

/** The file name of a chosen path; a path ending in a separator is shown whole. */
export function fileNameOf(path: string): string {
  const last = path.split(/[\\/]/).pop();
  return last ? last : path;
}

export const REDEEM_ERROR_KEYS: Record<string, string> = {
  invitation_not_found: 'invitationNotFound',
  invitation_expired: 'invitationExpired',
  passphrase_mismatch: 'passphraseMismatch',
  sponsor_unreachable: 'sponsorUnreachable',
  sponsor_rejected: 'sponsorRejected',
  sponsor_declined: 'sponsorDeclined',
  sponsor_upgrade_required: 'sponsorUpgradeRequired',
  timeout: 'timeout',
  connection_lost: 'connectionLost',
  service_unavailable: 'serviceUnavailable',
  device_name_required: 'deviceNameRequired',
};

/** Kinds after which the one-time invitation is spent, so both fields are cleared. */
export const REDEEM_CONSUMING_KINDS = new Set([
  'invitation_not_found',
  'invitation_expired',
  'sponsor_rejected',
  'passphrase_mismatch',
]);

export const INITIALIZE_ERROR_KEYS: Record<string, string> = {
  passphrase_mismatch: 'passphraseMismatch',
  device_name_required: 'deviceNameRequired',
  already_initialized: 'alreadyInitialized',
  already_setup: 'alreadyInitialized',
  service_unavailable: 'serviceUnavailable',
};

