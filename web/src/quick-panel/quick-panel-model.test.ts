import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QUICK_FILTER_ORDER, shortcutDigit } from './constants';
import { ImageAspectRatioCache } from './image-aspect-cache';
import { clampImageCardAspectRatio, getImageCardHeightWeight, packImageWallColumns } from './imageWallPacker';
import { INITIAL_NAVIGATION, navigationReducer, type NavigationState } from './navigation';
import { INITIAL_PREVIEW, previewReducer, previewTarget } from './preview-state';
import { cycleFilter, toggleTag } from './search-filters';
import { ShowProtocol, type ShowProtocolDeps } from './show-protocol';
import { tagsOverflow } from './components/FilterBars';
import { useDebouncedQuery } from './useHistorySearch';

function deferred() {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function protocolRig(overrides: Partial<ShowProtocolDeps> = {}) {
  const calls: string[] = [];
  const layouts: ReturnType<typeof deferred>[] = [];
  let handler: (() => void) | null = null;
  const deps: ShowProtocolDeps = {
    listen: async (_event, h) => {
      calls.push('listen');
      handler = h;
      return () => (handler = null);
    },
    markReady: async () => calls.push('ready'),
    setLayout: (scale, expanded) => {
      calls.push(`layout ${scale} ${expanded}`);
      const d = deferred();
      layouts.push(d);
      return d.promise;
    },
    finalizeShow: async () => calls.push('finalize'),
    refreshVisualEffects: async () => void calls.push('effects'),
    readScale: () => 1.25,
    onRequest: (id) => calls.push(`request ${id}`),
    onPrepared: (id) => calls.push(`prepared ${id}`),
    warn: (message) => calls.push(`warn ${message}`),
    ...overrides,
  };
  return { calls, layouts, deps, emit: () => handler?.() };
}

describe('quick panel show handshake', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reports ready only once its listener is in place', async () => {
    const rig = protocolRig();
    await new ShowProtocol(rig.deps).start();
    expect(rig.calls).toEqual(['listen', 'ready']);
  });

  it('of two shows within 50 ms only the second is finalized', async () => {
    const rig = protocolRig();
    const protocol = new ShowProtocol(rig.deps);
    await protocol.start();
    rig.emit();
    void protocol.finalize(1); // the first launcher mounted: its layout is in flight
    await vi.advanceTimersByTimeAsync(20);
    rig.emit(); // a second show before the first layout answered
    rig.layouts[0]!.resolve();
    await vi.advanceTimersByTimeAsync(50); // the second one's fallback
    rig.layouts[1]!.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(rig.calls.slice(2)).toEqual([
      'request 1',
      'prepared 1',
      'layout 1.25 false',
      'request 2',
      'prepared 2',
      'layout 1.25 false',
      'effects',
      'finalize',
    ]);
  });

  it('finalizes by the 50 ms fallback when no launcher mounts, once', async () => {
    const rig = protocolRig({ setLayout: async () => void rig.calls.push('layout') });
    const protocol = new ShowProtocol(rig.deps);
    await protocol.start();
    rig.emit();
    await vi.advanceTimersByTimeAsync(49);
    expect(rig.calls).not.toContain('finalize');
    await vi.advanceTimersByTimeAsync(1);
    await protocol.finalize(1); // a late launcher changes nothing
    expect(rig.calls.filter((call) => call === 'finalize')).toHaveLength(1);
    expect(rig.calls.slice(-3)).toEqual(['layout', 'effects', 'finalize']);
  });

  it('a failed layout leaves the window hidden and only warns', async () => {
    const rig = protocolRig({ setLayout: async () => Promise.reject(new Error('no window')) });
    const protocol = new ShowProtocol(rig.deps);
    await protocol.start();
    rig.emit();
    await vi.advanceTimersByTimeAsync(50);
    expect(rig.calls).toContain('warn failed to finalize quick panel show');
    expect(rig.calls).not.toContain('finalize');
  });

  it('keeps listening when reporting ready fails', async () => {
    const rig = protocolRig({ markReady: async () => Promise.reject(new Error('gone')) });
    await new ShowProtocol(rig.deps).start();
    expect(rig.calls).toContain('warn failed to mark quick panel ready');
    rig.emit();
    expect(rig.calls).toContain('request 1');
  });
});

