/** The result of a join, a space switch or a cancelled join, and the end reasons of a join. */
export interface JoinedSpace {
  sponsorDeviceId: string;
  sponsorIdentityFingerprint: string;
  spaceId: string;
  selfDeviceId: string;
  selfIdentityFingerprint: string;
  migratedRecords?: number | null;
  preservedUnreadableRecords?: number | null;
}

export type JoinSpaceResponse =
  | { status: 'active'; joinId: string; joinedSpace: JoinedSpace; peerUpgradeRequired?: boolean }
  | {
      status: 'pending';
      joinId: string;
      targetSpaceId: string | null;
      sponsorDeviceId: string | null;
      sponsorIdentityFingerprint: string | null;
      cancelRequested: boolean;
      peerUpgradeRequired?: boolean;
    }
  | {
      status: 'processing';
      joinId: string;
      targetSpaceId: string | null;
      sponsorDeviceId: string | null;
      sponsorIdentityFingerprint: string | null;
      peerUpgradeRequired?: boolean;
    }
  | {
      status: 'needs_attention';
      joinId: string;
      reason: 'outcome_cannot_be_proven';
      recovery: string;
      nextRetryAtMs: number | null;
    }
  | { status: 'rejected'; joinId: string; reason: string }
  | { status: 'terminated'; joinId: string; reason: 'cancelled' | 'expired' | 'superseded' };

export type JoinSpaceEndReason = string;

export function isJoinInFlight(
  join: JoinSpaceResponse,
): join is Extract<JoinSpaceResponse, { status: 'pending' | 'processing' }> {
  return join.status === 'pending' || join.status === 'processing';
}

/** The reason a join ended, or null while it is in flight or active. */
export function joinEndReason(join: JoinSpaceResponse): JoinSpaceEndReason | null {
  if (join.status === 'needs_attention' || join.status === 'rejected' || join.status === 'terminated')
    return join.reason;
  return null;
}
