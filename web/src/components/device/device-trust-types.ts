/** The daemon's device-group records as the pages read them. */

export interface DeviceRef {
  deviceId: string;
  displayName?: string | null;
}

export interface DeviceGroupChange {
  actor: DeviceRef;
  target: DeviceRef;
  kind: string;
  side?: string;
}

export interface DeviceGroupDecisionRecord {
  device: DeviceRef;
  target: DeviceRef;
  decision: 'accepted' | 'rejected' | string;
}

export interface DeviceGroupReason {
  kind: string;
  detailsComplete: boolean;
  changes: DeviceGroupChange[];
  decisions: DeviceGroupDecisionRecord[];
}

export interface DeviceGroupImpact {
  localDeviceOutcome: string;
  syncScopeDeviceIds: string[];
  pausedDeviceIds: string[];
  requiresRejoinDeviceIds: string[];
  pendingConfirmationDeviceIds: string[];
}

export interface DeviceGroupChoice {
  choiceId: string;
  memberDeviceIds: string[];
  membersComplete: boolean;
  members?: DeviceRef[];
  isCurrentGroup: boolean;
  requiresRePairing: boolean;
  impact?: DeviceGroupImpact | null;
}

export interface DeviceGroupIssue {
  issueId: string;
  choices: DeviceGroupChoice[];
  reason?: DeviceGroupReason | null;
}

export interface DeviceTrustRelationship {
  deviceId: string;
  displayName: string;
  isLocal: boolean;
  membership: string;
  groupRelationship: string;
  compatibility: string;
}

export interface SpaceDeviceUpdateStatusDto {
  phase: string;
  reason?: string | null;
}

export interface DeviceTrustSnapshot {
  localDeviceId: string;
  localMembership?: string;
  devices: DeviceTrustRelationship[];
  currentChange?: { changeId: string } | null;
  spaceDeviceUpdate?: SpaceDeviceUpdateStatusDto | null;
  inboundPairings?: unknown;
  currentJoin?: unknown;
}

export interface DeviceGroupChoices {
  revision: number;
  issues: DeviceGroupIssue[];
  deviceTrust: DeviceTrustSnapshot;
}

export type DeviceGroupChoiceOutcome =
  'state_changed' | 'local_device_confirmation_required' | 'pending' | 're_pairing_required' | (string & {});

export interface DeviceGroupDecision {
  groups: DeviceGroupChoices;
  issueId: string;
  choiceId: string;
  outcome: DeviceGroupChoiceOutcome | 'submitting' | 'uncertain';
}
