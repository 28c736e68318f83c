import { afterEach, describe, expect, it, vi } from 'vitest';
import { currentWindow, emit, invoke, listen } from './bridge';
import { freshPageServices } from '@/test/services';

function installNative(
  reply: (request: { cmd: string; args: Record<string, unknown>; label: string }) => unknown,
) {
  const postMessage = vi.fn(async (json: string) => JSON.stringify(reply(JSON.parse(json))));
  window.__ZQ_IPC__ = { postMessage };
  window.__ZQ_WINDOW_LABEL__ = 'main';
  return postMessage;
}

afterEach(() => {
  delete window.__ZQ_IPC__;
  delete window.__ZQ_WINDOW_LABEL__;
  freshPageServices();
});

describe('invoke', () => {
  it('resolves with the payload of an ok reply and sends name, args and label', async () => {
    const post = installNative(() => ({ ok: true, payload: { value: 3 } }));
    await expect(invoke('get_thing', { id: 'a' })).resolves.toEqual({ value: 3 });
    expect(JSON.parse(post.mock.calls[0]![0])).toEqual({
      cmd: 'get_thing',
      args: { id: 'a' },
      label: 'main',
    });
  });

  it('rejects with the error value exactly as the native side gave it', async () => {
    installNative(() => ({ ok: false, payload: { code: 'NotFound', message: 'gone' } }));
    await expect(invoke('x')).rejects.toEqual({ code: 'NotFound', message: 'gone' });
  });

  it.each([
    ['not JSON', 'nope'],
    ['no ok member', JSON.stringify({ payload: 1 })],
  ])('rejects a malformed reply (%s) with a clear error', async (_name, text) => {
    window.__ZQ_IPC__ = { postMessage: async () => text };
    await expect(invoke('x')).rejects.toThrow(/Malformed bridge reply/);
  });

  it('uses the HTTP shim when no native bridge is present', async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ ok: true, payload: 'pong' })));
    vi.stubGlobal('fetch', fetchMock);
    await expect(invoke('ping')).resolves.toBe('pong');
    expect(fetchMock).toHaveBeenCalledWith('/__bridge/invoke', expect.objectContaining({ method: 'POST' }));
    vi.unstubAllGlobals();
  });
});

describe('events', () => {
  it('routes native events to listeners until they unlisten', async () => {
    installNative(() => ({ ok: true, payload: null }));
    const seen: unknown[] = [];
    const unlisten = await listen<{ n: number }>('app://x', (e) => seen.push(e));
    window.__ZQ_EVENT__?.('app://x', '{"n":1}');
    window.__ZQ_EVENT__?.('app://other', '{"n":2}');
    unlisten();
    window.__ZQ_EVENT__?.('app://x', '{"n":3}');
    expect(seen).toEqual([{ event: 'app://x', payload: { n: 1 } }]);
  });

  it('drops an event whose payload is not JSON without throwing', async () => {
    installNative(() => ({ ok: true, payload: null }));
    const handler = vi.fn();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await listen('app://x', handler);
    expect(() => window.__ZQ_EVENT__?.('app://x', '{')).not.toThrow();
    expect(handler).not.toHaveBeenCalled();
  });

  it('emits through the native side so every window receives it once', async () => {
    const post = installNative(() => ({ ok: true, payload: null }));
    await emit('settings://changed', { a: 1 });
    expect(JSON.parse(post.mock.calls[0]![0])).toMatchObject({
      cmd: 'plugin:event|emit',
      args: { event: 'settings://changed', payload: { a: 1 } },
    });
  });
});

describe('window helpers', () => {
  it.each([
    ['minimize', 'plugin:window|minimize'],
    ['toggleMaximize', 'plugin:window|internal_toggle_maximize'],
    ['startDragging', 'plugin:window|start_dragging'],
    ['setFocus', 'plugin:window|set_focus'],
  ] as const)('%s calls %s for this window', async (method, cmd) => {
    const post = installNative(() => ({ ok: true, payload: null }));
    await currentWindow()[method]();
    expect(JSON.parse(post.mock.calls[0]![0])).toMatchObject({ cmd, args: { label: 'main' } });
  });

  it('passes decorations and zoom values', async () => {
    const post = installNative(() => ({ ok: true, payload: null }));
    await currentWindow().setDecorations(false);
    await currentWindow().setZoom(1.25);
    expect(JSON.parse(post.mock.calls[0]![0])).toMatchObject({
      cmd: 'plugin:window|set_decorations',
      args: { value: false },
    });
    expect(JSON.parse(post.mock.calls[1]![0])).toMatchObject({
      cmd: 'plugin:webview|set_webview_zoom',
      args: { value: 1.25 },
    });
  });
});

describe('channels', () => {
  it('serialises as a channel reference and receives its messages', async () => {
    const { Channel } = await import('./bridge');
    const post = installNative(() => ({ ok: true, payload: null }));
    const received: unknown[] = [];
    const channel = new Channel<{ n: number }>((m) => received.push(m));
    await invoke('install_update', { onEvent: channel });
    expect(JSON.parse(post.mock.calls[0]![0]).args.onEvent).toBe(`__CHANNEL__:${channel.id}`);
    window.__ZQ_EVENT__?.(`channel://${channel.id}`, '{"n":5}');
    expect(received).toEqual([{ n: 5 }]);
  });
});
