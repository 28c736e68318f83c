import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import { setLogSink } from '@/lib/logger';
import { useWindowFrame, WINDOW_FRAME_STORAGE_KEY } from '@/lib/window-frame';
import { ContentToolbar } from './TitleBar';

type Call = { cmd: string; args: Record<string, unknown> };
let calls: Call[];
let replies: Record<string, { ok: boolean; payload: unknown }>;

beforeEach(() => {
  calls = [];
  replies = {};
  window.localStorage.clear();
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      const call = JSON.parse(json) as Call;
      calls.push(call);
      return JSON.stringify(replies[call.cmd] ?? { ok: true, payload: null });
    },
  };
});
afterEach(() => {
  delete window.__ZQ_IPC__;
  setLogSink(null);
  vi.restoreAllMocks();
});

describe('window frame preference (Linux shell webview)', () => {
  it('sets the native decorations first, then stores the choice', async () => {
    const { result } = renderHook(() => useWindowFrame());
    expect(result.current.mode.hasCustomWindowControls).toBe(true);
    await act(() => result.current.setWindowFramePreference('system'));
    expect(calls.map((c) => [c.cmd, c.args.value])).toEqual([['plugin:window|set_decorations', true]]);
    expect(window.localStorage.getItem(WINDOW_FRAME_STORAGE_KEY)).toBe('system');
    expect(result.current.mode).toMatchObject({ useSystemWindowFrame: true, hasCustomTitleBar: false });
  });

  it('stores nothing and hands the failure to the caller when decorations cannot be set', async () => {
    replies['plugin:window|set_decorations'] = {
      ok: false,
      payload: 'Command plugin:window|set_decorations not allowed by ACL',
    };
    const { result } = renderHook(() => useWindowFrame());
    await expect(act(() => result.current.setWindowFramePreference('none'))).rejects.toBe(
      'Command plugin:window|set_decorations not allowed by ACL',
    );
    expect(window.localStorage.getItem(WINDOW_FRAME_STORAGE_KEY)).toBeNull();
  });

  it('does nothing in a plain browser', async () => {
    delete window.__ZQ_IPC__;
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    const { result } = renderHook(() => useWindowFrame());
    await act(() => result.current.setWindowFramePreference('system'));
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(window.localStorage.getItem(WINDOW_FRAME_STORAGE_KEY)).toBeNull();
    vi.unstubAllGlobals();
  });
});

describe('window controls', () => {
  beforeEach(async () => {
    await i18n.changeLanguage('en-US');
  });

  it('label maximise as restore while maximised and unmaximise then', async () => {
    replies['plugin:window|is_maximized'] = { ok: true, payload: true };
    render(<ContentToolbar />);
    const restore = await screen.findByRole('button', { name: 'Restore' });
    fireEvent.click(restore);
    await waitFor(() => expect(calls.some((c) => c.cmd === 'plugin:window|unmaximize')).toBe(true));
    expect(screen.getByRole('button', { name: 'Minimize' })).toBeInTheDocument();
  });

  it.each([
    ['zh-CN', ['最小化', '最大化', '关闭']],
    ['zh-TW', ['最小化', '最大化', '關閉']],
    ['en-US', ['Minimize', 'Maximize', 'Close']],
    ['ja-JP', ['最小化', '最大化', '閉じる']],
    ['ru-RU', ['Свернуть', 'Развернуть', 'Закрыть']],
    ['pt-BR', ['Minimizar', 'Maximizar', 'Fechar']],
  ])('are named in %s', async (language, names) => {
    await i18n.changeLanguage(language);
    render(<ContentToolbar />);
    for (const name of names) expect(await screen.findByRole('button', { name })).toBeInTheDocument();
  });

  it('toggles maximise on a double click of the bar but not of a button', async () => {
    render(<ContentToolbar />);
    const close = await screen.findByRole('button', { name: 'Close' });
    fireEvent.doubleClick(close);
    expect(calls.some((c) => c.cmd === 'plugin:window|maximize')).toBe(false);
    fireEvent.doubleClick(close.closest('[data-zq-drag-region="deep"]')!);
    await waitFor(() => expect(calls.some((c) => c.cmd === 'plugin:window|maximize')).toBe(true));
  });

  it('logs a failed close', async () => {
    replies['plugin:window|close'] = { ok: false, payload: 'no window' };
    const sink = vi.fn();
    setLogSink(sink);
    render(<ContentToolbar />);
    fireEvent.click(await screen.findByRole('button', { name: 'Close' }));
    await waitFor(() =>
      expect(sink).toHaveBeenCalledWith('error', expect.stringContaining('Close failed'), expect.anything()),
    );
  });
});
