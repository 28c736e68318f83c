import { act, render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { motion, MotionGlobalConfig } from 'motion/react';
import {
  applyEffectsToDocument,
  applyMotionPreference,
  createVisualEffectsStore,
  INITIAL_EFFECTS,
  initializeVisualEffects,
  type EffectsSnapshot,
  type VisualEffectsApi,
} from './visual-effects';

const snap = (over: Partial<EffectsSnapshot> = {}): EffectsSnapshot => ({
  ...INITIAL_EFFECTS,
  sessionId: 'run-a',
  revision: 2,
  reduceMotion: false,
  lowEffects: false,
  systemMotion: 'allow',
  reason: 'hardware',
  persistence: 'saved',
  ...over,
});

function fakeApi(over: Partial<VisualEffectsApi> = {}): VisualEffectsApi {
  return {
    get: vi.fn(async () => snap()),
    setMode: vi.fn(async (mode) => snap({ mode, revision: 4 })),
    environment: vi.fn(async () => snap()),
    beginSample: vi.fn(async () => null),
    reportSample: vi.fn(async () => snap()),
    subscribe: vi.fn(async () => () => {}),
    ...over,
  };
}

describe('visual-effects store', () => {
  it('accepts a page’s first run and newer revisions, and nothing else', () => {
    const apply = vi.fn();
    const store = createVisualEffectsStore(fakeApi(), apply);
    const seen = vi.fn();
    store.subscribe(seen);

    store.accept(snap({ revision: 6 }));
    expect(store.getSnapshot().revision).toBe(6);

    const cases: [string, EffectsSnapshot][] = [
      ['another run of the shell', snap({ sessionId: 'run-b', revision: 9 })],
      ['a lower revision', snap({ revision: 4 })],
      ['an identical snapshot', snap({ revision: 6 })],
    ];
    for (const [, next] of cases) store.accept(next);
    expect(store.getSnapshot()).toEqual(snap({ revision: 6 }));
    expect(apply).toHaveBeenCalledTimes(1);
    expect(seen).toHaveBeenCalledTimes(1);

    store.accept(snap({ revision: 6, lowEffects: true }));
    expect(store.getSnapshot().lowEffects).toBe(true);
    expect(apply).toHaveBeenCalledTimes(2);
  });

  it('an identical snapshot clears unavailable after a failed refresh, and the held one stays', async () => {
    const get = vi
      .fn<VisualEffectsApi['get']>()
      .mockResolvedValueOnce(snap())
      .mockRejectedValueOnce(new Error('gone'));
    const store = createVisualEffectsStore(fakeApi({ get }), vi.fn());
    await store.refresh();
    await store.refresh();
    expect(store.isUnavailable()).toBe(true);
    expect(store.getSnapshot()).toEqual(snap());
    store.accept(snap());
    expect(store.isUnavailable()).toBe(false);
  });

  it('reports the motion preference only once it knows the run, and a failed mode change throws on', async () => {
    const api = fakeApi({ setMode: vi.fn(async () => Promise.reject(new Error('refused'))) });
    const store = createVisualEffectsStore(api, vi.fn());
    await store.environment('reduce');
    expect(api.environment).not.toHaveBeenCalled();
    await store.refresh();
    await store.environment('reduce');
    expect(api.environment).toHaveBeenCalledWith('run-a', 'reduce');
    await expect(store.setMode('smooth')).rejects.toThrow('refused');
    expect(store.isUnavailable()).toBe(true);
    expect(store.getSnapshot().mode).toBe('auto');
  });
});

describe('root switches', () => {
  it('mirror the snapshot and switch the animation library only when reduced motion changes', () => {
    const root = document.documentElement;
    root.removeAttribute('data-zq-reduce-motion');
    const finish = vi.fn();
    const running = { finish, cancel: vi.fn() } as unknown as Animation;
    document.getAnimations = () => [running];

    applyEffectsToDocument(INITIAL_EFFECTS);
    expect(root.getAttribute('data-zq-low-effects')).toBe('true');
    expect(root.getAttribute('data-zq-reduce-motion')).toBe('true');
    expect(MotionGlobalConfig.skipAnimations).toBe(true);
    expect(finish).toHaveBeenCalledTimes(1);

    applyEffectsToDocument({ ...INITIAL_EFFECTS, lowEffects: false });
    expect(root.getAttribute('data-zq-low-effects')).toBe('false');
    expect(finish).toHaveBeenCalledTimes(1);

    applyEffectsToDocument(snap());
    expect(root.getAttribute('data-zq-reduce-motion')).toBe('false');
    expect(MotionGlobalConfig.skipAnimations).toBe(false);
    expect(finish).toHaveBeenCalledTimes(1);
  });
});

describe('reduced motion switching on', () => {
  it('brings animations the library runs from script to their end state', async () => {
    applyMotionPreference(false);
    const view = render(
      <motion.div
        data-testid="moving"
        initial={{ opacity: 0, x: 0 }}
        animate={{ opacity: 1, x: 100 }}
        transition={{ type: 'spring', stiffness: 1, damping: 1, mass: 50 }}
      />,
    );
    const moving = view.getByTestId('moving');
    // Under way: a spring this slow is far from its end for many seconds.
    await waitFor(() => expect(moving.style.transform).toMatch(/^translateX\(0\.\d+px\)$/));

    act(() => applyMotionPreference(true));
    await waitFor(() => expect(moving.style.transform).toBe('translateX(100px)'));
    expect(moving.style.opacity).toBe('1');
    applyMotionPreference(false);
  });
});

describe('page synchronisation', () => {
  it('starts conservative, subscribes once, and folds overlapping syncs into one more pass', async () => {
    let resolveGet!: (value: EffectsSnapshot) => void;
    const get = vi
      .fn<VisualEffectsApi['get']>()
      .mockImplementationOnce(() => new Promise((resolve) => (resolveGet = resolve)))
      .mockResolvedValue(snap({ revision: 3 }));
    const api = fakeApi({ get });
    const store = createVisualEffectsStore(api, applyEffectsToDocument);
    const stop = initializeVisualEffects(store);
    expect(document.documentElement.getAttribute('data-zq-reduce-motion')).toBe('true');

    await vi.waitFor(() => expect(get).toHaveBeenCalledTimes(1));
    // Three wake-ups while the first pass is still waiting fold into a single extra pass.
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    document.dispatchEvent(new Event('visibilitychange'));
    resolveGet(snap());
    await vi.waitFor(() => expect(api.environment).toHaveBeenCalledTimes(2));
    expect(get).toHaveBeenCalledTimes(2);
    expect(api.subscribe).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot().revision).toBe(3);
    expect(document.documentElement.getAttribute('data-zq-reduce-motion')).toBe('false');
    stop();
  });

  it('a subscription that completes after the stop is dropped at once', async () => {
    const unlisten = vi.fn();
    let finish!: (stop: () => void) => void;
    const api = fakeApi({ subscribe: vi.fn(() => new Promise<() => void>((resolve) => (finish = resolve))) });
    const stop = initializeVisualEffects(createVisualEffectsStore(api, vi.fn()));
    stop();
    finish(unlisten);
    await vi.waitFor(() => expect(unlisten).toHaveBeenCalled());
    expect(api.get).not.toHaveBeenCalled();
  });
});
