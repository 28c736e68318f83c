import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import type { DisplayClipboardItem } from '@/components/history/types';
import { setLogSink } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import { createAppStore } from '@/store';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { setUiScale } from '@/lib/interface-scale';
import type { DisplayItem } from './useHistorySearch';

const search = vi.hoisted(() => ({
  current: {
    items: [] as DisplayItem[],
    isSearching: false,
    loading: false,
    total: null as number | null,
    isLocked: false,
    removeItem: (_id: string) => undefined as void,
  },
}));
vi.mock('./useHistorySearch', async (original) => ({
  ...(await original<typeof import('./useHistorySearch')>()),
  useHistorySearch: () => search.current,
  useWarmHistoryList: () => null,
}));
const clipboard = vi.hoisted(() => ({
  restoreClipboardEntry: vi.fn(async () => ({ success: true })),
  deleteClipboardEntry: vi.fn(async () => undefined),
}));
vi.mock('@/api/daemon/clipboard', () => clipboard);
vi.mock('@/hooks/history/useSearchTags', () => ({ useSearchTags: () => [] }));
vi.mock('@/hooks/history/useHistorySourceOptions', () => ({ useHistorySourceOptions: () => [] }));
vi.mock('@/components/clipboard/preview/ClipboardPreview', () => ({
  ClipboardPreview: ({ item }: { item: { id: string } }) => (
    <div data-testid="preview-body" data-entry-id={item.id} />
  ),
}));

import { ClipboardHistoryPanel } from './ClipboardHistoryPanel';
import { QuickPanelApp } from './QuickPanelApp';
import { LauncherStandby } from './show-protocol';
import { toDisplayItem } from './useHistorySearch';

function rows(count: number): DisplayItem[] {
  return Array.from({ length: count }, (_, i) => {
    const item: DisplayClipboardItem = {
      id: `e${i}`,
      type: 'text',
      content: { display_text: `entry ${i}`, has_detail: false, size: 7 },
      activeTime: 1_700_000_000_000 - i * 60_000,
    };
    return toDisplayItem(item, (key) => key);
  });
}

let shell: ShellStub;
let logs: [string, string][];
let layouts: { expanded: boolean; side: string | undefined }[];
let side: 'left' | 'right';
const flush = (ms = 0) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const input = () => screen.getByTestId('composite-search-input') as HTMLInputElement;
const launcher = () => screen.getByTestId('quick-panel-launcher');
const key = (init: KeyboardEventInit & { key: string }) => fireEvent.keyDown(input(), init);

beforeEach(() => {
  vi.useFakeTimers();
  search.current = { ...search.current, items: rows(3), loading: false, isSearching: false, isLocked: false };
  clipboard.restoreClipboardEntry.mockClear();
  clipboard.restoreClipboardEntry.mockImplementation(async () => ({ success: true }));
  clipboard.deleteClipboardEntry.mockClear();
  logs = [];
  setLogSink((level, message) => logs.push([level, message]));
  layouts = [];
  side = 'right';
  shell = installShellStub({
    paste_to_previous_app: () => null,
    dismiss_quick_panel: () => null,
    set_quick_panel_layout: (args) => {
      layouts.push({
        expanded: args.previewExpanded === true,
        side: document.querySelector<HTMLElement>('[data-testid="quick-panel-launcher"]')?.dataset
          .previewSide,
      });
      return null;
    },
    resolve_quick_panel_expand_side: () => side,
  });
});
afterEach(() => {
  setLogSink(null);
  delete window.__ZQ_IPC__;
  vi.useRealTimers();
});

function Wrapper({ children }: { children: ReactNode }) {
  return <Provider store={createAppStore()}>{children}</Provider>;
}

async function mountLauncher() {
  const prepared = vi.fn();
  const view = render(<ClipboardHistoryPanel showRequestId={1} onPrepared={prepared} />, {
    wrapper: Wrapper,
  });
  await flush();
  return { prepared, view };
}

/** A launcher with a standby slot, mounted for `showRequestId`, and the page's visibility to drive. */
async function mountWithStandby(showRequestId: number) {
  const visibility = vi.spyOn(document, 'visibilityState', 'get');
  const setVisibility = (state: DocumentVisibilityState) => {
    visibility.mockReturnValue(state);
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
  };
  const standby = new LauncherStandby();
  const prepared = vi.fn();
  const view = render(
    <ClipboardHistoryPanel showRequestId={showRequestId} onPrepared={prepared} standby={standby} />,
    { wrapper: Wrapper },
  );
  await flush();
  return { visibility, setVisibility, standby, prepared, view };
}

