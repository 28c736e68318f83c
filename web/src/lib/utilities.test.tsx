import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import { useDebounce } from '@/hooks/useDebounce';
import { sharedClockRunning, useNow } from '@/hooks/useNow';
import { formatDuration, formatFileSize, formatRelativeTime } from './format';
import { holdSelection, useDismiss, useHoverGesture, useTapGesture } from './gestures';
import {
  initializeUiSound,
  installIdleSuspendingAudioContext,
  playUiSound,
  readStoredUiSoundEnabled,
  setUiSoundEnabled,
  UI_SOUND_STORAGE_KEY,
} from './ui-sound';
import { freshPageServices } from '@/test/services';

const t = i18n.t.bind(i18n);
beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  window.localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('formatters', () => {
  const now = 1_000_000_000;
  it.each([
    [now + 60_000, 'Just now'],
    [now - 20_000, 'Just now'],
    [now - 90_000, '2m ago'],
    [now - 59 * 60_000, '59m ago'],
    [now - 61 * 60_000, '1h ago'],
    [now - 3 * 1440 * 60_000, '3d ago'],
  ])('relative time of %i', (ms, text) => {
    expect(formatRelativeTime(ms, now, t)).toBe(text);
  });

  it.each([
    [undefined, 'Unknown size'],
    [-1, 'Unknown size'],
    [Number.NaN, 'Unknown size'],
    [0, '0 Bytes'],
    [1023, '1023.00 B'],
    [1536, '1.50 KB'],
    [1048576, '1.00 MB'],
    [1024 ** 5, '1024.00 TB'],
  ])('file size of %s', (bytes, text) => {
    expect(formatFileSize(bytes, t)).toBe(text);
  });

  it.each([
    [undefined, '--'],
    [-5, '--'],
    [7, '7s'],
    [6.2, '7s'],
    [65, '1m 5s'],
    [3600, '1h 0m'],
    [3725, '1h 2m'],
  ])('duration of %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe('shared clock and debounce', () => {
  it('ticks every 30 s for all subscribers and stops with the last one', () => {
    vi.useFakeTimers();
    const a = renderHook(() => useNow());
    const b = renderHook(() => useNow());
    const start = a.result.current;
    act(() => vi.advanceTimersByTime(30_000));
    expect(a.result.current).toBe(start + 30_000);
    expect(b.result.current).toBe(a.result.current);
    a.unmount();
    expect(sharedClockRunning()).toBe(true);
    b.unmount();
    expect(sharedClockRunning()).toBe(false);
  });

  it('debounces a value by its delay after the last change', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ v }) => useDebounce(v, 500), { initialProps: { v: 'a' } });
    rerender({ v: 'ab' });
    act(() => vi.advanceTimersByTime(400));
    rerender({ v: 'abc' });
    act(() => vi.advanceTimersByTime(400));
    expect(result.current).toBe('a');
    act(() => vi.advanceTimersByTime(100));
    expect(result.current).toBe('abc');
  });
});

