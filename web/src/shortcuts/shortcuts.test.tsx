import { act, fireEvent, render } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { useShortcutContext } from '@/contexts/shortcut-context';
import { useShortcut, type UseShortcutOptions } from '@/hooks/useShortcut';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { formatShortcutChord, formatShortcutParts } from '@/lib/shortcut-format';
import { getCandidateKeyIssues, resolveShortcuts } from './conflicts';
import { buildShortcutDefinitions, SHORTCUT_DEFINITIONS } from './definitions';
import { normalizeHotkey } from './normalize';

// Physical key codes as a US layout produces them.
function press(key: string, init: { ctrl?: boolean; shift?: boolean; alt?: boolean; meta?: boolean } = {}) {
  const code = /^[a-z]$/.test(key) ? `Key${key.toUpperCase()}` : key;
  fireEvent.keyDown(document.body, {
    key,
    code,
    ctrlKey: init.ctrl ?? false,
    shiftKey: init.shift ?? false,
    altKey: init.alt ?? false,
    metaKey: init.meta ?? false,
  });
  fireEvent.keyUp(document.body, { key, code });
}

// `key` is React's own prop, so the harness takes the binding as `binding`.
function Shortcut({
  binding,
  ...rest
}: Omit<UseShortcutOptions, 'key'> & { binding: UseShortcutOptions['key'] }) {
  useShortcut({ ...rest, key: binding });
  return null;
}

function Layer(props: Parameters<typeof useShortcutLayer>[0]) {
  useShortcutLayer(props);
  return null;
}

function ActiveScope() {
  const { activeScope, activeLayer } = useShortcutContext();
  return <output data-testid="active">{`${activeLayer}/${activeScope}`}</output>;
}

