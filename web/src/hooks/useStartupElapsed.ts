import { useEffect, useReducer, useRef } from 'react';

export interface ElapsedClock {
  attempt: string | null;
  baseMs: number;
  sampledAt: number;
  running: boolean;
}

/**
 * Folds one sample of the daemon's figure into the clock: within one attempt it never moves
 * backwards; a new attempt starts from the daemon's figure.
 */
export function sampleElapsedClock(
  clock: ElapsedClock | null,
  attempt: string,
  elapsedMs: number,
  running: boolean,
  now: number,
): ElapsedClock {
  if (!clock || clock.attempt !== attempt) return { attempt, baseMs: elapsedMs, sampledAt: now, running };
  const current = clock.baseMs + (clock.running ? now - clock.sampledAt : 0);
  return { attempt, baseMs: Math.max(current, elapsedMs), sampledAt: now, running };
}

export function elapsedClockValue(clock: ElapsedClock, now: number): number {
  return clock.baseMs + (clock.running ? Math.max(0, now - clock.sampledAt) : 0);
}

export function formatElapsed(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

const monotonic = () => performance.now();

/** Whole seconds the current start-up attempt has been running. */
export function useStartupElapsed(attempt: string, elapsedMs: number, running: boolean): number {
  const clock = useRef<ElapsedClock | null>(null);
  const sampleKey = `${attempt}|${elapsedMs}|${running}`;
  const lastKey = useRef<string | null>(null);
  if (lastKey.current !== sampleKey) {
    lastKey.current = sampleKey;
    clock.current = sampleElapsedClock(clock.current, attempt, elapsedMs, running, monotonic());
  }
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(tick, 1000);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [running]);
  return Math.floor(elapsedClockValue(clock.current!, monotonic()) / 1000);
}