describe('search box debounce', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('applies typing 300 ms after the last keystroke and an emptied box at once', () => {
    const { result, rerender } = renderHook(({ query }) => useDebouncedQuery(query), {
      initialProps: { query: '' },
    });
    for (const query of ['a', 'ab', 'abc']) {
      rerender({ query });
      act(() => void vi.advanceTimersByTime(100));
    }
    expect(result.current).toBe('');
    act(() => void vi.advanceTimersByTime(199));
    expect(result.current).toBe('');
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBe('abc');
    rerender({ query: '  ' });
    expect(result.current).toBe('');
  });
});

describe('filters and navigation', () => {
  it('Tab cycles the type filters with wrap-around both ways', () => {
    expect(cycleFilter('file', QUICK_FILTER_ORDER, 1)).toBe('all');
    expect(cycleFilter('all', QUICK_FILTER_ORDER, -1)).toBe('file');
    expect(cycleFilter('text', QUICK_FILTER_ORDER, 1)).toBe('richtext');
  });

  it('toggles tags in a comma-separated set, null when none is left', () => {
    expect(toggleTag(null, 'link')).toBe('link');
    expect(toggleTag('link', 'code')).toBe('link,code');
    expect(toggleTag('link,code', 'link')).toBe('code');
    expect(toggleTag('code', 'code')).toBeNull();
  });

  const withRows = (count: number, selectedIndex = 0): NavigationState => ({
    ...INITIAL_NAVIGATION,
    count,
    selectedIndex,
  });

  it.each([
    [5, 4, 3],
    [5, 2, 2],
    [1, 0, 0],
  ])('deleting row %#: of %i rows at %i keeps the selection on %i', (count, index, expected) => {
    let state = navigationReducer(withRows(count, index), {
      type: 'preserveNext',
      index: Math.max(0, Math.min(index, count - 2)),
    });
    state = navigationReducer(state, { type: 'count', count: count - 1 });
    expect(state.selectedIndex).toBe(expected);
    expect(state.preserveSelection).toBe(false);
  });

  it('a new row count otherwise returns the selection to the top; moves clamp', () => {
    let state = navigationReducer(withRows(5, 3), { type: 'count', count: 7 });
    expect(state.selectedIndex).toBe(0);
    state = navigationReducer(state, { type: 'move', delta: -1 });
    expect(state.selectedIndex).toBe(0);
    for (let i = 0; i < 10; i++) state = navigationReducer(state, { type: 'move', delta: 1 });
    expect(state.selectedIndex).toBe(6);
  });

  it('pointer movement leaves keyboard mode; keyboard navigation enters it and drops the hover', () => {
    let state = navigationReducer(withRows(3), { type: 'pointer', x: 10, y: 10, index: 1 });
    state = navigationReducer(state, { type: 'pointer', x: 10, y: 50, index: 2 });
    expect(state).toMatchObject({ isKeyboardNav: false, hasPointerMovedSinceShow: true, hoveredIndex: 2 });
    state = navigationReducer(state, { type: 'move', delta: 1 });
    expect(state).toMatchObject({ isKeyboardNav: true, hoveredIndex: null, selectedIndex: 1 });
    // The selected row scrolling under the resting pointer does not take keyboard mode away.
    state = navigationReducer(state, { type: 'pointer', x: 10, y: 50, index: 0 });
    expect(state).toMatchObject({ isKeyboardNav: true, hoveredIndex: null, selectedIndex: 1 });
  });

  it.each([
    ['the first event after the show', [[5, 5, 2]], null, false],
    [
      'events at the first position',
      [
        [5, 5, 2],
        [5, 5, 2],
        [5, 5, 1],
      ],
      null,
      false,
    ],
    [
      'a list event, then one over a row at that place',
      [
        [5, 5, null],
        [5, 5, 1],
      ],
      null,
      false,
    ],
    [
      'a move to another position',
      [
        [5, 5, 2],
        [6, 5, 2],
      ],
      2,
      true,
    ],
    [
      'a move over a gap, then rows scrolling under the pointer',
      [
        [5, 5, 2],
        [6, 5, null],
        [6, 5, 1],
      ],
      1,
      true,
    ],
  ] as const)('hover after %s: row %s', (_name, events, hovered, moved) => {
    let state = withRows(3);
    for (const [x, y, index] of events) state = navigationReducer(state, { type: 'pointer', x, y, index });
    expect(state.hoveredIndex).toBe(hovered);
    expect(state.hasPointerMovedSinceShow).toBe(moved);
    expect(state.isKeyboardNav).toBe(!moved);
  });

  it('shortcut digits run 1 to 9, then 0 for the tenth row', () => {
    expect([0, 8, 9, 10].map(shortcutDigit)).toEqual(['1', '9', '0', null]);
  });

  it('the tag bar overflows only past its width, gaps included', () => {
    expect(tagsOverflow(100, [30, 30, 30], 5)).toBe(false);
    expect(tagsOverflow(100, [30, 30, 31], 5)).toBe(true);
    expect(tagsOverflow(100, [], 5)).toBe(false);
  });
});

