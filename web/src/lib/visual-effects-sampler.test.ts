import { describe, expect, it, vi } from 'vitest';
import { startVisualEffectsSampler, summarizeFrames, type SamplerDeps } from './visual-effects-sampler';
import {
  createVisualEffectsStore,
  INITIAL_EFFECTS,
  type EffectsSnapshot,
  type VisualEffectsApi,
} from './visual-effects';

describe('summarizeFrames', () => {
  it.each([
    ['29 intervals', Array(29).fill(16), null],
    ['an interval of 0 ms', [...Array(39).fill(16), 0], null],
    ['an interval of 501 ms', [...Array(39).fill(16), 501], null],
    ['a non-finite interval', [...Array(39).fill(16), Number.NaN], null],
    ['40 × 50 ms', Array(40).fill(50), { frames: 40, durationMs: 2000, longFrames: 0, longestMs: 50 }],
    ['40 × 51 ms', Array(40).fill(51), null],
    [
      '30 with 6 long',
      [...Array(24).fill(20), ...Array(6).fill(80)],
      { frames: 30, durationMs: 960, longFrames: 6, longestMs: 80 },
    ],
  ])('%s', (_name, intervals, expected) => {
    expect(summarizeFrames(intervals)).toEqual(expected);
  });
});

const RUNNING: EffectsSnapshot = {
  ...INITIAL_EFFECTS,
  sessionId: 'run-a',
  revision: 5,
  mode: 'auto',
  autoForSession: 'effects',
  systemMotion: 'allow',
  reduceMotion: false,
  lowEffects: false,
  reason: 'hardware',
  persistence: 'saved',
};

/** A page with a hand-driven clock and animation frames. */
function harness(
  permit: { sampleId: number; revision: number; sessionId: string } | null = {
    sampleId: 1,
    revision: 5,
    sessionId: 'run-a',
  },
) {
  let now = 0;
  let frames: ((t: number) => void)[] = [];
  const listeners = new Map<string, (event: Event) => void>();
  const api: VisualEffectsApi = {
    get: vi.fn(async () => RUNNING),
    setMode: vi.fn(async () => RUNNING),
    environment: vi.fn(async () => RUNNING),
    beginSample: vi.fn(async () => permit),
    reportSample: vi.fn(async () => ({ ...RUNNING, revision: 6 })),
    subscribe: vi.fn(async () => () => {}),
  };
  const store = createVisualEffectsStore(api, () => {});
  store.accept(RUNNING);
  const target = {
    addEventListener: (type: string, fn: (event: Event) => void) => listeners.set(type, fn),
    removeEventListener: (type: string) => listeners.delete(type),
  } as unknown as EventTarget;
  const deps: SamplerDeps = {
    store,
    now: () => now,
    requestFrame: (callback) => frames.push(callback),
    cancelFrame: () => {
      frames = [];
    },
    isVisible: () => true,
    target,
    windowTarget: target,
  };
  let ready = true;
  const stop = startVisualEffectsSampler(() => ready, deps);
  return {
    api,
    store,
    stop,
    setReady: (value: boolean) => (ready = value),
    advance: (ms: number) => (now += ms),
    press: (trusted = true) => listeners.get('keydown')?.({ isTrusted: trusted } as Event),
    settle: () => new Promise((resolve) => setTimeout(resolve, 0)),
    /** Runs animation frames every `step` ms until none is requested or `limit` frames ran. */
    runFrames(step: number, limit = 1000) {
      let count = 0;
      while (frames.length > 0 && count < limit) {
        const next = frames.shift()!;
        now += step;
        next(now);
        count += 1;
      }
      return count;
    },
    pendingFrames: () => frames.length,
  };
}

describe('frame sampler', () => {
  it('ignores synthetic input and anything before ten seconds; a steady 60 fps measurement reports once', async () => {
    const page = harness();
    page.advance(5000);
    page.press();
    page.advance(7000);
    page.press(false);
    await page.settle();
    expect(page.api.beginSample).not.toHaveBeenCalled();

    page.press();
    await page.settle();
    expect(page.api.beginSample).toHaveBeenCalledWith('run-a');
    page.runFrames(1000 / 60);
    await page.settle();
    expect(page.api.reportSample).toHaveBeenCalledTimes(1);
    const sample = vi.mocked(page.api.reportSample).mock.calls[0]![0];
    expect(sample).toMatchObject({ sessionId: 'run-a', sampleId: 1, revision: 5, longFrames: 0 });
    expect(sample.frames).toBeGreaterThanOrEqual(116);
    expect(sample.frames).toBeLessThanOrEqual(117);
    // The snapshot the report returned was taken.
    expect(page.store.getSnapshot().revision).toBe(6);
    page.stop();
  });

  it('spaces attempts 30 seconds apart', async () => {
    const page = harness(null);
    page.advance(12_000);
    page.press();
    await page.settle();
    page.advance(29_000);
    page.press();
    await page.settle();
    expect(page.api.beginSample).toHaveBeenCalledTimes(1);
    page.advance(1000);
    page.press();
    await page.settle();
    expect(page.api.beginSample).toHaveBeenCalledTimes(2);
    page.stop();
  });

  it('gives up on a gap above 500 ms, and a store change cancels and pushes the next attempt 2 s away', async () => {
    const page = harness();
    page.advance(12_000);
    page.press();
    await page.settle();
    page.runFrames(16, 10);
    page.advance(501);
    page.runFrames(16, 1);
    expect(page.pendingFrames()).toBe(0);
    await page.settle();
    expect(page.api.reportSample).not.toHaveBeenCalled();

    // A second attempt, cancelled half-way by a change from another window.
    page.advance(30_000);
    page.press();
    await page.settle();
    page.runFrames(16, 10);
    page.store.accept({ ...RUNNING, revision: 7, mode: 'effects' });
    expect(page.pendingFrames()).toBe(0);
    page.store.accept({ ...RUNNING, revision: 8 });
    page.advance(30_000);
    page.press();
    await page.settle();
    expect(page.api.beginSample).toHaveBeenCalledTimes(3);
    page.stop();
  });

  it('a store change pushes the next attempt at least 2 s away', async () => {
    const page = harness();
    page.advance(9000);
    page.store.accept({ ...RUNNING, revision: 6 });
    page.advance(1500);
    page.press();
    await page.settle();
    expect(page.api.beginSample).not.toHaveBeenCalled();
    page.advance(500);
    page.press();
    await page.settle();
    expect(page.api.beginSample).toHaveBeenCalledTimes(1);
    page.stop();
  });

  it('takes no sample outside auto with full effects, or while the page is not ready', async () => {
    const page = harness();
    page.advance(12_000);
    page.setReady(false);
    page.press();
    page.setReady(true);
    page.store.accept({ ...RUNNING, revision: 6, reduceMotion: true });
    page.press();
    await page.settle();
    expect(page.api.beginSample).not.toHaveBeenCalled();
    page.stop();
  });
});
