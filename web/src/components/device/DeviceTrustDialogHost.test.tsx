import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import { DeviceTrustProvider, type DeviceTrustApi } from '@/contexts/DeviceTrustContext';
import type { DeviceGroupChoices, DeviceGroupIssue } from './device-trust-types';
import { DeviceTrustDialogHost } from './DeviceTrustDialogHost';

const issue = (issueId: string): DeviceGroupIssue => ({
  issueId,
  reason: { kind: 'different_removals', detailsComplete: true, changes: [], decisions: [] },
  choices: [
    {
      choiceId: 'stay',
      memberDeviceIds: ['me', 'peer'],
      membersComplete: true,
      isCurrentGroup: true,
      requiresRePairing: false,
      impact: {
        localDeviceOutcome: 'kept',
        syncScopeDeviceIds: [],
        pausedDeviceIds: [],
        requiresRejoinDeviceIds: [],
        pendingConfirmationDeviceIds: [],
      },
    },
    {
      choiceId: 'leave',
      memberDeviceIds: ['peer'],
      membersComplete: true,
      isCurrentGroup: false,
      requiresRePairing: false,
      impact: {
        localDeviceOutcome: 'removed',
        syncScopeDeviceIds: [],
        pausedDeviceIds: [],
        requiresRejoinDeviceIds: [],
        pendingConfirmationDeviceIds: [],
      },
    },
  ],
});

const groups = (
  revision: number,
  issues: DeviceGroupIssue[],
  currentChange?: string,
): DeviceGroupChoices => ({
  revision,
  issues,
  deviceTrust: {
    localDeviceId: 'me',
    devices: [
      {
        deviceId: 'me',
        displayName: 'Desk',
        isLocal: true,
        membership: 'active',
        groupRelationship: 'in_group',
        compatibility: 'ok',
      },
      {
        deviceId: 'peer',
        displayName: 'Laptop',
        isLocal: false,
        membership: 'active',
        groupRelationship: 'in_group',
        compatibility: 'ok',
      },
    ],
    ...(currentChange ? { currentChange: { changeId: currentChange } } : {}),
  },
});

let answers: DeviceGroupChoices[];
let current: DeviceGroupChoices;
const submits: unknown[] = [];
let outcome: () => Promise<{ outcome: string }>;

const api: DeviceTrustApi = {
  query: async () => (current = answers.length > 1 ? answers.shift()! : answers[0]!),
  submit: async (body) => {
    submits.push(body);
    return outcome();
  },
  classify: () => 'unavailable',
};

function renderHost() {
  return render(
    <DeviceTrustProvider enabled api={api}>
      <DeviceTrustDialogHost />
    </DeviceTrustProvider>,
  );
}

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});
beforeEach(() => {
  submits.length = 0;
  outcome = async () => ({ outcome: 'applied' });
});

