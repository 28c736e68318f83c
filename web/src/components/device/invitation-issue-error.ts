/** Why the daemon could not issue an invitation, and whether asking again can help. */

export type IssueInvitationErrorKind =
  | 'network_not_started'
  | 'no_publishable_address'
  | 'local_publication_failed'
  | 'directory_transport_failed'
  | 'directory_rejected'
  | 'directory_invalid_response'
  | 'service_unavailable'
  | 'internal';

export const ISSUE_ERROR_KEYS: Record<string, string> = {
  network_not_started: 'networkNotStarted',
  no_publishable_address: 'noPublishableAddress',
  local_publication_failed: 'localPublicationFailed',
  directory_transport_failed: 'directoryTransportFailed',
  directory_rejected: 'directoryRejected',
  directory_invalid_response: 'directoryInvalidResponse',
  service_unavailable: 'serviceUnavailable',
  internal: 'internal',
};

export const ISSUE_NOT_RETRYABLE = new Set(['directory_rejected', 'internal']);

export function invitationIssueErrorKey(kind: string): string {
  return `setup.invitationIssue.errors.${ISSUE_ERROR_KEYS[kind] ?? 'internal'}`;
}

export function isInvitationIssueRetryable(kind: string): boolean {
  return !ISSUE_NOT_RETRYABLE.has(kind) && kind in ISSUE_ERROR_KEYS;
}