describe('gestures', () => {
  function Layer({ onDismiss, behavior }: { onDismiss: () => void; behavior?: 'consume' | 'pass-through' }) {
    const ref = useRef<HTMLDivElement>(null);
    useDismiss(true, onDismiss, ref, { behavior });
    return <div ref={ref}>inside</div>;
  }

  it('dismisses on Escape and on an outside press, not on an inside one', () => {
    const onDismiss = vi.fn();
    render(
      <>
        <Layer onDismiss={onDismiss} />
        <button type="button">outside</button>
      </>,
    );
    fireEvent.pointerDown(screen.getByText('inside'));
    expect(onDismiss).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText('outside'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onDismiss).toHaveBeenCalledTimes(2);
  });

  it('swallows the click that follows a consuming outside press', () => {
    const onDismiss = vi.fn();
    const onClick = vi.fn();
    render(
      <>
        <Layer onDismiss={onDismiss} behavior="consume" />
        <button type="button" onClick={onClick}>
          outside
        </button>
      </>,
    );
    fireEvent.pointerDown(screen.getByText('outside'));
    fireEvent.click(screen.getByText('outside'));
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(onClick).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('outside'));
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it('ignores touch for hover in both directions', () => {
    const { result } = renderHook(() => useHoverGesture());
    expect(result.current.enter({ pointerType: 'mouse', pointerId: 1, buttons: 0 })).toBe(true);
    expect(result.current.enter({ pointerType: 'touch', pointerId: 2, buttons: 0 })).toBe(false);
    expect(result.current.leave({ pointerType: 'touch', pointerId: 2, buttons: 0 })).toBe(false);
    expect(result.current.enter({ pointerType: 'mouse', pointerId: 3, buttons: 1 })).toBe(false);
    expect(result.current.leave({ pointerType: 'mouse', pointerId: 3, buttons: 0 })).toBe(false);
    expect(result.current.leave({ pointerType: 'mouse', pointerId: 1, buttons: 0 })).toBe(true);
  });

  it('lets the click take a tap record exactly once', () => {
    const { result } = renderHook(() => useTapGesture<{ expanded: boolean }>());
    result.current.start({ pointerType: 'touch' }, { expanded: false });
    expect(result.current.take()).toEqual({ pointerType: 'touch', state: { expanded: false } });
    expect(result.current.take()).toBeNull();
    result.current.start({ pointerType: 'mouse' }, { expanded: true });
    result.current.drop();
    expect(result.current.take()).toBeNull();
  });

  it('holds and restores text selection', () => {
    const element = document.createElement('div');
    element.style.userSelect = 'text';
    const restore = holdSelection(element);
    expect(element.style.userSelect).toBe('none');
    restore();
    expect(element.style.userSelect).toBe('text');
  });
});

class FakeAudioContext {
  static created: FakeAudioContext[] = [];
  state: 'running' | 'suspended' | 'closed' = 'running';
  currentTime = 0;
  destination = {};
  suspend = vi.fn(async () => {
    this.state = 'suspended';
  });
  resume = vi.fn(async () => {
    this.state = 'running';
  });
  constructor() {
    FakeAudioContext.created.push(this);
  }
  createGain() {
    return {
      gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} },
      connect: (node: unknown) => node,
    };
  }
  createOscillator() {
    return { frequency: { value: 0 }, connect: (node: unknown) => node, start() {}, stop() {} };
  }
  async close() {
    this.state = 'closed';
  }
}

describe('interface sound', () => {
  beforeEach(() => {
    FakeAudioContext.created = [];
    freshPageServices();
    vi.stubGlobal('AudioContext', FakeAudioContext);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [null, true],
    ['true', true],
    ['false', false],
    ['TRUE', false],
  ])('a stored value of %s means sound %s', (stored, on) => {
    if (stored !== null) window.localStorage.setItem(UI_SOUND_STORAGE_KEY, stored);
    expect(readStoredUiSoundEnabled()).toBe(on);
  });

  it('suspends the audio context 3 s after the last cue and resumes it for the next', () => {
    vi.useFakeTimers();
    const dispose = initializeUiSound();
    playUiSound('toggle');
    const [context] = FakeAudioContext.created;
    act(() => vi.advanceTimersByTime(2_999));
    expect(context!.suspend).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(context!.suspend).toHaveBeenCalledTimes(1);
    context!.state = 'suspended';
    playUiSound('success');
    expect(context!.resume).toHaveBeenCalledTimes(1);
    dispose();
  });

  it('falls silent when another window turns sound off', () => {
    const dispose = initializeUiSound();
    window.localStorage.setItem(UI_SOUND_STORAGE_KEY, 'false');
    window.dispatchEvent(new StorageEvent('storage', { key: UI_SOUND_STORAGE_KEY }));
    playUiSound('toggle');
    expect(FakeAudioContext.created).toHaveLength(0);
    setUiSoundEnabled(true);
    playUiSound('toggle');
    expect(FakeAudioContext.created).toHaveLength(1);
    dispose();
  });

  it('puts the page constructor back when the last holder releases it', () => {
    const first = installIdleSuspendingAudioContext();
    const second = installIdleSuspendingAudioContext();
    expect(window.AudioContext).not.toBe(FakeAudioContext);
    first();
    first();
    expect(window.AudioContext).not.toBe(FakeAudioContext);
    second();
    expect(window.AudioContext).toBe(FakeAudioContext);
  });
});