describe('layer stack', () => {
  it('a modal layer silences global page shortcuts and only modal ones fire', () => {
    const global = vi.fn();
    const modal = vi.fn();
    function Harness() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button onClick={() => setOpen((value) => !value)}>toggle</button>
          <Shortcut binding="g" scope="global" handler={global} />
          {open && (
            <>
              <Layer layer="modal" scope="modal" />
              <Shortcut binding="g" scope="modal" handler={modal} />
            </>
          )}
        </>
      );
    }
    const view = render(
      <ShortcutProvider>
        <Harness />
      </ShortcutProvider>,
    );
    press('g');
    expect(global).toHaveBeenCalledTimes(1);
    fireEvent.click(view.getByText('toggle'));
    press('g');
    expect(global).toHaveBeenCalledTimes(1);
    expect(modal).toHaveBeenCalledTimes(1);
    fireEvent.click(view.getByText('toggle'));
    press('g');
    expect(global).toHaveBeenCalledTimes(2);
  });

  it('of two equal page entries the later wins, and popping it restores the earlier', () => {
    function Harness() {
      const [second, setSecond] = useState(true);
      return (
        <>
          <button onClick={() => setSecond(false)}>pop</button>
          <Layer layer="page" scope="clipboard" />
          {second && <Layer layer="page" scope="settings" />}
          <ActiveScope />
        </>
      );
    }
    const view = render(
      <ShortcutProvider>
        <Harness />
      </ShortcutProvider>,
    );
    expect(view.getByTestId('active').textContent).toBe('page/settings');
    fireEvent.click(view.getByText('pop'));
    expect(view.getByTestId('active').textContent).toBe('page/clipboard');
  });

  it('priority beats order on one layer, and the layer beats priority', () => {
    const view = render(
      <ShortcutProvider>
        <Layer layer="page" scope="devices" priority={5} />
        <Layer layer="page" scope="settings" />
        <ActiveScope />
      </ShortcutProvider>,
    );
    expect(view.getByTestId('active').textContent).toBe('page/devices');
    view.rerender(
      <ShortcutProvider>
        <Layer layer="page" scope="devices" priority={5} />
        <Layer layer="page" scope="settings" />
        <Layer layer="modal" scope="modal" />
        <ActiveScope />
      </ShortcutProvider>,
    );
    expect(view.getByTestId('active').textContent).toBe('modal/modal');
  });

  it('a page shortcut is live only while its scope is active', () => {
    const handler = vi.fn();
    const view = render(
      <ShortcutProvider>
        <Shortcut binding="f" scope="clipboard" handler={handler} />
      </ShortcutProvider>,
    );
    press('f');
    expect(handler).not.toHaveBeenCalled();
    view.rerender(
      <ShortcutProvider>
        <Layer layer="page" scope="clipboard" />
        <Shortcut binding="f" scope="clipboard" handler={handler} />
      </ShortcutProvider>,
    );
    press('f');
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe('chords and double taps', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-01-01T00:00:00Z'));
  });
  afterEach(() => vi.useRealTimers());

  function mountChord(binding: string, handler: () => void) {
    return render(
      <ShortcutProvider>
        <Shortcut binding={binding} scope="global" handler={handler} />
      </ShortcutProvider>,
    );
  }

  it.each([
    [1000, 1],
    [1001, 0],
  ])('the second key %i ms after the leader fires %i time(s)', (delay, calls) => {
    const handler = vi.fn();
    mountChord('ctrl+k ctrl+j', handler);
    press('k', { ctrl: true });
    act(() => vi.advanceTimersByTime(delay));
    press('j', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(calls);
  });

  it('the second key alone does nothing', () => {
    const handler = vi.fn();
    mountChord('ctrl+k ctrl+j', handler);
    press('j', { ctrl: true });
    expect(handler).not.toHaveBeenCalled();
  });

  it('a double tap fires on the second press and a third press arms again', () => {
    const handler = vi.fn();
    mountChord('ctrl+v ctrl+v', handler);
    press('v', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(0);
    act(() => vi.advanceTimersByTime(300));
    press('v', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(300));
    press('v', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(300));
    press('v', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it('a slow double tap re-arms instead of firing', () => {
    const handler = vi.fn();
    mountChord('ctrl+v ctrl+v', handler);
    press('v', { ctrl: true });
    act(() => vi.advanceTimersByTime(1001));
    press('v', { ctrl: true });
    expect(handler).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1000));
    press('v', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe('overrides', () => {
  it('an override list binds only its first binding; a two-segment text is a chord', () => {
    const handler = vi.fn();
    const view = render(
      <ShortcutProvider>
        <Shortcut
          id="x"
          binding="q"
          scope="global"
          overrides={{ x: ['ctrl+b', 'ctrl+m'] }}
          handler={handler}
        />
      </ShortcutProvider>,
    );
    press('q');
    press('m', { ctrl: true });
    expect(handler).not.toHaveBeenCalled();
    press('b', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(1);

    view.rerender(
      <ShortcutProvider>
        <Shortcut id="x" binding="q" scope="global" overrides={{ x: 'ctrl+b ctrl+m' }} handler={handler} />
      </ShortcutProvider>,
    );
    press('b', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(1);
    press('m', { ctrl: true });
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it('an override of the empty text binds nothing', () => {
    const handler = vi.fn();
    render(
      <ShortcutProvider>
        <Shortcut id="x" binding="q" scope="global" overrides={{ x: '' }} handler={handler} />
      </ShortcutProvider>,
    );
    press('q');
    fireEvent.keyDown(document.body, { key: 'Control', code: 'ControlLeft', ctrlKey: true });
    expect(handler).not.toHaveBeenCalled();
  });

  it('punctuation recorded by key value matches its physical key, and form fields are skipped by default', () => {
    const handler = vi.fn();
    const view = render(
      <ShortcutProvider>
        <input aria-label="field" />
        <Shortcut binding="ctrl+." scope="global" handler={handler} />
      </ShortcutProvider>,
    );
    fireEvent.keyDown(document.body, { key: '.', code: 'Period', ctrlKey: true });
    expect(handler).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(view.getByLabelText('field'), { key: '.', code: 'Period', ctrlKey: true });
    expect(handler).toHaveBeenCalledTimes(1);
  });
});

describe('bindings by typed character', () => {
  // The history page's "/" opens the search wherever the layout puts "/".
  it.each([
    ['US layout', { key: '/', code: 'Slash' }, 1],
    ['German layout, Shift+7', { key: '/', code: 'Digit7', shiftKey: true }, 1],
    ['German layout, the US "/" key types "-"', { key: '-', code: 'Slash' }, 0],
    ['Ctrl with it is another shortcut', { key: '/', code: 'Slash', ctrlKey: true }, 0],
  ])('%s', (_layout, event, calls) => {
    const handler = vi.fn();
    render(
      <ShortcutProvider>
        <Shortcut binding="/" scope="global" useKey handler={handler} />
      </ShortcutProvider>,
    );
    fireEvent.keyDown(document.body, event);
    expect(handler).toHaveBeenCalledTimes(calls);
  });
});

describe('normalisation', () => {
  it.each([
    ['shift+ctrl+K', false, 'ctrl+shift+k'],
    ['Cmd+=', false, 'ctrl+equal'],
    ['Cmd+=', true, 'meta+equal'],
    ['super+option+Escape', false, 'alt+meta+esc'],
    ['control+-', false, 'ctrl+minus'],
    ['a b c', false, 'a b'],
    ['  ctrl+k   ctrl+j ', false, 'ctrl+k ctrl+j'],
    ['shift', false, 'shift'],
  ])('%s (mac %s) → %s', (input, mac, expected) => {
    expect(normalizeHotkey(input, mac)).toBe(expected);
  });

  it('a list drops empty bindings', () => {
    expect(normalizeHotkey(['', 'a'], false)).toBe('a');
    expect(normalizeHotkey(['mod+f', 'ctrl+F'], false)).toBe('ctrl+f,ctrl+f');
  });
});

describe('display', () => {
  it.each([
    ['ctrl+shift+equal', 'other', ['Ctrl', '+']],
    ['ctrl+shift+equal', 'mac', ['⌃', '+']],
    ['meta+ctrl+v', 'linux', ['Super', 'Ctrl', 'V']],
    ['meta+ctrl+v', 'other', ['Win', 'Ctrl', 'V']],
    ['meta+ctrl+v', 'mac', ['⌘', '⌃', 'V']],
    ['mod+comma', 'other', ['Ctrl', ',']],
    ['mod+comma', 'mac', ['⌘', ',']],
    ['alt+shift+subtract', 'other', ['Alt', 'Shift', '-']],
    ['ctrl+add', 'linux', ['Ctrl', '+']],
    ['f13', 'other', ['F13']],
  ] as const)('%s on %s shows %j', (combination, platform, expected) => {
    expect(formatShortcutParts(combination, platform)).toEqual(expected);
  });

  it('a chord shows one list per segment', () => {
    expect(formatShortcutChord('ctrl+k  ctrl+j', 'other')).toEqual([
      ['Ctrl', 'K'],
      ['Ctrl', 'J'],
    ]);
  });
});

describe('conflicts', () => {
  const resolved = resolveShortcuts(SHORTCUT_DEFINITIONS, {}, undefined, false);

  it('a candidate equal to another id of the same scope gives only the error', () => {
    // "mod+f" is also bound globally on no layer; add a global clash to prove the error stands alone.
    const withGlobal = resolveShortcuts(SHORTCUT_DEFINITIONS, { 'nav.settings': 'f' }, undefined, false);
    const issues = getCandidateKeyIssues(
      withGlobal,
      { id: 'clipboard.search', scope: 'clipboard', key: 'F' },
      false,
    );
    expect(issues).toEqual([
      {
        level: 'error',
        messageKey: 'settings.sections.shortcuts.issues.sameScope',
        params: { key: 'f' },
        relatedIds: ['clipboard.favorite'],
      },
    ]);
  });

  it('other layers give the warning and information issues in order', () => {
    const summary = (key: string, id: string, scope: 'global' | 'clipboard') =>
      getCandidateKeyIssues(resolved, { id, scope, key }, false).map((issue) => [
        issue.level,
        issue.messageKey.split('.').pop(),
        issue.relatedIds,
      ]);
    expect(summary('ctrl+equal', 'clipboard.search', 'clipboard')).toEqual([
      ['warning', 'sameLayer', ['quickPanel.windowIncrease']],
      ['info', 'shadowsLower', ['global.zoomIn']],
    ]);
    expect(summary('mod+f', 'nav.settings', 'global')).toEqual([
      ['info', 'shadowedByHigher', ['clipboard.search']],
    ]);
  });

  it('an empty candidate gives nothing, and its own old key is no clash', () => {
    expect(getCandidateKeyIssues(resolved, { id: 'x', scope: 'global', key: ' ' }, false)).toEqual([]);
    expect(
      getCandidateKeyIssues(resolved, { id: 'clipboard.search', scope: 'clipboard', key: 'ctrl+f' }, false),
    ).toEqual([]);
  });

  it('the quick panel toggle defaults differ on macOS', () => {
    const mac = buildShortcutDefinitions(true).find(
      (definition) => definition.id === 'global.toggleQuickPanel',
    );
    expect(mac?.key).toBe('meta+ctrl+v');
  });
});
