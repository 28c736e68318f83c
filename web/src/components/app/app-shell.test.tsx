import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { DiagnosticsErrorBoundary } from '@/lib/diagnostics';
import { setLogSink } from '@/lib/logger';
import { useUINavigateListener } from '@/hooks/useUINavigateListener';
import { useSidebarDrag } from '@/components/layout/MainLayout';
import { MainWindowReady, useMainWindowPresentation } from './MainWindowReady';
import { RE_PAIRING_DISMISSED_KEY, useStartupModalQueue } from './StartupModals';

type Call = { cmd: string; args: Record<string, unknown> };
let calls: Call[];
let replies: Record<string, unknown>;

beforeEach(() => {
  calls = [];
  replies = {};
  window.localStorage.clear();
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      const call = JSON.parse(json) as Call;
      calls.push(call);
      return JSON.stringify({ ok: true, payload: replies[call.cmd] ?? null });
    },
  };
  window.__ZQ_MAIN_WINDOW_GENERATION__ = '4';
});
afterEach(() => {
  delete window.__ZQ_IPC__;
  delete window.__ZQ_MAIN_WINDOW_GENERATION__;
  vi.restoreAllMocks();
});

const sent = (cmd: string) => calls.filter((c) => c.cmd === cmd);

describe('readiness reports', () => {
  it('acknowledges once per mount with the generation', async () => {
    render(<MainWindowReady />);
    await waitFor(() => expect(sent('mark_main_window_ready')).toHaveLength(1));
    expect(sent('mark_main_window_ready')[0]!.args.generation).toBe('4');
  });

  it('logs one error and sends nothing without a generation', async () => {
    delete window.__ZQ_MAIN_WINDOW_GENERATION__;
    const sink = vi.fn();
    setLogSink(sink);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<MainWindowReady />);
    await act(async () => {});
    setLogSink(null);
    expect(sent('mark_main_window_ready')).toHaveLength(0);
    expect(sink.mock.calls).toEqual([
      ['error', 'Missing main window generation at startup', { module: 'main-window-ready' }],
    ]);
  });

  it('does nothing outside the shell webview', async () => {
    delete window.__ZQ_IPC__;
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    render(<MainWindowReady />);
    await act(async () => {});
    expect(fetchSpy).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });

  it('still acknowledges from the error fallback after a render failure', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const Broken = () => {
      throw new Error('render failed');
    };
    render(
      <DiagnosticsErrorBoundary
        fallback={
          <>
            <p>Something went wrong.</p>
            <MainWindowReady />
          </>
        }
      >
        <Broken />
      </DiagnosticsErrorBoundary>,
    );
    expect(await screen.findByText('Something went wrong.')).toBeInTheDocument();
    await waitFor(() => expect(sent('mark_main_window_ready')).toHaveLength(1));
  });

  it('reports presentation each time the flag turns true', async () => {
    const { rerender } = renderHook(({ ready }) => useMainWindowPresentation(ready), {
      initialProps: { ready: false },
    });
    await act(async () => {});
    expect(sent('main_window_presentation_ready')).toHaveLength(0);
    rerender({ ready: true });
    await waitFor(() => expect(sent('main_window_presentation_ready')).toHaveLength(1));
    rerender({ ready: false });
    rerender({ ready: true });
    await waitFor(() => expect(sent('main_window_presentation_ready')).toHaveLength(2));
  });
});

describe('navigation from the shell', () => {
  it('opens a pending settings route on mount', async () => {
    replies.take_pending_navigation = '/settings';
    const onNavigate = vi.fn();
    renderHook(() => useUINavigateListener(onNavigate));
    await waitFor(() => expect(onNavigate).toHaveBeenCalledWith('/settings'));
  });

  it('refuses a live /history request but still clears the pending record', async () => {
    const onNavigate = vi.fn();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { unmount } = renderHook(() => useUINavigateListener(onNavigate));
    await act(async () => {});
    const drainsBefore = sent('take_pending_navigation').length;
    act(() => window.__ZQ_EVENT__?.('ui://navigate', '"/history"'));
    await waitFor(() => expect(sent('take_pending_navigation').length).toBe(drainsBefore + 1));
    expect(onNavigate).not.toHaveBeenCalled();
    act(() => window.__ZQ_EVENT__?.('ui://navigate', '"/settings"'));
    expect(onNavigate).toHaveBeenCalledWith('/settings');
    unmount();
    act(() => window.__ZQ_EVENT__?.('ui://navigate', '"/settings"'));
    expect(onNavigate).toHaveBeenCalledTimes(1);
  });
});

describe('sidebar drag', () => {
  function DragArea({ onDrag }: { onDrag: () => void }) {
    const handlers = useSidebarDrag(onDrag);
    return <div data-testid="sidebar" {...handlers} />;
  }

  it('starts one native drag per press after 4 px, never for less', () => {
    const onDrag = vi.fn();
    render(<DragArea onDrag={onDrag} />);
    const sidebar = screen.getByTestId('sidebar');
    fireEvent.pointerDown(sidebar, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(sidebar, { buttons: 1, clientX: 12, clientY: 12 });
    fireEvent.pointerUp(sidebar);
    expect(onDrag).not.toHaveBeenCalled();
    fireEvent.pointerDown(sidebar, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(sidebar, { buttons: 1, clientX: 13, clientY: 14 });
    fireEvent.pointerMove(sidebar, { buttons: 1, clientX: 30, clientY: 30 });
    expect(onDrag).toHaveBeenCalledTimes(1);
  });
});

describe('launch-time notices', () => {
  it('shows re-pairing first, then telemetry, then nothing', () => {
    const { result } = renderHook(() => useStartupModalQueue(true));
    expect(result.current.current).toBe('re-pairing');
    act(() => result.current.neverShowRePairing());
    expect(window.localStorage.getItem(RE_PAIRING_DISMISSED_KEY)).toBe('1');
    expect(result.current.current).toBe('telemetry');
    act(() => result.current.dismissTelemetry());
    expect(result.current.current).toBeNull();
  });

  it('ends the queue when the user opens the devices page', () => {
    const navigate = vi.fn();
    const { result } = renderHook(() => useStartupModalQueue(true));
    act(() => result.current.openDevices(navigate));
    expect(navigate).toHaveBeenCalledWith('/devices');
    expect(result.current.current).toBeNull();
  });

  it('skips a re-pairing notice dismissed before', () => {
    window.localStorage.setItem(RE_PAIRING_DISMISSED_KEY, '1');
    const { result } = renderHook(() => useStartupModalQueue(true));
    expect(result.current.current).toBe('telemetry');
  });
});