describe('device trust dialog', () => {
  it('asks twice before leaving and returns to an empty selection', async () => {
    answers = [groups(1, [issue('i')])];
    renderHost();
    await screen.findByText('Choose a device group for Desk');
    fireEvent.click(screen.getByRole('radio', { name: /Use this device group/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Use this device group' }));
    expect(screen.getByText(/Confirm again to continue/)).toBeInTheDocument();
    expect(submits).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Back to choices' }));
    expect(screen.getByRole('button', { name: 'Choose a device group' })).toBeDisabled();
    fireEvent.click(screen.getByRole('radio', { name: /Use this device group/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Use this device group' }));
    fireEvent.click(screen.getByRole('button', { name: 'Confirm leaving' }));
    await waitFor(() =>
      expect(submits).toEqual([
        { issueId: 'i', choiceId: 'leave', expectedRevision: 1, confirmLocalRemoval: true },
      ]),
    );
  });

  it('comes back in confirmation mode when the daemon asks for it', async () => {
    answers = [groups(1, [issue('i')])];
    outcome = async () => ({ outcome: 'local_device_confirmation_required' });
    renderHost();
    await screen.findByText('Choose a device group for Desk');
    fireEvent.click(screen.getByRole('radio', { name: /Stay in the current/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Stay in the current device group' }));
    await screen.findByText(/Confirm again to continue/);
    expect(screen.getByRole('radio', { name: /Stay in the current/ })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    expect(screen.getByRole('radio', { name: /Stay in the current/ })).toBeDisabled();
    outcome = async () => ({ outcome: 'applied' });
    fireEvent.click(screen.getByRole('button', { name: 'Confirm leaving' }));
    await waitFor(() =>
      expect(submits).toEqual([
        { issueId: 'i', choiceId: 'stay', expectedRevision: 1, confirmLocalRemoval: false },
        { issueId: 'i', choiceId: 'stay', expectedRevision: 1, confirmLocalRemoval: true },
      ]),
    );
  });

  it('shows changed choices after a state_changed answer', async () => {
    answers = [groups(1, [issue('i')])];
    outcome = async () => ({ outcome: 'state_changed' });
    renderHost();
    await screen.findByText('Choose a device group for Desk');
    fireEvent.click(screen.getByRole('radio', { name: /Stay in the current/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Stay in the current device group' }));
    await screen.findByText('The choices changed. Please review them again.');
    expect(screen.getByRole('radio', { name: /Stay in the current/ })).toHaveAttribute(
      'aria-checked',
      'false',
    );
  });

  it('walks through two decisions', async () => {
    answers = [groups(1, [issue('one'), issue('two')]), groups(2, [issue('two')])];
    renderHost();
    await screen.findByText('Decision 1 of 2');
    fireEvent.click(screen.getByRole('radio', { name: /Stay in the current/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Stay in the current device group' }));
    await screen.findByText('The previous choice is complete. 1 more need your decision.');
    expect(screen.getByText('Device group updated')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    await waitFor(() => expect(screen.queryByText('Decision 1 of 2')).not.toBeInTheDocument());
    expect(await screen.findByText('Choose a device group for Desk')).toBeInTheDocument();
    expect(current.issues.map((i) => i.issueId)).toEqual(['two']);
  });

  it('ignores Escape', async () => {
    answers = [groups(1, [issue('i')])];
    renderHost();
    await screen.findByText('Choose a device group for Desk');
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });
});

describe('desktop effects inside the shell', () => {
  const calls: string[] = [];
  beforeEach(() => {
    calls.length = 0;
    window.__ZQ_IPC__ = {
      postMessage: async (text: string) => {
        const { cmd } = JSON.parse(text) as { cmd: string };
        calls.push(cmd);
        return JSON.stringify({ ok: true, payload: cmd.endsWith('is_permission_granted') ? false : null });
      },
    };
  });
  afterEach(() => {
    delete window.__ZQ_IPC__;
  });

  const raised = () => calls.filter((c) => /window\|(show|unminimize|set_focus)$/.test(c)).length;

  it('raises the window for a current change and when its notification is activated', async () => {
    answers = [groups(1, [], 'change-1')];
    renderHost();
    await waitFor(() => expect(raised()).toBe(3));
    expect(calls).toContain('plugin:notification|is_permission_granted');
    act(() => window.__ZQ_EVENT__?.('notification://action', JSON.stringify({ id: 21021 })));
    await waitFor(() => expect(raised()).toBe(6));
    act(() => window.__ZQ_EVENT__?.('notification://action', JSON.stringify({ id: 7 })));
    await Promise.resolve();
    expect(raised()).toBe(6);
  });

  it('lets go of a listener registered after the host unmounted', async () => {
    answers = [groups(1, [])];
    const view = renderHost();
    view.unmount();
    await act(async () => {
      await Promise.resolve();
    });
    act(() => window.__ZQ_EVENT__?.('notification://action', JSON.stringify({ id: 21021 })));
    await Promise.resolve();
    expect(raised()).toBe(0);
  });
});

vi.mock('@/lib/daemon-ws', async (original) => ({
  ...(await original<typeof import('@/lib/daemon-ws')>()),
  daemonWs: { subscribe: () => () => {}, onReconnect: () => () => {} },
}));
