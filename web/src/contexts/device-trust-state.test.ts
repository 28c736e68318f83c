import { describe, expect, it } from 'vitest';
import type { DeviceGroupChoices, DeviceGroupIssue } from '@/components/device/device-trust-types';
import {
  DEVICE_STATE_CHANGED,
  DeviceTrustController,
  deviceTrustReducer,
  initialDeviceTrustState,
  type DeviceTrustState,
  type DeviceTrustStateAction,
} from './device-trust-state';

const issue = (issueId: string, members = ['a']): DeviceGroupIssue => ({
  issueId,
  choices: [
    {
      choiceId: 'stay',
      memberDeviceIds: members,
      membersComplete: true,
      isCurrentGroup: true,
      requiresRePairing: false,
    },
    {
      choiceId: 'leave',
      memberDeviceIds: [],
      membersComplete: true,
      isCurrentGroup: false,
      requiresRePairing: true,
    },
  ],
});
const choices = (revision: number, issues: DeviceGroupIssue[] = []): DeviceGroupChoices => ({
  revision,
  issues,
  deviceTrust: { localDeviceId: 'me', devices: [] },
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** A controller whose queries answer when the test says so. */
function harness() {
  const pending: ReturnType<typeof deferred<DeviceGroupChoices>>[] = [];
  const submits: unknown[] = [];
  let submitAnswer: () => Promise<{ outcome: string }> = async () => ({ outcome: 'applied' });
  let state: DeviceTrustState = initialDeviceTrustState;
  const applied: DeviceTrustStateAction['type'][] = [];
  const controller = new DeviceTrustController({
    query: () => {
      const d = deferred<DeviceGroupChoices>();
      pending.push(d);
      return d.promise;
    },
    submit: (body) => {
      submits.push(body);
      return submitAnswer();
    },
    classify: () => 'unavailable',
    apply: (action) => {
      applied.push(action.type);
      state = deviceTrustReducer(state, action);
    },
  });
  const settle = async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  };
  return {
    controller,
    pending,
    submits,
    applied,
    get state() {
      return state;
    },
    answerSubmit(fn: () => Promise<{ outcome: string }>) {
      submitAnswer = fn;
    },
    async answer(value: DeviceGroupChoices | Error) {
      const d = pending.shift()!;
      if (value instanceof Error) d.reject(value);
      else d.resolve(value);
      await settle();
    },
    settle,
  };
}

describe('refresh worker', () => {
  it('skips a revision already loaded and forces without one', async () => {
    const h = harness();
    const first = h.controller.requestRefresh(true);
    await h.answer(choices(7));
    await first;
    await h.controller.requestRefresh(false, 7);
    await h.controller.requestRefresh(false, 5);
    expect(h.pending).toHaveLength(0);
    const forced = h.controller.requestRefresh(true);
    expect(h.pending).toHaveLength(1);
    await h.answer(choices(7));
    await forced;
  });

  it('folds three requests during one query into one more query', async () => {
    const h = harness();
    const worker = h.controller.requestRefresh(true);
    h.controller.requestRefresh(false, 3);
    h.controller.requestRefresh(true);
    h.controller.requestRefresh(false, 4);
    await h.answer(choices(2));
    expect(h.pending).toHaveLength(1);
    await h.answer(choices(4));
    await worker;
    expect(h.pending).toHaveLength(0);
  });

  it('queries again until an announced revision arrives or a query fails', async () => {
    const h = harness();
    const boot = h.controller.requestRefresh(true);
    await h.answer(choices(5));
    await boot;
    const worker = h.controller.requestRefresh(false, 6);
    await h.answer(choices(5));
    await h.answer(choices(5));
    expect(h.pending).toHaveLength(1);
    await h.answer(new Error('daemon gone'));
    await worker;
    expect(h.pending).toHaveLength(0);
    expect(h.state.refreshError).toBe('daemon gone');
    expect(h.state.deviceGroups?.revision).toBe(5);
  });
});

describe('choosing', () => {
  async function loaded(groups: DeviceGroupChoices) {
    const h = harness();
    const boot = h.controller.requestRefresh(true);
    await h.answer(groups);
    await boot;
    return h;
  }

  it('does not send a choice made on outdated groups', async () => {
    const shown = choices(1, [issue('i')]);
    const h = await loaded(shown);
    const newer = h.controller.requestRefresh(true);
    await h.answer(choices(2, [issue('i', ['a', 'b'])]));
    await newer;
    const choice = h.controller.choose(shown, 'i', 'stay', false);
    await h.answer(choices(2, [issue('i', ['a', 'b'])]));
    await choice;
    expect(h.submits).toEqual([]);
    expect(h.state.decisionError).toBe(DEVICE_STATE_CHANGED);
  });

  it.each([
    ['state_changed', { decision: null, decisionError: DEVICE_STATE_CHANGED }],
    [
      'local_device_confirmation_required',
      { decision: null, localRemovalConfirmationIssueId: 'i', localRemovalConfirmationChoiceId: 'leave' },
    ],
    ['pending', { decisionError: null }],
  ])('handles the outcome %s', async (outcome, expected) => {
    const shown = choices(1, [issue('i')]);
    const h = await loaded(shown);
    h.answerSubmit(async () => ({ outcome }));
    const choice = h.controller.choose(shown, 'i', 'leave', true);
    await h.settle();
    expect(h.submits).toEqual([
      { issueId: 'i', choiceId: 'leave', expectedRevision: 1, confirmLocalRemoval: true },
    ]);
    await h.answer(choices(1, [issue('i')]));
    await choice;
    expect(h.state).toMatchObject({ decisionBusy: false, ...expected });
    if (outcome === 'pending') expect(h.state.decision?.outcome).toBe('pending');
  });

  it('marks a failed choice uncertain after refreshing, and ignores a second choice meanwhile', async () => {
    const shown = choices(1, [issue('i')]);
    const h = await loaded(shown);
    const answer = deferred<{ outcome: string }>();
    h.answerSubmit(() => answer.promise);
    const choice = h.controller.choose(shown, 'i', 'stay', false);
    await h.controller.choose(shown, 'i', 'stay', false);
    expect(h.submits).toHaveLength(1);
    answer.reject(new Error('timed out'));
    await h.settle();
    await h.answer(choices(1, [issue('i')]));
    await choice;
    expect(h.state.decision?.outcome).toBe('uncertain');
    expect(h.state.decisionError).toBe('timed out');
  });
});

describe('state transitions', () => {
  it('keeps a demanded confirmation only while its issue is unchanged', () => {
    const before = {
      ...initialDeviceTrustState,
      deviceGroups: choices(1, [issue('i')]),
      localRemovalConfirmationIssueId: 'i',
    };
    const same = deviceTrustReducer(before, { type: 'refresh_finished', groups: choices(2, [issue('i')]) });
    expect(same.localRemovalConfirmationIssueId).toBe('i');
    const changed = deviceTrustReducer(before, {
      type: 'refresh_finished',
      groups: choices(2, [issue('i', ['a', 'z'])]),
    });
    expect(changed.localRemovalConfirmationIssueId).toBeNull();
  });

  it('turns a failed refresh during an acknowledgement into the decision error', () => {
    const acknowledging = deviceTrustReducer(initialDeviceTrustState, { type: 'acknowledged' });
    const failed = deviceTrustReducer(acknowledging, {
      type: 'refresh_failed',
      message: 'offline',
      failure: 'unavailable',
    });
    expect(failed).toMatchObject({
      acknowledging: false,
      decisionError: 'offline',
      refreshFailure: 'unavailable',
    });
  });
});
