/**
 * The device-trust provider's state and the worker that refreshes it. Kept apart from React so
 * the merging of refresh requests and the decision flow can be followed (and tested) alone.
 */
import type { DeviceGroupChoicesFailure } from '@/api/daemon/members';
import { decisionFingerprint } from '@/components/device/device-group-presentation';
import type {
  DeviceGroupChoiceOutcome,
  DeviceGroupChoices,
  DeviceGroupDecision,
} from '@/components/device/device-trust-types';

export const DEVICE_STATE_CHANGED = 'device_state_changed';

export interface DeviceTrustState {
  deviceGroups: DeviceGroupChoices | null;
  loading: boolean;
  refreshError: string | null;
  refreshFailure: DeviceGroupChoicesFailure | null;
  decisionBusy: boolean;
  decisionError: string | null;
  localRemovalConfirmationIssueId: string | null;
  localRemovalConfirmationChoiceId: string | null;
  decision: DeviceGroupDecision | null;
  acknowledging: boolean;
}

export const initialDeviceTrustState: DeviceTrustState = {
  deviceGroups: null,
  loading: false,
  refreshError: null,
  refreshFailure: null,
  decisionBusy: false,
  decisionError: null,
  localRemovalConfirmationIssueId: null,
  localRemovalConfirmationChoiceId: null,
  decision: null,
  acknowledging: false,
};

export type DeviceTrustStateAction =
  | { type: 'refresh_started' }
  | { type: 'refresh_finished'; groups: DeviceGroupChoices }
  | { type: 'refresh_failed'; message: string; failure: DeviceGroupChoicesFailure }
  | { type: 'choice_started'; decision: DeviceGroupDecision }
  | { type: 'acknowledged' }
  | { type: 'confirmation_cancelled' }
  | { type: 'choice_outdated' }
  | { type: 'choice_finished'; outcome: DeviceGroupChoiceOutcome; issueId: string }
  | { type: 'choice_failed'; message: string };

const noConfirmation = { localRemovalConfirmationIssueId: null, localRemovalConfirmationChoiceId: null };

function fingerprintOf(groups: DeviceGroupChoices | null, issueId: string): string | null {
  const issue = groups?.issues.find((i) => i.issueId === issueId);
  return issue ? decisionFingerprint(issue) : null;
}

export function deviceTrustReducer(
  state: DeviceTrustState,
  action: DeviceTrustStateAction,
): DeviceTrustState {
  switch (action.type) {
    case 'refresh_started':
      return { ...state, loading: true };
    case 'refresh_finished': {
      const groups = action.groups;
      const keepError = state.decisionError === DEVICE_STATE_CHANGED && groups.issues.length > 0;
      const confirmId = state.localRemovalConfirmationIssueId;
      const before = confirmId ? fingerprintOf(state.deviceGroups, confirmId) : null;
      const after = confirmId ? fingerprintOf(groups, confirmId) : null;
      const keepConfirmation = before !== null && before === after;
      return {
        ...state,
        deviceGroups: groups,
        decision: state.acknowledging ? null : state.decision,
        acknowledging: false,
        loading: false,
        refreshError: null,
        refreshFailure: null,
        decisionError: keepError ? state.decisionError : null,
        localRemovalConfirmationIssueId: keepConfirmation ? confirmId : null,
      };
    }
    case 'refresh_failed':
      return {
        ...state,
        loading: false,
        acknowledging: false,
        refreshError: action.message,
        refreshFailure: action.failure,
        decisionError: state.acknowledging ? action.message : state.decisionError,
      };
    case 'choice_started':
      return { ...state, decisionBusy: true, decisionError: null, decision: action.decision };
    case 'acknowledged':
      return { ...state, acknowledging: true, ...noConfirmation };
    case 'confirmation_cancelled':
      return { ...state, ...noConfirmation };
    case 'choice_outdated':
      return { ...state, decisionError: DEVICE_STATE_CHANGED, ...noConfirmation };
    case 'choice_finished': {
      if (action.outcome === 'local_device_confirmation_required') {
        const present = state.deviceGroups?.issues.some((i) => i.issueId === action.issueId) ?? false;
        return {
          ...state,
          decisionBusy: false,
          decision: null,
          localRemovalConfirmationChoiceId: state.decision?.choiceId ?? null,
          localRemovalConfirmationIssueId: present ? action.issueId : null,
        };
      }
      if (action.outcome === 'state_changed')
        return {
          ...state,
          decisionBusy: false,
          decision: null,
          decisionError: DEVICE_STATE_CHANGED,
          ...noConfirmation,
        };
      return {
        ...state,
        decisionBusy: false,
        decision: state.decision ? { ...state.decision, outcome: action.outcome } : null,
        ...noConfirmation,
      };
    }
    case 'choice_failed':
      return {
        ...state,
        decisionBusy: false,
        decisionError: action.message,
        decision: state.decision ? { ...state.decision, outcome: 'uncertain' } : null,
      };
    default:
      return state;
  }
}

