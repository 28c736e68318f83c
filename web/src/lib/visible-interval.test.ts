import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pollWhileVisible } from './visible-interval';

describe('pollWhileVisible', () => {
  let visibility: DocumentVisibilityState = 'hidden';
  beforeEach(() => {
    vi.useFakeTimers();
    visibility = 'hidden';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('leaves no timer behind when the check run on showing stops the last poll', () => {
    const check = vi.fn(() => stop());
    const stop = pollWhileVisible(check, 5000);
    expect(vi.getTimerCount()).toBe(0);
    visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(check).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});
