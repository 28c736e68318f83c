import { describe, expect, it } from 'vitest';
import { endpointKey, installAutomationHooks, recordAutomationEvent } from './automation';

describe('automation hooks', () => {
  it('record nothing in a release build', () => {
    recordAutomationEvent('setup.flow.updated', { kind: 'entry' });
    expect((window as unknown as Record<string, unknown>).__ZQ_AUTOMATION_EVENTS__).toBeUndefined();
  });

  it.each(['ws://127.0.0.1:4000/ws', 'http://localhost:1', 'ws://[::1]:9/ws'])(
    'accept the local endpoint %s',
    (url) => {
      expect(() => endpointKey(url)).not.toThrow();
    },
  );

  it('refuse to cut anything but a local test endpoint', () => {
    expect(() => endpointKey('wss://relay.example.com/ws')).toThrow(
      'Only local test endpoints may be disconnected',
    );
  });

  it('close and keep closed the sockets to one endpoint until restored', async () => {
    const closes: string[] = [];
    class FakeSocket extends EventTarget {
      url: string;
      constructor(url: string | URL) {
        super();
        this.url = String(url);
      }
      close() {
        closes.push(this.url);
        this.dispatchEvent(new Event('close'));
      }
    }
    const host = { WebSocket: FakeSocket } as unknown as Window;
    installAutomationHooks(host);
    const Tracked = (host as unknown as { WebSocket: typeof WebSocket }).WebSocket;
    new Tracked('ws://127.0.0.1:4000/ws');
    new Tracked('ws://127.0.0.1:5000/ws');
    const control = (
      host as unknown as {
        __ZQ_AUTOMATION__: { network: { disconnect(e: string): number; restore(e: string): void } };
      }
    ).__ZQ_AUTOMATION__.network;
    expect(control.disconnect('ws://127.0.0.1:4000')).toBe(1);
    expect(closes).toEqual(['ws://127.0.0.1:4000/ws']);
    new Tracked('ws://127.0.0.1:4000/ws');
    await Promise.resolve();
    expect(closes).toHaveLength(2);
    control.restore('ws://127.0.0.1:4000');
    new Tracked('ws://127.0.0.1:4000/ws');
    await Promise.resolve();
    expect(closes).toHaveLength(2);
  });
});
