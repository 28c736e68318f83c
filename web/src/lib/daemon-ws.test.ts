import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocket } from '@/test/fake-socket';
import { beforeSendLog } from './diagnostics';
import { setLogSink } from './logger';
import { setTelemetryFlag } from './telemetry-gate';
import { DaemonWsClient, MAX_RECONNECT_ATTEMPTS, reconnectBaseDelay, type DaemonWsEvent } from './daemon-ws';

let refreshes = 0;
let failRefresh = false;
const session = {
  refreshSession: async () => {
    refreshes += 1;
    if (failRefresh) throw new Error('no session');
    return {};
  },
  get currentSession() {
    return { token: `tok ${refreshes}` };
  },
};

function makeClient(random = () => 0.5) {
  return new DaemonWsClient(session, (address) => new FakeSocket(address) as unknown as WebSocket, random);
}
const last = () => FakeSocket.created[FakeSocket.created.length - 1]!;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeSocket);
  FakeSocket.created = [];
  refreshes = 0;
  failRefresh = false;
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function connected(client: DaemonWsClient) {
  const done = client.connect('ws://127.0.0.1:9/ws');
  await vi.advanceTimersByTimeAsync(0);
  last().open();
  await done;
  return last();
}

describe('page WebSocket client', () => {
  it('carries a fresh session in the auth query parameter', async () => {
    const socket = await connected(makeClient());
    expect(socket.url).toBe(`ws://127.0.0.1:9/ws?auth=${encodeURIComponent('Session tok 1')}`);
  });

  it('sends topics subscribed before the open in the first request, then one request per call', async () => {
    const client = makeClient();
    const seen: string[] = [];
    client.subscribe(['setup', 'peers'], (event) => seen.push(event.eventType));
    const socket = await connected(client);
    expect(socket.subscribedTopics()).toEqual([['setup', 'peers']]);
    const other = vi.fn();
    client.subscribe(['setup'], other);
    expect(socket.subscribedTopics()).toEqual([['setup', 'peers'], ['setup']]);
    const nonces = socket.sent.map((text) => (JSON.parse(text) as { nonce: string }).nonce);
    expect(nonces[0]).toMatch(/^[0-9a-z]{1,8}$/);
    expect(nonces[0]).not.toBe(nonces[1]);
    socket.deliver({ topic: 'setup', type: 'setup.invitationIssued', ts: 5, payload: {} });
    expect(seen).toEqual(['setup.invitationIssued']);
    expect(other).toHaveBeenCalledTimes(1);
  });

  it('reads the snake_case frame fields and keeps going past a throwing callback', async () => {
    const client = makeClient();
    const events: DaemonWsEvent[] = [];
    client.subscribe(['system'], () => {
      throw new Error('boom');
    });
    client.subscribe(['system'], (event) => events.push(event));
    const socket = await connected(client);
    socket.deliver('not json');
    socket.deliver({ topic: 'system', event_type: 'system.refresh_required', session_id: 's1', ts: 9 });
    expect(events).toEqual([
      { topic: 'system', eventType: 'system.refresh_required', ts: 9, sessionId: 's1', payload: undefined },
    ]);
  });

  it('holds a callback once per topic and forgets a topic with its last callback', async () => {
    const client = makeClient();
    const callback = vi.fn();
    client.subscribe(['peers'], callback);
    const unsubscribe = client.subscribe(['peers'], callback);
    client.subscribe(['setup'], vi.fn());
    unsubscribe();
    const socket = await connected(client);
    expect(socket.subscribedTopics()).toEqual([['setup']]);
    socket.deliver({ topic: 'peers', type: 'peers.changed' });
    expect(callback).not.toHaveBeenCalled();
  });

  it('reopens after a drop, resubscribing everything and calling the reconnect callbacks', async () => {
    const client = makeClient();
    client.subscribe(['setup'], vi.fn());
    client.subscribe(['device-trust'], vi.fn());
    const reconnected = vi.fn();
    client.onReconnect(reconnected);
    const first = await connected(client);
    expect(reconnected).not.toHaveBeenCalled();
    first.drop();
    await vi.advanceTimersByTimeAsync(1000);
    const second = last();
    expect(second).not.toBe(first);
    second.open();
    expect(second.subscribedTopics()).toEqual([['setup', 'device-trust']]);
    expect(reconnected).toHaveBeenCalledTimes(1);
  });

  it('backs off 1, 2, 4, 8, 16 then 30 seconds and gives up after ten attempts', async () => {
    expect([1, 2, 3, 4, 5, 6, 10].map(reconnectBaseDelay)).toEqual([
      1000, 2000, 4000, 8000, 16000, 30000, 30000,
    ]);
    const client = makeClient(() => 0.999); // jitter near +10 %
    const socket = await connected(client);
    const count = FakeSocket.created.length;
    socket.drop();
    for (let attempt = 1; attempt <= MAX_RECONNECT_ATTEMPTS; attempt += 1) {
      const base = reconnectBaseDelay(attempt);
      const delay = Math.round(base + base * 0.1 * (0.999 * 2 - 1));
      expect(delay).toBeLessThanOrEqual(base * 1.1);
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(FakeSocket.created.length).toBe(count + attempt - 1);
      await vi.advanceTimersByTimeAsync(1);
      last().drop();
    }
    expect(FakeSocket.created.length).toBe(count + MAX_RECONNECT_ATTEMPTS);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(FakeSocket.created.length).toBe(count + MAX_RECONNECT_ATTEMPTS);
  });

  it('disconnect closes without reconnecting, and the next open is not a reopen', async () => {
    const client = makeClient();
    client.subscribe(['setup'], vi.fn());
    const reconnected = vi.fn();
    client.onReconnect(reconnected);
    const socket = await connected(client);
    client.disconnect();
    expect(socket.closed).toBe(true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.created).toHaveLength(1);
    const again = await connected(client);
    expect(again.subscribedTopics()).toEqual([['setup']]);
    expect(reconnected).not.toHaveBeenCalled();
  });

  it('a disconnect while the session is being refreshed fails the connect instead of leaving it waiting', async () => {
    const client = makeClient();
    const done = client.connect('ws://127.0.0.1:9/ws');
    client.disconnect();
    await expect(done).rejects.toThrow('WebSocket disconnected before open');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.created).toHaveLength(0);
  });

  it('a connect while open resolves at once and sends nothing', async () => {
    const client = makeClient();
    const socket = await connected(client);
    await client.connect('ws://127.0.0.1:9/ws');
    expect(FakeSocket.created).toHaveLength(1);
    expect(socket.sent).toHaveLength(0);
  });

  it('rejects a connect whose socket closes before opening, and one whose session fails', async () => {
    const client = makeClient();
    const done = client.connect('ws://x/ws');
    await vi.advanceTimersByTimeAsync(0);
    last().drop();
    await expect(done).rejects.toThrow('WebSocket closed before open');
    client.disconnect();
    failRefresh = true;
    await expect(client.connect('ws://x/ws')).rejects.toThrow('no session');
  });

  it('a connect during the reconnect wait opens once and leaves no timer behind', async () => {
    const client = makeClient();
    const first = await connected(client);
    first.drop();
    // The reconnect now waits about a second; an explicit connect takes its place.
    const done = client.connect('ws://127.0.0.1:9/ws');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeSocket.created).toHaveLength(2);
    last().open();
    await done;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(FakeSocket.created).toHaveLength(2);
    expect(last().closed).toBe(false);
    expect(client.isOpen).toBe(true);
  });

  it('two connects while opening share one socket and both resolve', async () => {
    const client = makeClient();
    const a = client.connect('ws://127.0.0.1:9/ws');
    const b = client.connect('ws://127.0.0.1:9/ws');
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeSocket.created).toHaveLength(1);
    last().open();
    await expect(Promise.all([a, b])).resolves.toEqual([undefined, undefined]);
  });
});

