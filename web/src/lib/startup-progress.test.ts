import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { resolveStartupScreenState } from '@/components/app/startup-screen-state';
import {
  elapsedClockValue,
  formatElapsed,
  sampleElapsedClock,
  useStartupElapsed,
} from '@/hooks/useStartupElapsed';
import type { DaemonStartupStatus, StartupStepProgressDto } from '@/lib/ipc-bindings.generated';
import { pendingStartupSnapshot, startupViewSnapshot, stepPercentage } from './startup-progress';

const step = (patch: Partial<StartupStepProgressDto>): StartupStepProgressDto => ({
  step: 'converting_contents',
  processed: 0,
  total: 100,
  unit: 'content_representations',
  warning_count: 0,
  completed: false,
  ...patch,
});

function status(patch: Partial<DaemonStartupStatus> = {}, progress: object = {}): DaemonStartupStatus {
  return {
    package_version: '1',
    service_ready: false,
    service_failed: false,
    ...patch,
    progress: { ...pendingStartupSnapshot, attempt_id: 'a', ...progress },
  };
}

describe('step percentage', () => {
  it.each([
    ['no step', null, null],
    ['a total of 0', step({ total: 0 }), null],
    ['no total', step({ total: null }), null],
    ['a completed step', step({ processed: 10, completed: true }), null],
    ['processed equal to total', step({ processed: 100 }), null],
    ['processed above total', step({ processed: 150 }), null],
    ['999 of 1000', step({ processed: 999, total: 1000 }), 99],
    ['nothing processed', step({}), 0],
  ])('%s gives %s', (_name, input, expected) => {
    expect(stepPercentage(input)).toBe(expected);
  });
});

describe('snapshot shown while a start-up task runs', () => {
  it('a failed status while retrying shows preparing with export only', () => {
    const view = startupViewSnapshot(status({}, { state: 'failed' }), true);
    expect(view).toMatchObject({
      state: 'preparing',
      failure: null,
      allowed_actions: { retry: false, export_diagnostics: true },
    });
  });

  it('service_failed is a retryable start-up failure whatever the progress says', () => {
    const view = startupViewSnapshot(status({ service_failed: true }, { state: 'upgrading' }), false);
    expect(view).toMatchObject({
      state: 'failed',
      failure: { reason: 'startup_failed', retryable: true },
      allowed_actions: { retry: true, export_diagnostics: true },
    });
  });

  it('a ready engine with services not ready shows starting_services, dropping the upgrade once ready', () => {
    const upgrade = { required: true, recovering: false, completed: true, current_step: null, steps: [] };
    expect(startupViewSnapshot(status({}, { state: 'ready', upgrade }), false)).toMatchObject({
      state: 'starting_services',
      upgrade,
    });
    expect(
      startupViewSnapshot(status({ service_ready: true }, { state: 'ready', upgrade }), false),
    ).toMatchObject({
      state: 'starting_services',
      upgrade: null,
    });
  });
});

describe('start-up screen texts', () => {
  const required = { required: true, recovering: false, completed: false, current_step: null, steps: [] };
  it.each([
    ['plain start', { state: 'preparing' }, 'default', 'preparing', 'startingDescription', 'startupCategory'],
    ['upgrading', { state: 'upgrading', upgrade: required }, 'default', 'title', 'description', 'category'],
    [
      'resuming',
      { state: 'upgrading', upgrade: { ...required, recovering: true } },
      'default',
      'recovering',
      'description',
      'category',
    ],
    [
      'upgraded',
      { state: 'starting_services', upgrade: required },
      'default',
      'starting',
      'startingDescription',
      'category',
    ],
    [
      'failed upgrade',
      { state: 'failed', upgrade: required, failure: { reason: 'storage_full', retryable: true } },
      'default',
      'failed',
      'errors.storage_full',
      'category',
    ],
    [
      'interrupted start',
      { state: 'interrupted' },
      'default',
      'startupFailed',
      'errors.interrupted',
      'startupCategory',
    ],
    [
      'membership recovery',
      { state: 'preparing' },
      'membershipRecovery',
      'membershipRecovering',
      'membershipRecoveringDescription',
      'startupCategory',
    ],
  ] as const)('%s', (_name, patch, phase, title, description, category) => {
    const screen = resolveStartupScreenState({ ...pendingStartupSnapshot, ...patch } as never, phase);
    expect([screen.titleKey, screen.descriptionKey, screen.categoryKey]).toEqual([
      title,
      description,
      category,
    ]);
  });
});

describe('elapsed clock', () => {
  afterEach(() => vi.useRealTimers());

  it('never moves back within an attempt and restarts from the daemon figure on a new one', () => {
    let clock = sampleElapsedClock(null, 'a', 10_000, true, 0);
    clock = sampleElapsedClock(clock, 'a', 5_000, true, 3_000);
    expect(elapsedClockValue(clock, 3_000)).toBe(13_000);
    clock = sampleElapsedClock(clock, 'a', 20_000, true, 4_000);
    expect(elapsedClockValue(clock, 4_000)).toBe(20_000);
    clock = sampleElapsedClock(clock, 'b', 2_000, true, 5_000);
    expect(elapsedClockValue(clock, 5_000)).toBe(2_000);
  });

  it('writes minutes uncapped with two-digit seconds', () => {
    expect(formatElapsed(75 * 60 + 3)).toBe('75:03');
    expect(formatElapsed(59)).toBe('0:59');
  });

  it('ticks every second while running and stops when told', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ running }) => useStartupElapsed('a', 4_000, running), {
      initialProps: { running: true },
    });
    expect(result.current).toBe(4);
    act(() => vi.advanceTimersByTime(3_000));
    expect(result.current).toBe(7);
    rerender({ running: false });
    act(() => vi.advanceTimersByTime(5_000));
    expect(result.current).toBe(7);
  });
});
