/**
 * Texts of a device-group decision, with devices named so that namesakes can still be told apart,
 * and a fingerprint that changes only when the decision itself does.
 */
import type { DeviceGroupChoices, DeviceGroupIssue } from './device-trust-types';

type Translate = (key: string, options?: Record<string, unknown>) => string;

const P = 'deviceTrust.presentation';
const REASON_KINDS = [
  'pending_removal',
  'different_removals',
  'removal_decision_disagreement',
  'diverged_history',
];

export interface ChoicePresentation {
  id: string;
  title: string;
  summary: string;
  members: string;
  membersIncomplete: boolean;
  paused: string;
  pending: string;
  scope: string;
  rejoin: string;
  impactKnown: boolean;
  removesLocal: boolean;
}

export interface DeviceGroupPresentation {
  localName: string;
  localRemovalTitle: string | null;
  reason: string;
  detailsIncomplete: boolean;
  choices: ChoicePresentation[];
}

function lower(text: string): string {
  try {
    return text.toLocaleLowerCase();
  } catch {
    return text.toLowerCase();
  }
}

const aliasOf = (name: string) => lower(name.trim());

class NameRegistry {
  private readonly names = new Map<string, string>();
  private readonly idsByAlias = new Map<string, Set<string>>();

  record(deviceId: string | undefined, name: string | null | undefined): void {
    if (typeof deviceId !== 'string') return;
    const text = typeof name === 'string' ? name : '';
    this.names.set(deviceId, text);
    const alias = aliasOf(text);
    let ids = this.idsByAlias.get(alias);
    if (!ids) this.idsByAlias.set(alias, (ids = new Set()));
    ids.add(deviceId);
  }

  label(deviceId: string, supplied: string | null | undefined, t: Translate): string {
    const name = (
      typeof supplied === 'string' && supplied ? supplied : (this.names.get(deviceId) ?? '')
    ).trim();
    const namesakes = [...(this.idsByAlias.get(aliasOf(name)) ?? [])];
    const duplicate = namesakes.length > 1;
    if (name && !duplicate) return name;
    const others = namesakes.filter((id) => id !== deviceId);
    let length = 4;
    while (length < deviceId.length && others.some((id) => id.endsWith(deviceId.slice(-length)))) length += 2;
    const suffix = (length >= deviceId.length ? deviceId : deviceId.slice(-length)).toUpperCase();
    return `${name || t(`${P}.unnamed`)} · ${suffix}`;
  }
}

