import type { SetupFlow } from '@/store/setupRealtimeStore';
import { describe, expect, it } from 'vitest';
import {
  presentationReady,
  resolveAppContentState,
  type AppContentInputs,
  type AppContentView,
} from './app-content-state';
import { resolveSetupGate } from './app-state';

// A fully started, unlocked, set-up application.
const settled: AppContentInputs = {
  backgroundReady: true,
  recoveryFailed: false,
  startupStatus: null,
  daemonBootstrapReady: true,
  retrying: false,
  bootstrapFailure: false,
  versionTooOld: false,
  encryptionError: false,
  setupGate: 'ready',
  hasEncryptionStatus: true,
  sessionReady: true,
  encryptionInitialized: true,
  contentUnlocked: true,
  spaceReadiness: 'ready',
};

const upgrading = { service_ready: false, progress: { state: 'upgrading', upgrade: { required: true } } };

const cases: [string, Partial<AppContentInputs>, AppContentView][] = [
  ['everything settled', {}, 'authenticated'],
  [
    'recovery says background not ready, even with a failure held',
    { backgroundReady: false, bootstrapFailure: true },
    'profile-recovery',
  ],
  ['recovery query failed', { recoveryFailed: true }, 'recovery-query-failed'],
  [
    'version too old while a start-up task runs',
    { versionTooOld: true, bootstrapFailure: true, startupStatus: {}, daemonBootstrapReady: false },
    'failure',
  ],
  ['a failure record with no start-up task', { bootstrapFailure: true }, 'failure'],
  ['encryption error', { encryptionError: true }, 'failure'],
  ['a failure held during a user retry', { bootstrapFailure: true, retrying: true }, 'startup'],
  [
    'a failure held while a start-up task runs',
    { bootstrapFailure: true, startupStatus: {}, daemonBootstrapReady: false },
    'startup',
  ],
  ['recovery status unknown', { backgroundReady: null }, 'startup'],
  ['bootstrap not ready', { daemonBootstrapReady: false, backgroundReady: null }, 'startup'],
  ['gate loading', { setupGate: 'loading' }, 'startup'],
  ['gate ready, no encryption status', { hasEncryptionStatus: false }, 'startup'],
  ['gate ready, content lock unknown', { contentUnlocked: null }, 'startup'],
  ['gate ready, session ready, space checking', { spaceReadiness: 'checking' }, 'startup'],
  ['a required upgrade in progress', { startupStatus: upgrading, daemonBootstrapReady: false }, 'upgrade'],
  [
    'first start: setup gate with everything connected',
    { setupGate: 'setup', hasEncryptionStatus: false, contentUnlocked: null },
    'setup',
  ],
  ['session ready but content locked', { contentUnlocked: false }, 'unlock'],
  ['content unlocked but session not ready', { sessionReady: false }, 'unlock'],
  [
    'encryption not initialised and locked',
    { encryptionInitialized: false, contentUnlocked: false },
    'authenticated',
  ],
];

describe('resolveAppContentState', () => {
  it.each(cases)('%s', (_name, patch, view) => {
    expect(resolveAppContentState({ ...settled, ...patch }).view).toBe(view);
  });

  it('first start moves from startup to setup once the bootstrap and recovery are ready', () => {
    const first = {
      ...settled,
      setupGate: 'loading' as const,
      daemonBootstrapReady: false,
      backgroundReady: null,
    };
    expect(resolveAppContentState(first).view).toBe('startup');
    expect(resolveAppContentState({ ...first, setupGate: 'setup', daemonBootstrapReady: true }).view).toBe(
      'startup',
    );
    expect(
      resolveAppContentState({
        ...first,
        setupGate: 'setup',
        daemonBootstrapReady: true,
        backgroundReady: true,
      }).view,
    ).toBe('setup');
  });

  it.each([
    ['failed service', { service_failed: true }, true],
    ['failed progress', { progress: { state: 'failed' } }, true],
    ['interrupted progress', { progress: { state: 'interrupted' } }, true],
    ['required upgrade', upgrading, true],
    ['upgrade of a ready service', { ...upgrading, service_ready: true }, false],
    ['optional upgrade', { progress: { state: 'upgrading', upgrade: { required: false } } }, false],
    ['plain start', { progress: { state: 'preparing' } }, false],
  ])('needsAttention for %s is %s', (_name, status, expected) => {
    const state = resolveAppContentState({ ...settled, daemonBootstrapReady: false, startupStatus: status });
    expect(state.needsAttention).toBe(expected);
  });
});

describe('presentationReady', () => {
  const ready = (patch: Partial<AppContentInputs>) => {
    const inputs = { ...settled, ...patch };
    return presentationReady(resolveAppContentState(inputs), inputs);
  };

  it('is false for a plain start-up that proceeds normally', () => {
    expect(ready({ daemonBootstrapReady: false, backgroundReady: null })).toBe(false);
    expect(ready({ spaceReadiness: 'checking' })).toBe(false);
  });

  it.each([
    ['signed in', {}],
    ['a failure', { bootstrapFailure: true }],
    ['background not ready', { backgroundReady: false }],
    ['membership recovery', { spaceReadiness: 'recoveringMembership' as const, contentUnlocked: null }],
    ['a required upgrade', { startupStatus: upgrading, daemonBootstrapReady: false }],
  ])('is true for %s', (_name, patch) => {
    expect(ready(patch)).toBe(true);
  });
});

describe('resolveSetupGate', () => {
  const done = { kind: 'completed' as const, deviceName: null, completion: null };
  const pending = {
    kind: 'invitation_pending' as const,
    code: '123456',
    expiresAtMs: 1,
    deviceName: null,
    completion: null,
  };
  it.each<[SetupFlow, boolean, string]>([
    [done, false, 'loading'],
    [{ kind: 'loading' }, true, 'loading'],
    [done, true, 'ready'],
    [{ ...done, completion: { kind: 'space_ready' } }, true, 'setup'],
    [{ kind: 'entry' }, true, 'setup'],
    [pending, true, 'setup'],
  ])('%o hydrated=%s gives %s', (flow, hydrated, gate) => {
    expect(resolveSetupGate(flow, hydrated)).toBe(gate);
  });
});
