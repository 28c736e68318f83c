import { afterEach, describe, expect, it, vi } from 'vitest';
import { daemonWs } from '@/lib/daemon-ws';
import { listen } from '@/lib/ipc';
import { toast, toastStore } from '@/components/ui/toast-store';
import { FakeSocket } from '@/test/fake-socket';
import { freshPageServices } from '@/test/services';
import { createPageServices } from './page-services';
import { pageServices } from './registry';

afterEach(() => vi.useRealTimers());

describe('page services', () => {
  it('share nothing between two sets', () => {
    const a = createPageServices();
    const b = createPageServices();
    a.toasts.toast.success('only in a');
    expect(a.toasts.store.getSnapshot()).toHaveLength(1);
    expect(b.toasts.store.getSnapshot()).toHaveLength(0);
    expect(a.daemonWs).not.toBe(b.daemonWs);
    a.dispose();
    b.dispose();
  });

  it('module-level names reach the installed set, and a fresh set starts empty', () => {
    toast.info('first page');
    expect(toastStore.getSnapshot()).toHaveLength(1);
    expect(pageServices().toasts.store.getSnapshot()).toHaveLength(1);
    freshPageServices();
    expect(toastStore.getSnapshot()).toHaveLength(0);
    // One identity per method, so React's external-store subscription stays put between renders.
    expect(toastStore.subscribe).toBe(toastStore.subscribe);
  });

  it('a replaced set stops its socket, timers and shell listeners', async () => {
    vi.useFakeTimers();
    FakeSocket.created = [];
    const services = freshPageServices({
      createSocket: (address) => new FakeSocket(address) as unknown as WebSocket,
    });
    services.daemonClient.initialize({ baseUrl: 'http://127.0.0.1:9', wsUrl: 'ws://127.0.0.1:9/ws' });
    vi.spyOn(services.daemonClient, 'refreshSession').mockResolvedValue({
      token: 't',
      expiresAt: Date.now() + 60_000,
      encryptionReady: false,
    });
    const heard = vi.fn();
    await listen('app://x', heard);
    const opening = daemonWs.connect('ws://127.0.0.1:9/ws');
    await vi.advanceTimersByTimeAsync(0);
    FakeSocket.created[0]!.open();
    await opening;

    freshPageServices();
    expect(FakeSocket.created[0]!.closed).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
    window.__ZQ_EVENT__?.('app://x', '{}');
    expect(heard).not.toHaveBeenCalled();
  });
});