export function presentDeviceGroups(groups: DeviceGroupChoices, t: Translate): DeviceGroupPresentation {
  const issue = groups.issues[0];
  const snapshot = groups.deviceTrust;
  const localId = snapshot.localDeviceId;
  const registry = new NameRegistry();
  for (const device of snapshot.devices ?? []) registry.record(device.deviceId, device.displayName);
  for (const choice of issue?.choices ?? [])
    for (const member of choice.members ?? []) registry.record(member.deviceId, member.displayName);
  const reason = issue?.reason ?? null;
  for (const change of reason?.changes ?? []) {
    registry.record(change.actor?.deviceId, change.actor?.displayName);
    registry.record(change.target?.deviceId, change.target?.displayName);
  }
  for (const decision of reason?.decisions ?? []) {
    registry.record(decision.device?.deviceId, decision.device?.displayName);
    registry.record(decision.target?.deviceId, decision.target?.displayName);
  }

  const separator = t('deviceTrust.listSeparator');
  const label = (id: string, name?: string | null) => registry.label(id, name, t);
  const labelList = (ids: string[] | undefined) =>
    [...new Set(ids ?? [])].map((id) => label(id)).join(separator);

  const localRemoval =
    reason?.kind === 'pending_removal'
      ? (reason.changes.find((c) => c.kind === 'removed_device' && c.target?.deviceId === localId) ?? null)
      : null;

  const facts = (reason?.changes ?? []).map((change) =>
    t(change.kind === 'removed_device' ? `${P}.removed` : `${P}.added`, {
      actor: label(change.actor.deviceId, change.actor.displayName),
      target: label(change.target.deviceId, change.target.displayName),
    }),
  );
  const decisions = (reason?.decisions ?? []).map((decision) =>
    t(decision.decision === 'accepted' ? `${P}.accepted` : `${P}.rejected`, {
      actor: label(decision.device.deviceId, decision.device.displayName),
      target: label(decision.target.deviceId, decision.target.displayName),
    }),
  );
  const kind = reason && REASON_KINDS.includes(reason.kind) ? reason.kind : 'unknown';
  const paragraph =
    reason?.kind === 'pending_removal' && facts.length > 0
      ? facts.join(' ')
      : [t(`${P}.reason.${kind}`), ...facts, ...decisions].join(' ');

  const localName = label(localId);
  const choices = (issue?.choices ?? []).map((choice): ChoicePresentation => {
    const impact = choice.impact ?? null;
    const removesByImpact = impact?.localDeviceOutcome === 'removed';
    const pausedIds = impact?.pausedDeviceIds ?? [];
    const title =
      localRemoval && removesByImpact
        ? t(`${P}.leave`)
        : localRemoval && choice.isCurrentGroup
          ? t(`${P}.keep`)
          : choice.choiceId === 'apply' && reason?.kind === 'pending_removal'
            ? t('deviceTrust.modal.applyTitle')
            : choice.isCurrentGroup
              ? t('deviceTrust.modal.stayTitle')
              : t('deviceTrust.modal.useGroupTitle');
    const summary =
      localRemoval && removesByImpact
        ? t(`${P}.leaveEffect`)
        : localRemoval && choice.isCurrentGroup && pausedIds.length > 0
          ? t(`${P}.keepEffect`, { names: labelList(pausedIds) })
          : pausedIds.length > 0
            ? t(`${P}.paused`, { names: labelList(pausedIds) })
            : '';
    const names = new Map((choice.members ?? []).map((m) => [m.deviceId, m.displayName]));
    const memberLabels = (choice.memberDeviceIds ?? []).map((id) => {
      const text = label(id, names.get(id));
      return id === localId ? t(`${P}.localMember`, { name: text }) : text;
    });
    const members =
      memberLabels.length > 0
        ? memberLabels.join(separator)
        : choice.membersComplete
          ? t('deviceTrust.modal.noDevices')
          : t(`${P}.membersUnknown`);
    return {
      id: choice.choiceId,
      title,
      summary,
      members,
      membersIncomplete: choice.membersComplete === false,
      paused: impact ? labelList(impact.pausedDeviceIds) : '',
      pending: impact ? labelList(impact.pendingConfirmationDeviceIds) : '',
      scope: impact ? labelList(impact.syncScopeDeviceIds) : '',
      rejoin: impact ? labelList(impact.requiresRejoinDeviceIds) : '',
      impactKnown: impact !== null,
      removesLocal: removesByImpact || choice.requiresRePairing === true,
    };
  });

  return {
    localName,
    localRemovalTitle: localRemoval
      ? t(`${P}.localRemovalTitle`, {
          actor: label(localRemoval.actor.deviceId, localRemoval.actor.displayName),
        })
      : null,
    reason: paragraph,
    detailsIncomplete: reason !== null && reason.detailsComplete === false,
    choices,
  };
}

/** Names, the current-group flag, pending confirmations and the revision are left out on purpose. */
export function decisionFingerprint(issue: DeviceGroupIssue): string {
  const reason = issue.reason ?? null;
  return JSON.stringify([
    issue.issueId,
    (issue.choices ?? []).map((choice) => [
      choice.choiceId,
      choice.memberDeviceIds ?? [],
      choice.membersComplete,
      choice.impact
        ? [
            choice.impact.localDeviceOutcome,
            choice.impact.syncScopeDeviceIds ?? [],
            choice.impact.pausedDeviceIds ?? [],
            choice.impact.requiresRejoinDeviceIds ?? [],
          ]
        : null,
      choice.requiresRePairing,
    ]),
    reason
      ? [
          reason.kind,
          reason.detailsComplete,
          (reason.changes ?? []).map((c) => [c.actor?.deviceId, c.target?.deviceId, c.kind, c.side ?? null]),
          (reason.decisions ?? []).map((d) => [d.device?.deviceId, d.target?.deviceId, d.decision]),
        ]
      : null,
  ]);
}
