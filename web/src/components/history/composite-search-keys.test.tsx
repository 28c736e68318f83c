import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { KeyboardEvent } from 'react';
import i18n from '@/i18n';
import type { Filter } from '@/api/clipboard-items';
import { defaultSearchTagOptions } from './composite-search-model';
import { useCompositeSearchBar, type CompositeSearchBarProps } from './useCompositeSearchBar';
import type { TimeRangePreset } from './types';

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
});

/** The box with a live search register behind it, as the page wires it. */
function setup(overrides: Partial<CompositeSearchBarProps> = {}) {
  const state = {
    activeFilter: 'all' as Filter,
    tagFilter: null as string | null,
    sourceFilter: null as string | null,
    timeRange: 'all_time' as TimeRangePreset,
    extensionFilter: null as string | null,
  };
  const input = document.createElement('input');
  document.body.append(input);
  const calls = {
    query: vi.fn(),
    submit: vi.fn(),
    unhandled: vi.fn(),
  };
  const hook = renderHook((props: Partial<CompositeSearchBarProps>) =>
    useCompositeSearchBar({
      ...state,
      onContentFilterChange: (value) => {
        state.activeFilter = value;
      },
      onTagFilterChange: (value) => {
        state.tagFilter = value;
      },
      onSourceFilterChange: (value) => {
        state.sourceFilter = value;
      },
      onTimeRangeChange: (value) => {
        state.timeRange = value;
      },
      onExtensionFilterChange: (value) => {
        state.extensionFilter = value;
      },
      onQueryChange: calls.query,
      onQuerySubmit: calls.submit,
      onUnhandledKeyDown: calls.unhandled,
      sourceOptions: [{ id: 'peer-1', name: 'Office PC', kind: 'p2p' }],
      tagOptions: defaultSearchTagOptions,
      totalCount: 3,
      inputRef: { current: input },
      ...overrides,
      ...props,
    }),
  );
  const rerender = () => hook.rerender({ ...state });
  const press = (key: string, init: { shiftKey?: boolean } = {}) => {
    const event = {
      key,
      shiftKey: !!init.shiftKey,
      defaultPrevented: false,
      preventDefault() {
        this.defaultPrevented = true;
      },
    };
    act(() => hook.result.current.handleKeyDown(event as unknown as KeyboardEvent<HTMLInputElement>));
    rerender();
    return event;
  };
  const type = (text: string) => {
    act(() => hook.result.current.handleInputChange(text));
    rerender();
  };
  return { hook, state, calls, press, type, input };
}

describe('composite search box keys', () => {
  it('Escape closes the list, then clears everything, then leaves the field', () => {
    const { hook, state, calls, press, type, input } = setup();
    input.focus();
    type('type:image ');
    expect(state.activeFilter).toBe('image');
    type('notes');
    expect(hook.result.current.open).toBe(true);
    expect(press('Escape').defaultPrevented).toBe(true);
    expect(hook.result.current.open).toBe(false);
    press('Escape');
    expect(state.activeFilter).toBe('all');
    expect(hook.result.current.buffer).toBe('');
    expect(calls.query).toHaveBeenLastCalledWith('');
    expect(document.activeElement).toBe(input);
    press('Escape');
    expect(document.activeElement).not.toBe(input);
  });

  it('Backspace in an empty box resets the last chip only', () => {
    const { state, press, type } = setup();
    type('type:file ');
    type('ext:md ');
    expect([state.activeFilter, state.extensionFilter]).toEqual(['file', 'md']);
    press('Backspace');
    expect([state.activeFilter, state.extensionFilter]).toEqual(['file', null]);
    type('x');
    press('Backspace');
    expect(state.activeFilter).toBe('file');
  });

  it('arrows open the list and move the highlight with wrap-around', () => {
    const { hook, press, type } = setup();
    type('time:');
    const count = hook.result.current.options.length;
    expect(count).toBe(6);
    expect(hook.result.current.clampedHighlight).toBe(0);
    press('ArrowUp');
    expect(hook.result.current.clampedHighlight).toBe(count - 1);
    press('ArrowDown');
    expect(hook.result.current.clampedHighlight).toBe(0);
    press('ArrowDown');
    expect(hook.result.current.clampedHighlight).toBe(1);
  });

  it('Tab chooses the highlighted option of a token, and Shift+Tab passes', () => {
    const { state, press, type } = setup();
    type('time:');
    press('ArrowDown');
    press('Tab', { shiftKey: true });
    expect(state.timeRange).toBe('all_time');
    const event = press('Tab');
    expect(event.defaultPrevented).toBe(true);
    expect(state.timeRange).toBe('yesterday');
  });

  it('Enter submits free text at once and applies the first candidate of a token', () => {
    const { hook, state, calls, press, type } = setup();
    type('  slides  ');
    press('Enter');
    expect(calls.submit).toHaveBeenCalledWith('slides');
    expect(hook.result.current.open).toBe(false);
    type('from:off');
    act(() => hook.result.current.setHighlight(-1));
    press('Enter');
    expect(state.sourceFilter).toBe('peer-1');
  });

  it('with intentional activation a closed list hands Enter on untouched', () => {
    const { calls, press, type } = setup({ suggestionActivation: 'intentional' });
    type('notes');
    const event = press('Enter');
    expect(event.defaultPrevented).toBe(false);
    expect(calls.unhandled).toHaveBeenCalledTimes(1);
    expect(calls.submit).not.toHaveBeenCalled();
    press('k');
    expect(calls.unhandled).toHaveBeenCalledTimes(2);
  });
});
