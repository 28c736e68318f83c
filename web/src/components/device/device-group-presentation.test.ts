import { describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { decisionFingerprint, presentDeviceGroups } from './device-group-presentation';
import type { DeviceGroupChoices, DeviceGroupIssue } from './device-trust-types';

const t = i18n.getFixedT('en-US');

function groups(
  issue: DeviceGroupIssue,
  devices: { deviceId: string; displayName: string }[],
): DeviceGroupChoices {
  return {
    revision: 1,
    issues: [issue],
    deviceTrust: {
      localDeviceId: 'local-1111',
      devices: devices.map((d) => ({
        ...d,
        isLocal: d.deviceId === 'local-1111',
        membership: 'active',
        groupRelationship: 'in_group',
        compatibility: 'compatible',
      })),
    },
  };
}

const impact = (extra: Partial<NonNullable<DeviceGroupIssue['choices'][0]['impact']>> = {}) => ({
  localDeviceOutcome: 'kept',
  syncScopeDeviceIds: [],
  pausedDeviceIds: [],
  requiresRejoinDeviceIds: [],
  pendingConfirmationDeviceIds: [],
  ...extra,
});

describe('device labels', () => {
  it('tells namesakes apart by case and blanks, growing the suffix until it differs', () => {
    const issue: DeviceGroupIssue = {
      issueId: 'i',
      choices: [
        {
          choiceId: 'c',
          memberDeviceIds: ['aaaa-00001234', 'bbbb-99001234', 'unique-id', 'nameless-abcd'],
          membersComplete: true,
          isCurrentGroup: false,
          requiresRePairing: false,
          impact: impact(),
        },
      ],
    };
    const view = presentDeviceGroups(
      groups(issue, [
        { deviceId: 'local-1111', displayName: 'Desk' },
        { deviceId: 'aaaa-00001234', displayName: 'Laptop' },
        { deviceId: 'bbbb-99001234', displayName: ' laptop ' },
        { deviceId: 'unique-id', displayName: 'Phone' },
        { deviceId: 'nameless-abcd', displayName: '' },
      ]),
      t,
    );
    expect(view.choices[0]!.members).toBe(
      'Laptop · 00001234, laptop · 99001234, Phone, Unnamed device · ABCD',
    );
    expect(view.localName).toBe('Desk');
  });

  it('names a pending removal of this device and its leave choice', () => {
    const issue: DeviceGroupIssue = {
      issueId: 'i',
      reason: {
        kind: 'pending_removal',
        detailsComplete: true,
        changes: [
          {
            actor: { deviceId: 'other-2222', displayName: 'Office' },
            target: { deviceId: 'local-1111', displayName: 'Desk' },
            kind: 'removed_device',
          },
        ],
        decisions: [],
      },
      choices: [
        {
          choiceId: 'apply',
          memberDeviceIds: [],
          membersComplete: true,
          isCurrentGroup: false,
          requiresRePairing: false,
          impact: impact({ localDeviceOutcome: 'removed' }),
        },
        {
          choiceId: 'keep',
          memberDeviceIds: ['local-1111', 'other-2222'],
          membersComplete: true,
          isCurrentGroup: true,
          requiresRePairing: false,
          impact: impact({ pausedDeviceIds: ['other-2222'] }),
        },
      ],
    };
    const view = presentDeviceGroups(groups(issue, [{ deviceId: 'local-1111', displayName: 'Desk' }]), t);
    expect(view.localRemovalTitle).toBe('Office wants to remove this device');
    expect(view.reason).toBe('Office proposed removing Desk.');
    expect(view.choices.map((c) => [c.title, c.summary, c.removesLocal])).toEqual([
      ['Leave the device group', 'Stop syncing with all devices.', true],
      ['Keep existing devices', 'Keep existing devices. Sync with Office will pause.', false],
    ]);
    expect(view.choices[0]!.members).toBe('None');
    expect(view.choices[1]!.members).toBe('Desk (this device), Office');
  });

  it('explains an issue without a reason and marks missing members and impacts', () => {
    const issue: DeviceGroupIssue = {
      issueId: 'i',
      choices: [
        {
          choiceId: 'x',
          memberDeviceIds: [],
          membersComplete: false,
          isCurrentGroup: true,
          requiresRePairing: true,
        },
      ],
    };
    const view = presentDeviceGroups(groups(issue, []), t);
    expect(view.reason).toBe('The device groups differ. There is not enough information to explain why.');
    expect(view.detailsIncomplete).toBe(false);
    expect(view.choices[0]).toMatchObject({
      title: 'Stay in the current device group',
      members: 'Member details are incomplete',
      impactKnown: false,
      removesLocal: true,
      paused: '',
    });
  });
});

describe('decisionFingerprint', () => {
  const base: DeviceGroupIssue = {
    issueId: 'i',
    choices: [
      {
        choiceId: 'c',
        memberDeviceIds: ['a'],
        membersComplete: true,
        members: [{ deviceId: 'a', displayName: 'Old name' }],
        isCurrentGroup: true,
        requiresRePairing: false,
        impact: impact({ pendingConfirmationDeviceIds: ['a'] }),
      },
    ],
  };
  it('ignores names, the current-group flag and pending confirmations', () => {
    const renamed: DeviceGroupIssue = {
      ...base,
      choices: [
        {
          ...base.choices[0]!,
          members: [{ deviceId: 'a', displayName: 'New name' }],
          isCurrentGroup: false,
          impact: impact(),
        },
      ],
    };
    expect(decisionFingerprint(renamed)).toBe(decisionFingerprint(base));
  });
  it('changes with the members of a choice', () => {
    const grown = { ...base, choices: [{ ...base.choices[0]!, memberDeviceIds: ['a', 'b'] }] };
    expect(decisionFingerprint(grown)).not.toBe(decisionFingerprint(base));
  });
});
