/**
 * Status polls that share one clock per period and sleep while their page is hidden.
 *
 * Each poll on a timer of its own wakes the page, the shell and the daemon at its own moment, and
 * every wake-up keeps WebKit's allocator and collector busy for a while after it; polls of the same
 * period that tick together cost one wake-up where they cost several. The clock ticks on the wall
 * clock's multiples of the period, so the polls of every page of the app (and the shell's own
 * periodic work, which keeps the same grid) fall into the same moments. A poll that joins keeps its
 * period from then on; its first tick only comes sooner.
 *
 * A hidden window (the quick panel between shows, a main window behind others) would otherwise wake
 * everything every few seconds for answers nobody sees. When the page shows again every poll asks
 * at once and the period resumes from there, so what the user sees is as fresh as with a poll that
 * never paused.
 */

interface Clock {
  timer: ReturnType<typeof setTimeout> | null;
  readonly checks: Set<() => void>;
}

const clocks = new Map<number, Clock>();

const hidden = () => document.visibilityState === 'hidden';

function tick(clock: Clock) {
  for (const check of [...clock.checks]) check();
}

function start(periodMs: number, clock: Clock) {
  if (clock.timer !== null) return;
  // The next multiple of the period; a timer that fires a little early or late keeps the grid.
  let next = (Math.floor(Date.now() / periodMs) + 1) * periodMs;
  const schedule = () => {
    const timer = setTimeout(
      () => {
        tick(clock);
        if (clock.timer !== timer) return; // paused or stopped by a check
        const now = Date.now();
        next += periodMs;
        if (next <= now) next = (Math.floor(now / periodMs) + 1) * periodMs;
        schedule();
      },
      Math.max(0, next - Date.now()),
    );
    clock.timer = timer;
  };
  schedule();
}

function pause(clock: Clock) {
  if (clock.timer !== null) clearTimeout(clock.timer);
  clock.timer = null;
}

function onVisibility() {
  for (const [periodMs, clock] of clocks) {
    if (hidden()) {
      pause(clock);
    } else if (clock.timer === null) {
      tick(clock);
      // A check may have stopped the last poll of this clock.
      if (clocks.get(periodMs) === clock) start(periodMs, clock);
    }
  }
}

/** Runs `check` every `periodMs` while the page is visible, on the page's clock of that period. Returns the stop. */
export function pollWhileVisible(check: () => void, periodMs: number): () => void {
  if (clocks.size === 0) document.addEventListener('visibilitychange', onVisibility);
  let clock = clocks.get(periodMs);
  if (!clock) {
    clock = { timer: null, checks: new Set() };
    clocks.set(periodMs, clock);
  }
  // A check of its own, so the same function polling twice stops twice.
  const own = () => check();
  clock.checks.add(own);
  if (!hidden()) start(periodMs, clock);
  const joined = clock;
  return () => {
    if (!joined.checks.delete(own)) return;
    if (joined.checks.size > 0) return;
    pause(joined);
    clocks.delete(periodMs);
    if (clocks.size === 0) document.removeEventListener('visibilitychange', onVisibility);
  };
}
