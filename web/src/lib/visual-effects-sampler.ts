/**
 * The main window's frame sampler: now and then, right after a real user interaction, it measures
 * how evenly animation frames arrive for about two seconds and hands the result to the shell,
 * which learns from janky samples. Sampling never stands in the way of what the user does.
 */
import { useEffect, useRef } from 'react';
import type { EffectsSample, SamplePermit } from './ipc-bindings.generated';
import { pageServices } from '@/services/registry';
import type { VisualEffectsStore } from './visual-effects';

export interface FrameSummary {
  frames: number;
  durationMs: number;
  longFrames: number;
  longestMs: number;
}

export const MIN_SAMPLE_INTERVALS = 30;
export const MAX_FRAME_GAP_MS = 500;
export const MAX_SAMPLE_MS = 2000;
export const LONG_FRAME_MS = 50;
export const MEASURE_MS = 1950;
export const FIRST_ATTEMPT_DELAY_MS = 10_000;
export const ATTEMPT_SPACING_MS = 30_000;
export const CANCEL_BACKOFF_MS = 2000;

/** A plausible summary of frame intervals, or null when the measurement cannot count. */
export function summarizeFrames(intervals: readonly number[]): FrameSummary | null {
  if (intervals.length < MIN_SAMPLE_INTERVALS) return null;
  let durationMs = 0;
  let longFrames = 0;
  let longestMs = 0;
  for (const interval of intervals) {
    if (!Number.isFinite(interval) || interval <= 0 || interval > MAX_FRAME_GAP_MS) return null;
    durationMs += interval;
    if (interval > LONG_FRAME_MS) longFrames += 1;
    if (interval > longestMs) longestMs = interval;
  }
  if (durationMs > MAX_SAMPLE_MS) return null;
  return { frames: intervals.length, durationMs, longFrames, longestMs };
}

export interface SamplerDeps {
  store: VisualEffectsStore;
  now(): number;
  requestFrame(callback: (timestamp: number) => void): number;
  cancelFrame(handle: number): void;
  isVisible(): boolean;
  target: EventTarget;
  windowTarget: EventTarget;
}

export function defaultSamplerDeps(): SamplerDeps {
  return {
    store: pageServices().visualEffects,
    now: () => performance.now(),
    requestFrame: (callback) => window.requestAnimationFrame(callback),
    cancelFrame: (handle) => window.cancelAnimationFrame(handle),
    isVisible: () => document.visibilityState === 'visible',
    target: document,
    windowTarget: window,
  };
}

const INTERACTIONS = ['pointerdown', 'keydown', 'wheel'] as const;

/** Starts sampling for a page that is ready while `isReady()` says so; returns the stop. */
export function startVisualEffectsSampler(
  isReady: () => boolean,
  deps: SamplerDeps = defaultSamplerDeps(),
): () => void {
  const { store } = deps;
  let active = true;
  let waiting = false;
  let measuring = false;
  let frame: number | null = null;
  let generation = 0;
  let nextEligible = deps.now() + FIRST_ATTEMPT_DELAY_MS;

  const cancel = () => {
    generation += 1;
    if (frame !== null) deps.cancelFrame(frame);
    frame = null;
    measuring = false;
    nextEligible = Math.max(nextEligible, deps.now() + CANCEL_BACKOFF_MS);
  };

  const measure = (permit: SamplePermit, mine: number) => {
    measuring = true;
    const start = deps.now();
    let previous = start;
    const intervals: number[] = [];
    const stillValid = () => {
      const snapshot = store.getSnapshot();
      return (
        active &&
        mine === generation &&
        isReady() &&
        deps.isVisible() &&
        snapshot.revision === permit.revision &&
        snapshot.sessionId === permit.sessionId
      );
    };
    const onFrame = (timestamp: number) => {
      frame = null;
      if (!stillValid() || timestamp - previous > MAX_FRAME_GAP_MS) {
        measuring = false;
        return;
      }
      if (timestamp - start >= MEASURE_MS) {
        measuring = false;
        const summary = summarizeFrames(intervals);
        if (!summary) return;
        const sample: EffectsSample = {
          sessionId: permit.sessionId,
          sampleId: permit.sampleId,
          revision: permit.revision,
          ...summary,
        };
        store.api
          .reportSample(sample)
          .then((snapshot) => {
            if (active) store.accept(snapshot);
          })
          .catch(() => {
            // A lost report only costs this one sample.
          });
        return;
      }
      intervals.push(timestamp - previous);
      previous = timestamp;
      frame = deps.requestFrame(onFrame);
    };
    frame = deps.requestFrame(onFrame);
  };

  const onInteraction = (event: Event) => {
    if (!event.isTrusted || waiting || measuring || !active || !isReady()) return;
    const snapshot = store.getSnapshot();
    if (snapshot.mode !== 'auto' || snapshot.reduceMotion || snapshot.sessionId === '') return;
    if (!deps.isVisible() || deps.now() < nextEligible) return;
    const mine = generation;
    waiting = true;
    nextEligible = deps.now() + ATTEMPT_SPACING_MS;
    store.api
      .beginSample(snapshot.sessionId)
      .then((permit) => {
        if (!active || mine !== generation || !permit || !isReady() || !deps.isVisible()) return;
        measure(permit, mine);
      })
      .catch(() => {
        // A refused or failed permit request simply means no sample this time.
      })
      .finally(() => {
        waiting = false;
      });
  };

  const options = { capture: true, passive: true } as const;
  for (const type of INTERACTIONS) deps.target.addEventListener(type, onInteraction, options);
  deps.target.addEventListener('visibilitychange', cancel);
  deps.windowTarget.addEventListener('pagehide', cancel);
  const stopStore = store.subscribe(cancel);

  return () => {
    active = false;
    cancel();
    stopStore();
    for (const type of INTERACTIONS) deps.target.removeEventListener(type, onInteraction, options);
    deps.target.removeEventListener('visibilitychange', cancel);
    deps.windowTarget.removeEventListener('pagehide', cancel);
  };
}

/** Runs one sampler while `ready`; the main window's content passes its readiness. */
export function useVisualEffectsSampling(ready: boolean): void {
  const latest = useRef(ready);
  latest.current = ready;
  useEffect(() => {
    if (!ready) return;
    return startVisualEffectsSampler(() => latest.current);
  }, [ready]);
}