describe('preview state', () => {
  it('setting a field to its value keeps the state object; expanding clears the locked width', () => {
    expect(previewReducer(INITIAL_PREVIEW, { type: 'side', value: 'right' })).toBe(INITIAL_PREVIEW);
    const reserving = previewReducer(INITIAL_PREVIEW, { type: 'reserve', entryId: 'a', lockedWidth: 320 });
    expect(reserving).toMatchObject({ mode: 'reserving', historyLockedWidth: 320, entryId: 'a' });
    const expanded = previewReducer(reserving, { type: 'expand' });
    expect(expanded).toMatchObject({ mode: 'expanded', historyLockedWidth: null });
    expect(previewReducer(expanded, { type: 'expand' })).toBe(expanded);
  });

  it('targets the hovered row with the hover as source, else the selection', () => {
    const ids = ['a', 'b', 'c'];
    expect(previewTarget(INITIAL_PREVIEW, ids, 1, 2)).toBe('b');
    const hover = { ...INITIAL_PREVIEW, focusSource: 'hover' as const, entryId: 'c' };
    expect(previewTarget(hover, ids, 1, 0)).toBe('a');
    expect(previewTarget(hover, ids, 1, null)).toBe('c');
    expect(previewTarget(INITIAL_PREVIEW, [], 0, null)).toBeNull();
  });
});

describe('image wall', () => {
  it('five unmeasured images pack as [0, 3], [1, 4], [2]', () => {
    const columns = packImageWallColumns(['a', 'b', 'c', 'd', 'e'], 3, () => undefined);
    expect(columns.map((column) => column.map((tile) => tile.index))).toEqual([[0, 3], [1, 4], [2]]);
  });

  it('measured ratios rebalance the columns', () => {
    const ratios: Record<string, number> = { a: 0.45, b: 2.2, c: 2.2 };
    const columns = packImageWallColumns(['a', 'b', 'c', 'd', 'e'], 3, (id) => ratios[id]);
    // a is tall (2.22), b and c short (0.45): d and e go under b and c.
    expect(columns.map((column) => column.map((tile) => tile.item))).toEqual([['a'], ['b', 'd'], ['c', 'e']]);
  });

  it.each([
    [0.3, 0.45],
    [3.0, 2.2],
    [1.5, 1.5],
    [0, 1],
    [-2, 1],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    [undefined, 1],
  ])('ratio %s draws and packs as %s', (ratio, clamped) => {
    expect(clampImageCardAspectRatio(ratio)).toBe(clamped);
    expect(getImageCardHeightWeight(ratio)).toBeCloseTo(1 / clamped);
  });

  it('the ratio cache ignores bad and unchanged values and tells its listeners of the rest', () => {
    const cache = new ImageAspectRatioCache();
    const heard = vi.fn();
    cache.subscribe(heard);
    cache.report('a', Number.NaN);
    cache.report('a', -1);
    cache.report('a', 1.5);
    cache.report('a', 1.5);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(cache.peek('a')).toBe(1.5);
    expect(cache.epoch()).toBe(1);
  });
});