describe('an unreadable frame', () => {
  const MARKER = 'clip-marker-5f1e9a';

  it('reaches neither the reporting sink nor the console with its text, only its length', async () => {
    setTelemetryFlag(true);
    const forwarded: unknown[] = [];
    setLogSink((level, message, attributes) => {
      // What the reporting SDK would queue: the record after its last redaction hook.
      forwarded.push(beforeSendLog({ level, message, attributes } as Parameters<typeof beforeSendLog>[0]));
    });
    const printed: unknown[] = [];
    for (const method of ['log', 'info', 'warn', 'error', 'debug'] as const) {
      vi.spyOn(console, method).mockImplementation((...args: unknown[]) => void printed.push(args));
    }
    const socket = await connected(makeClient());
    const frames = [
      `clipboard text ${MARKER}`,
      `{"topic":"clipboard","type":"clipboard.new_content","payload":{"text":"${MARKER}"`,
      MARKER,
    ];
    for (const frame of frames) socket.deliver(frame);

    const errors = forwarded.filter((record) => (record as { level: string }).level === 'error');
    expect(errors).toHaveLength(frames.length);
    expect(errors.map((record) => (record as { attributes: { length: unknown } }).attributes.length)).toEqual(
      frames.map((frame) => frame.length),
    );
    expect(JSON.stringify(forwarded)).not.toContain(MARKER);
    expect(JSON.stringify(printed)).not.toContain(MARKER);
  });
});