describe('quick panel launcher', () => {
  it('reports itself prepared for its show once mounted and focuses the box', async () => {
    const { prepared } = await mountLauncher();
    expect(prepared).toHaveBeenCalledWith(1);
    expect(document.activeElement).toBe(input());
  });

  it('a launcher mounted while hidden is prepared within the show itself: no frame, no timer', async () => {
    // A hidden page runs no frames; nothing on the way to the window being shown may need one.
    const frames = vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    const standby = new LauncherStandby();
    const prepared = vi.fn();
    const view = render(<ClipboardHistoryPanel showRequestId={0} onPrepared={prepared} standby={standby} />, {
      wrapper: Wrapper,
    });
    await flush();
    expect(prepared).not.toHaveBeenCalled();
    expect(shell.count('set_quick_panel_layout')).toBe(0); // a waiting launcher leaves the window be

    act(() => void expect(standby.claim(1)).toBe(true));
    expect(prepared).toHaveBeenCalledWith(1);
    expect(document.activeElement).toBe(input());
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={prepared} standby={standby} />);
    await flush();
    expect(prepared).toHaveBeenCalledTimes(1);
    expect(frames).not.toHaveBeenCalled();
    frames.mockRestore();
  });

  it('once its show was on screen and the panel hid, a fresh launcher waits for the next show', async () => {
    const { visibility, setVisibility, standby, prepared, view } = await mountWithStandby(0);
    act(() => void standby.claim(1));
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={prepared} standby={standby} />);
    await flush();
    setVisibility('visible');
    fireEvent.change(input(), { target: { value: 'typed during the first show' } });
    expect(standby.claim(99)).toBe(false); // the launcher in use waits for nothing

    setVisibility('hidden');
    await flush();
    expect(input().value).toBe('');
    act(() => void expect(standby.claim(2)).toBe(true));
    expect(prepared).toHaveBeenLastCalledWith(2);
    visibility.mockRestore();
  });

  it('a hide heard only after the next show was handed over leaves that show its launcher', async () => {
    const { visibility, setVisibility, standby, prepared, view } = await mountWithStandby(1);
    setVisibility('visible');
    // The panel hid and was asked for again before the page heard of the hide.
    view.rerender(<ClipboardHistoryPanel showRequestId={2} onPrepared={prepared} standby={standby} />);
    await flush();
    expect(prepared).toHaveBeenLastCalledWith(2);
    fireEvent.change(input(), { target: { value: 'typed in the second show' } });

    setVisibility('hidden');
    await flush();
    expect(input().value).toBe('typed in the second show');
    expect(standby.claim(3)).toBe(false); // nothing waits: show 2 still has its launcher
    await flush(500);
    expect(layouts.at(-1)?.expanded).toBe(true); // and it still drives the preview
    visibility.mockRestore();
  });

  it('without a waiting launcher a show mounts one, and a hide before it was seen keeps it', async () => {
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const standby = new LauncherStandby();
    const prepared = vi.fn();
    const view = render(<ClipboardHistoryPanel showRequestId={3} onPrepared={prepared} standby={standby} />, {
      wrapper: Wrapper,
    });
    await flush();
    expect(prepared).toHaveBeenCalledWith(3);
    fireEvent.change(input(), { target: { value: 'kept' } });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    await flush();
    expect(input().value).toBe('kept');
    view.rerender(<ClipboardHistoryPanel showRequestId={4} onPrepared={prepared} standby={standby} />);
    await flush();
    expect(prepared).toHaveBeenLastCalledWith(4);
    expect(input().value).toBe('');
    visibility.mockRestore();
  });

  it.each([
    [9, 0],
    [10, 1],
  ])('Ctrl+0 with %i rows pastes the tenth only when it exists', async (count, pastes) => {
    search.current = { ...search.current, items: rows(count) };
    await mountLauncher();
    key({ key: '0', code: 'Digit0', ctrlKey: true });
    await flush();
    expect(clipboard.restoreClipboardEntry).toHaveBeenCalledTimes(pastes);
    if (pastes) expect(clipboard.restoreClipboardEntry).toHaveBeenCalledWith('e9', {});
    expect(shell.count('paste_to_previous_app')).toBe(pastes);
  });

  it('Ctrl+C copies the query selection as usual, else the active row, then dismisses', async () => {
    await mountLauncher();
    fireEvent.change(input(), { target: { value: 'abc' } });
    input().setSelectionRange(0, 2);
    expect(key({ key: 'c', code: 'KeyC', ctrlKey: true })).toBe(true); // not prevented
    await flush();
    expect(clipboard.restoreClipboardEntry).not.toHaveBeenCalled();

    input().setSelectionRange(3, 3);
    expect(key({ key: 'c', code: 'KeyC', ctrlKey: true })).toBe(false);
    await flush();
    expect(clipboard.restoreClipboardEntry).toHaveBeenCalledWith('e0');
    expect(shell.count('dismiss_quick_panel')).toBe(1);
  });

  it('a failed copy logs, toasts and leaves the panel open', async () => {
    clipboard.restoreClipboardEntry.mockRejectedValue(new Error('daemon says no'));
    await mountLauncher();
    key({ key: 'c', code: 'KeyC', ctrlKey: true });
    await flush();
    expect(
      logs.some(([level, text]) => level === 'error' && text.endsWith('Failed to copy clipboard entry')),
    ).toBe(true);
    expect(
      pageServices()
        .toasts.store.getSnapshot()
        .map((toast) => toast.title),
    ).toEqual(['Failed to copy to clipboard']);
    expect(shell.count('dismiss_quick_panel')).toBe(0);
  });

  it('Enter while a narrowed search is loading does nothing; ArrowDown then Enter pastes the second', async () => {
    search.current = { ...search.current, isSearching: true };
    const { view } = await mountLauncher();
    key({ key: 'Enter' });
    key({ key: 'ArrowDown' });
    await flush();
    expect(clipboard.restoreClipboardEntry).not.toHaveBeenCalled();

    search.current = { ...search.current, isSearching: false };
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={() => undefined} />);
    key({ key: 'ArrowDown' });
    key({ key: 'Enter', altKey: true });
    await flush();
    expect(clipboard.restoreClipboardEntry).toHaveBeenCalledWith('e1', { plainOnly: true });
    expect(shell.count('paste_to_previous_app')).toBe(1);
  });

  it('Alt+Backspace on the last of 5 rows deletes it and selects the new last row', async () => {
    search.current = {
      ...search.current,
      items: rows(5),
      removeItem: (id) =>
        void (search.current = { ...search.current, items: search.current.items.filter((i) => i.id !== id) }),
    };
    const { view } = await mountLauncher();
    for (let i = 0; i < 4; i++) key({ key: 'ArrowDown' });
    key({ key: 'Backspace', altKey: true });
    await flush();
    expect(clipboard.deleteClipboardEntry).toHaveBeenCalledWith('e4');
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={() => undefined} />);
    await flush();
    const selected = screen
      .getAllByTestId('quick-panel-row')
      .find((row) => row.getAttribute('aria-selected') === 'true');
    expect(selected?.dataset.entryId).toBe('e3');
  });

  it('Escape with a context menu open closes only the menu', async () => {
    await mountLauncher();
    fireEvent.contextMenu(screen.getAllByTestId('quick-panel-row')[1]!, { clientX: 20, clientY: 20 });
    await flush();
    const menu = document.querySelector<HTMLElement>('[data-zq-menu-surface]');
    expect(menu).not.toBeNull();
    fireEvent.keyDown(menu!, { key: 'Escape' });
    await flush();
    expect(document.querySelector('[data-zq-menu-surface]')).toBeNull();
    expect(shell.count('dismiss_quick_panel')).toBe(0);

    // Claimed, so WebKitGTK does not hand it back to GTK after the window hid (which sent the
    // next show's first key, the Enter that should paste, to GTK instead of the page).
    expect(key({ key: 'Escape' })).toBe(false);
    await flush();
    expect(shell.count('dismiss_quick_panel')).toBe(1);
  });

  it('the box names the result list and its selected option; the list box holds only options', async () => {
    await mountLauncher();
    const list = screen.getByRole('listbox', { name: 'Clipboard history items' });
    const options = screen.getAllByTestId('quick-panel-row');
    expect(input()).toHaveAttribute('aria-controls', list.id);
    expect(input()).toHaveAttribute('aria-activedescendant', options[0]!.id);
    key({ key: 'ArrowDown' });
    await flush();
    expect(input()).toHaveAttribute('aria-activedescendant', options[1]!.id);
    expect(document.getElementById(options[1]!.id)).toHaveAttribute('aria-selected', 'true');

    // Between the list box and its options nothing takes a role or a state of its own.
    for (const option of options) {
      expect(option).not.toHaveAttribute('aria-haspopup');
      expect(option).not.toHaveAttribute('aria-expanded');
      for (let node = option.parentElement; node && node !== list; node = node.parentElement)
        expect([...node.attributes].filter((a) => a.name === 'role' || a.name.startsWith('aria-'))).toEqual(
          [],
        );
    }
  });

  it('names no option while the rows are stale', async () => {
    search.current = { ...search.current, isSearching: true };
    await mountLauncher();
    expect(input()).not.toHaveAttribute('aria-activedescendant');
  });

  it('a right-click menu closed with Escape leaves the focus in the box', async () => {
    await mountLauncher();
    fireEvent.contextMenu(screen.getAllByTestId('quick-panel-row')[1]!, { clientX: 20, clientY: 20 });
    await flush(50);
    const menu = document.querySelector<HTMLElement>('[data-zq-menu-surface]')!;
    expect(menu.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await flush();
    expect(document.activeElement).toBe(input());
  });

  it('a pointer resting where the panel appears hovers no row: Enter pastes the first', async () => {
    await mountLauncher();
    const row = screen.getAllByTestId('quick-panel-row')[2]!;
    fireEvent.mouseMove(row, { screenX: 300, screenY: 200 });
    fireEvent.mouseMove(row, { screenX: 300, screenY: 200 });
    key({ key: 'Enter' });
    await flush();
    expect(clipboard.restoreClipboardEntry).toHaveBeenCalledWith('e0', {});

    // Once the pointer really moves, the row under it is the one Enter pastes.
    clipboard.restoreClipboardEntry.mockClear();
    fireEvent.mouseMove(row, { screenX: 301, screenY: 200 });
    key({ key: 'Enter' });
    await flush();
    expect(clipboard.restoreClipboardEntry).toHaveBeenCalledWith('e2', {});
  });

  it('opens the preview after 500 ms of rest and switches after 120 ms without resizing', async () => {
    await mountLauncher();
    await flush(499);
    expect(shell.count('resolve_quick_panel_expand_side')).toBe(0);
    await flush(1);
    expect(launcher().dataset.previewMode).toBe('expanded');
    expect(screen.getByTestId('preview-body').dataset.entryId).toBe('e0');
    const resolves = shell.count('resolve_quick_panel_expand_side');

    key({ key: 'ArrowDown' });
    await flush(119);
    expect(screen.getByTestId('preview-body').dataset.entryId).toBe('e0');
    await flush(1);
    expect(screen.getByTestId('preview-body').dataset.entryId).toBe('e1');
    expect(shell.count('resolve_quick_panel_expand_side')).toBe(resolves);
  });

  it('a move within 500 ms restarts the wait', async () => {
    await mountLauncher();
    await flush(400);
    key({ key: 'ArrowDown' });
    await flush(400);
    expect(launcher().dataset.previewMode).toBe('closed');
    await flush(100);
    expect(launcher().dataset.previewMode).toBe('expanded');
    expect(screen.getByTestId('preview-body').dataset.entryId).toBe('e1');
  });

  it('a "left" side reverses the row before the window widens', async () => {
    side = 'left';
    await mountLauncher();
    await flush(500);
    expect(launcher().className).toContain('flex-row-reverse');
    const widening = layouts.find((layout) => layout.expanded);
    expect(widening?.side).toBe('left');
  });

  it('collapses on an empty list and on lock', async () => {
    const { view } = await mountLauncher();
    await flush(500);
    expect(launcher().dataset.previewMode).toBe('expanded');
    search.current = { ...search.current, items: [] };
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={() => undefined} />);
    await flush();
    expect(launcher().dataset.previewMode).toBe('closed');
    expect(layouts.at(-1)?.expanded).toBe(false);

    search.current = { ...search.current, items: rows(2) };
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={() => undefined} />);
    await flush(500);
    expect(launcher().dataset.previewMode).toBe('expanded');
    search.current = { ...search.current, isLocked: true };
    view.rerender(<ClipboardHistoryPanel showRequestId={1} onPrepared={() => undefined} />);
    await flush();
    expect(launcher().dataset.previewMode).toBe('closed');
    expect(layouts.at(-1)?.expanded).toBe(false);
    expect(screen.getByTestId('quick-panel-locked')).toBeInTheDocument();
  });
});