export interface DeviceTrustDeps {
  query(): Promise<DeviceGroupChoices>;
  submit(body: {
    issueId: string;
    choiceId: string;
    expectedRevision: number;
    confirmLocalRemoval: boolean;
  }): Promise<{ outcome: DeviceGroupChoiceOutcome }>;
  classify(error: unknown): DeviceGroupChoicesFailure;
  apply(action: DeviceTrustStateAction): void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * One refresh worker at a time; requests made while it runs are folded into it. A result older
 * than a revision an event announced is followed at once by another query.
 */
export class DeviceTrustController {
  private loaded: DeviceGroupChoices | null = null;
  private worker: Promise<void> | null = null;
  private forcePending = false;
  private requiredRevision = 0;
  private choosing = false;

  constructor(private readonly deps: DeviceTrustDeps) {}

  get lastLoaded(): DeviceGroupChoices | null {
    return this.loaded;
  }

  requestRefresh(force: boolean, requiredRevision = 0): Promise<void> {
    if (force) this.forcePending = true;
    this.requiredRevision = Math.max(this.requiredRevision, requiredRevision);
    if (this.worker) return this.worker;
    const worker = this.run().finally(() => {
      if (this.worker === worker) this.worker = null;
    });
    this.worker = worker;
    return worker;
  }

  private async run(): Promise<void> {
    for (;;) {
      const loadedRevision = this.loaded ? this.loaded.revision : -1;
      if (!this.forcePending && this.requiredRevision <= loadedRevision) return;
      this.forcePending = false;
      const attemptRevision = this.requiredRevision;
      this.deps.apply({ type: 'refresh_started' });
      try {
        const groups = await this.deps.query();
        this.loaded = groups;
        this.deps.apply({ type: 'refresh_finished', groups });
      } catch (error) {
        this.deps.apply({
          type: 'refresh_failed',
          message: messageOf(error),
          failure: this.deps.classify(error),
        });
        if (!this.forcePending && this.requiredRevision <= attemptRevision) return;
      }
    }
  }

  /** `shown` is the groups the user chose on. */
  async choose(
    shown: DeviceGroupChoices | null,
    issueId: string,
    choiceId: string,
    confirmLocalRemoval: boolean,
  ) {
    const loaded = this.loaded;
    if (!loaded || !shown || this.choosing) return;
    const issue = shown.issues.find((i) => i.issueId === issueId);
    if (!issue || !issue.choices.some((c) => c.choiceId === choiceId)) return;
    if (loaded.revision !== shown.revision) {
      await this.requestRefresh(true);
      this.deps.apply({ type: 'choice_outdated' });
      return;
    }
    this.choosing = true;
    this.deps.apply({
      type: 'choice_started',
      decision: { groups: shown, issueId, choiceId, outcome: 'submitting' },
    });
    try {
      let outcome: DeviceGroupChoiceOutcome;
      try {
        outcome = (
          await this.deps.submit({ issueId, choiceId, expectedRevision: shown.revision, confirmLocalRemoval })
        ).outcome;
      } catch (error) {
        await this.requestRefresh(true);
        this.deps.apply({ type: 'choice_failed', message: messageOf(error) });
        return;
      }
      await this.requestRefresh(true);
      this.deps.apply({ type: 'choice_finished', outcome, issueId });
    } finally {
      this.choosing = false;
    }
  }
}
