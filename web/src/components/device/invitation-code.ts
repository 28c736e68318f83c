/** The invitation code's format: six digits, shown and sent as "123-456". */

export const INVITATION_CODE_LENGTH = 6;
/** The lifetime assumed for a code whose issue time is not known. */
export const INVITATION_DEFAULT_TTL_MS = 300_000;

/** Six digits with any blanks or dashes become "123-456"; anything else comes back as given, never cut. */
export function formatInvitationCode(raw: string): string {
  const compact = raw.replace(/[\s-]/g, '');
  return new RegExp(`^\\d{${INVITATION_CODE_LENGTH}}$`).test(compact)
    ? `${compact.slice(0, 3)}-${compact.slice(3)}`
    : raw;
}

/** The form the daemon expects when a code is redeemed: the same as it is shown. */
export const normalizeInvitationCode = formatInvitationCode;