describe('quick panel size shortcuts', () => {
  afterEach(() => {
    window.localStorage.clear();
    document.documentElement.style.fontSize = '';
  });

  it('Ctrl+= grows only the panel, on top of the shared scale; Ctrl+Shift+= grows only the text', async () => {
    const scales: number[] = [];
    const record = shell.answers.set_quick_panel_layout!;
    shell.answers.set_quick_panel_layout = (args) => {
      scales.push(args.scale as number);
      return record(args);
    };
    await mountLauncher();
    key({ key: '=', code: 'Equal', ctrlKey: true });
    await flush();
    // The main window's scale is left alone.
    expect(window.localStorage.getItem('morvessa.uiScale')).toBeNull();
    expect(window.localStorage.getItem('morvessa.quickPanel.windowScale')).toBe('1.1');
    expect(scales.at(-1)).toBe(1.1);

    // The panel still follows the shared scale, times its own factor.
    act(() => void setUiScale(1.25));
    await flush();
    expect(scales.at(-1)).toBe(1.38);

    key({ key: '+', code: 'Equal', ctrlKey: true, shiftKey: true });
    await flush();
    expect(window.localStorage.getItem('morvessa.quickPanel.windowScale')).toBe('1.1');
    expect(window.localStorage.getItem('morvessa.quickPanel.textScale')).toBe('1.1');
    expect(document.documentElement.style.fontSize).toBe('110%');
  });
});

describe('quick panel page', () => {
  // What the shell answers once the daemon can be reached; each test scripts the connection info.
  function answerAsAReadyShell() {
    shell.answers.get_daemon_session = () => ({
      sessionToken: 'tok',
      expiresInSecs: 300,
      refreshAtSecs: 240,
    });
    shell.answers.get_content_unlocked = () => true;
    shell.answers.mark_quick_panel_ready = () => null;
    shell.answers.finalize_quick_panel_show = () => null;
    shell.answers.get_visual_effects = () => null;
  }

  it('with the daemon unreachable it says so and still shows the window at 50 ms', async () => {
    shell.answers.get_daemon_connection_info = () => new Promise(() => undefined);
    shell.answers.mark_quick_panel_ready = () => null;
    shell.answers.finalize_quick_panel_show = () => null;
    shell.answers.get_visual_effects = () => null;
    render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    expect(screen.getByText('Connecting clipboard history...')).toBeInTheDocument();
    expect(shell.count('mark_quick_panel_ready')).toBe(1);

    act(() => shell.emit('quick-panel://prepare-show'));
    await flush(49);
    expect(shell.count('finalize_quick_panel_show')).toBe(0);
    await flush(1);
    await flush();
    expect(shell.count('set_quick_panel_layout')).toBe(1);
    expect(shell.count('finalize_quick_panel_show')).toBe(1);
  });

  it('a show that comes after a failed attempt is taken in, before it is drawn, tries again', async () => {
    const info = { baseUrl: 'http://127.0.0.1:7700', wsUrl: 'ws://127.0.0.1:7700/ws' };
    let answerFirst: (value: unknown) => void = () => undefined;
    shell.answers.get_daemon_connection_info = () =>
      new Promise((resolve) => {
        answerFirst = resolve;
      });
    answerAsAReadyShell();
    const socket = vi.spyOn(pageServices().daemonWs, 'connect').mockResolvedValue(undefined);
    render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    expect(screen.getByText('Connecting clipboard history...')).toBeInTheDocument();

    // The failure reaches the page, and the show's event comes before the page has drawn it.
    await act(async () => {
      answerFirst({});
      for (let tick = 0; tick < 50; tick++) await Promise.resolve();
      shell.answers.get_daemon_connection_info = () => info;
      shell.emit('quick-panel://prepare-show');
    });
    await flush();
    await flush();
    expect(screen.getByTestId('quick-panel-launcher')).toBeInTheDocument();
    expect(socket).toHaveBeenCalledTimes(1);
  });

  it('a lock check that fails shows "unavailable", never the Unlock button or the list', async () => {
    const info = { baseUrl: 'http://127.0.0.1:7700', wsUrl: 'ws://127.0.0.1:7700/ws' };
    shell.answers.get_daemon_connection_info = () => info;
    answerAsAReadyShell();
    vi.spyOn(pageServices().daemonWs, 'connect').mockResolvedValue(undefined);
    let lock: () => unknown = () => new CommandRejection({ code: 'InternalError', message: 'daemon gone' });
    shell.answers.get_content_unlocked = () => lock();
    render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    await flush();
    expect(screen.getByText('Clipboard history is unavailable right now.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Unlock' })).toBeNull();
    expect(screen.queryByText('Unlock to access your clipboard history')).toBeNull();
    expect(screen.queryByTestId('quick-panel-launcher')).toBeNull();

    // A closed lock is the user's to open; an open one shows the list.
    lock = () => false;
    act(() => void window.dispatchEvent(new Event('focus')));
    await flush();
    expect(screen.getByRole('button', { name: 'Unlock' })).toBeInTheDocument();
    lock = () => true;
    act(() => void window.dispatchEvent(new Event('focus')));
    await flush();
    await flush();
    expect(screen.getByTestId('quick-panel-launcher')).toBeInTheDocument();
  });

  it('follows a language chosen in the main window without a reload', async () => {
    shell.answers.get_daemon_connection_info = () => new Promise(() => undefined);
    shell.answers.mark_quick_panel_ready = () => null;
    shell.answers.finalize_quick_panel_show = () => null;
    shell.answers.get_visual_effects = () => null;
    await act(async () => void (await i18n.changeLanguage('en-US')));
    try {
      render(<QuickPanelApp />, { wrapper: Wrapper });
      await flush();
      expect(screen.getByText('Connecting clipboard history...')).toBeInTheDocument();

      const changed = (language: string) =>
        shell.emit('settings://changed', { settingJson: JSON.stringify({ general: { language } }) });
      await act(async () => {
        changed('pt-BR');
        await vi.waitFor(() => expect(i18n.language).toBe('pt-BR'));
      });
      expect(screen.getByText('Conectando ao histórico da área de transferência...')).toBeInTheDocument();
      expect(window.localStorage.getItem('morvessa.language')).toBe('pt-BR');

      await act(async () => {
        changed('en-US');
        await vi.waitFor(() => expect(i18n.language).toBe('en-US'));
      });
      expect(screen.getByText('Connecting clipboard history...')).toBeInTheDocument();
    } finally {
      await act(async () => void (await i18n.changeLanguage('en-US')));
      window.localStorage.setItem('morvessa.language', 'en-US');
    }
  });

  it("recovers from a failed first connection: at the next show, and on the shell's reconnect", async () => {
    const info = { baseUrl: 'http://127.0.0.1:7700', wsUrl: 'ws://127.0.0.1:7700/ws' };
    let infoAnswer: () => unknown = () => ({});
    shell.answers.get_daemon_connection_info = () => infoAnswer();
    answerAsAReadyShell();
    const socket = vi.spyOn(pageServices().daemonWs, 'connect').mockResolvedValue(undefined);
    const { registerDaemonShutdownListener, reconnectDaemonWs } = await import('@/lib/daemon-ws-bootstrap');
    await registerDaemonShutdownListener();

    const view = render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    expect(screen.getByText('Clipboard history is unavailable right now.')).toBeInTheDocument();
    // Escape hides the panel that has no list to show, and is claimed as the launcher claims it.
    let unclaimed = true;
    act(() => {
      unclaimed = fireEvent.keyDown(window, { key: 'Escape' });
    });
    expect(unclaimed).toBe(false);
    expect(shell.count('dismiss_quick_panel')).toBe(1);

    // The next show asks again.
    infoAnswer = () => info;
    act(() => shell.emit('quick-panel://prepare-show'));
    await flush();
    await flush();
    expect(screen.getByTestId('quick-panel-launcher')).toBeInTheDocument();
    expect(socket).toHaveBeenCalledTimes(1);
    view.unmount();

    // An attempt that fails after a show came gives that show an attempt of its own.
    let answerFirst: (value: unknown) => void = () => undefined;
    infoAnswer = () =>
      new Promise((resolve) => {
        answerFirst = resolve;
      });
    void reconnectDaemonWs().catch(() => undefined);
    const later = render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    expect(screen.getByText('Connecting clipboard history...')).toBeInTheDocument();
    act(() => shell.emit('quick-panel://prepare-show'));
    await flush();
    infoAnswer = () => info;
    answerFirst({});
    await flush();
    await flush();
    expect(screen.getByTestId('quick-panel-launcher')).toBeInTheDocument();
    later.unmount();

    // Failed again, then the shell restarted the daemon: the page's own reconnection is followed.
    infoAnswer = () => ({});
    await reconnectDaemonWs().catch(() => undefined);
    render(<QuickPanelApp />, { wrapper: Wrapper });
    await flush();
    expect(screen.getByText('Clipboard history is unavailable right now.')).toBeInTheDocument();
    infoAnswer = () => info;
    act(() => shell.emit('app://daemon-connection-changed'));
    await flush();
    await flush();
    expect(screen.getByTestId('quick-panel-launcher')).toBeInTheDocument();
  });
});
