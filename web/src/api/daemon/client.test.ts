import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as sdk from '../generated/sdk.gen';
import { REQUEST_DEADLINE_MS } from '../generated/client';
import { daemonClient, isSessionExpired, resolveDaemonResource } from './client';
import { DaemonApiError } from './errors';
import { freshPageServices } from '@/test/services';

const BASE = 'http://127.0.0.1:7700';

interface SentRequest {
  method: string;
  url: URL;
  body: string | null;
}

let sessionCalls = 0;
let sessionReply: () => Promise<string>;
let sent: SentRequest[];
let answer: (request: SentRequest) => Response | Promise<Response>;

function tokenReply(token: string) {
  return async () =>
    JSON.stringify({ ok: true, payload: { sessionToken: token, expiresInSecs: 300, refreshAtSecs: 240 } });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date('2026-01-01T00:00:00Z'));
  sessionCalls = 0;
  let n = 0;
  sessionReply = async () => tokenReply(`tok-${++n}`)();
  window.__ZQ_IPC__ = {
    postMessage: (json: string) => {
      const { cmd } = JSON.parse(json) as { cmd: string };
      if (cmd !== 'get_daemon_session') return Promise.resolve(JSON.stringify({ ok: true, payload: null }));
      sessionCalls++;
      return sessionReply();
    },
  };
  sent = [];
  answer = () => Response.json({ data: { ok: true }, ts: 1 });
  vi.stubGlobal('fetch', async (input: Request | string, init?: RequestInit) => {
    const request = typeof input === 'string' ? new Request(input, init) : input;
    const body = request.method === 'GET' || request.method === 'HEAD' ? null : await request.text();
    const record = { method: request.method, url: new URL(request.url), body: body || null };
    sent.push(record);
    const response = await answer(record);
    Object.defineProperty(response, 'url', { value: request.url });
    return response;
  });
});

afterEach(() => {
  freshPageServices();
  delete window.__ZQ_IPC__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

async function started() {
  daemonClient.initialize({ baseUrl: BASE, wsUrl: 'ws://127.0.0.1:7700/ws' });
  await daemonClient.refreshSession();
  sessionCalls = 0;
}

const getSettings = () => daemonClient.callEnveloped(() => sdk.getSettings({ throwOnError: true }));

describe('before initialisation', () => {
  it('every operation rejects with the not-initialised error', async () => {
    const expected = {
      code: 'INTERNAL_ERROR',
      message: 'DaemonClient not initialized — call initialize() first',
    };
    await expect(daemonClient.refreshSession()).rejects.toMatchObject(expected);
    await expect(getSettings()).rejects.toMatchObject(expected);
    await expect(daemonClient.fetchBlob('/x')).rejects.toMatchObject(expected);
  });
});

describe('session life cycle', () => {
  it('refreshes inside the 5 s expiry buffer but not before', async () => {
    await started();
    // Moves the clock without firing the periodic timer.
    vi.setSystemTime(Date.now() + 294_000);
    await getSettings();
    expect(sessionCalls).toBe(0);
    vi.setSystemTime(Date.now() + 1_000);
    await getSettings();
    expect(sessionCalls).toBe(1);
  });

  it('refreshes on wake when less than 30 s remain, and not while hidden', async () => {
    await started();
    vi.setSystemTime(Date.now() + 269_000);
    window.dispatchEvent(new Event('focus'));
    expect(sessionCalls).toBe(0);
    vi.setSystemTime(Date.now() + 2_000);
    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(sessionCalls).toBe(0);
    hidden.mockRestore();
    window.dispatchEvent(new Event('online'));
    expect(sessionCalls).toBe(1);
  });

  it('refreshes every 240 s whatever the session age', async () => {
    await started();
    await vi.advanceTimersByTimeAsync(240_000);
    expect(sessionCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(240_000);
    expect(sessionCalls).toBe(2);
  });

  it('coalesces two simultaneous 401 replies into one session call, each retrying once', async () => {
    await started();
    const firstToken = daemonClient.currentSession!.token;
    answer = ({ url }) =>
      url.searchParams.get('auth') === `Session ${firstToken}`
        ? Response.json({ code: 'unauthorized', message: 'expired' }, { status: 401 })
        : Response.json({ data: { v: 1 }, ts: 1 });
    const results = await Promise.all([getSettings(), getSettings()]);
    expect(results).toEqual([{ v: 1 }, { v: 1 }]);
    expect(sessionCalls).toBe(1);
    expect(sent).toHaveLength(4);
  });

  it('reports a second 401 after the retry, normalised', async () => {
    await started();
    answer = () => Response.json({ code: 'unauthorized', message: 'no' }, { status: 401 });
    await expect(getSettings()).rejects.toMatchObject({ code: 'UNAUTHORIZED', message: '401 on /settings' });
    expect(sent).toHaveLength(2);
  });

  it('times out a session call that never answers after 10 s, and tries again later', async () => {
    daemonClient.initialize({ baseUrl: BASE, wsUrl: '' });
    sessionReply = () => new Promise(() => {});
    const first = getSettings();
    const second = getSettings();
    const both = Promise.allSettled([first, second]);
    await vi.advanceTimersByTimeAsync(10_000);
    const outcomes = await both;
    for (const outcome of outcomes) {
      expect(outcome.status).toBe('rejected');
      expect((outcome as PromiseRejectedResult).reason).toMatchObject({
        code: 'INTERNAL_ERROR',
        message: 'Daemon session request timed out after 10000ms',
      });
    }
    expect(sessionCalls).toBe(1);
    sessionReply = tokenReply('late');
    await expect(getSettings()).resolves.toEqual({ ok: true });
    expect(sessionCalls).toBe(2);
  });

  it('refuses a null session as not available yet and keeps the previous one', async () => {
    await started();
    const previous = daemonClient.currentSession;
    sessionReply = async () => JSON.stringify({ ok: true, payload: null });
    await expect(daemonClient.refreshSession()).rejects.toMatchObject({
      code: 'UNAUTHORIZED',
      message: 'Daemon session is not available yet',
    });
    expect(daemonClient.currentSession).toBe(previous);
  });

  it('passes a native command failure through unchanged', async () => {
    daemonClient.initialize({ baseUrl: BASE, wsUrl: '' });
    sessionReply = async () => JSON.stringify({ ok: false, payload: { code: 'Timeout', message: 'slow' } });
    await expect(daemonClient.refreshSession()).rejects.toEqual({ code: 'Timeout', message: 'slow' });
  });

  it('computes expiry from the local clock', () => {
    const now = Date.now();
    expect(isSessionExpired(null)).toBe(true);
    expect(isSessionExpired({ token: 't', expiresAt: now + 5_001, encryptionReady: false })).toBe(false);
    expect(isSessionExpired({ token: 't', expiresAt: now + 5_000, encryptionReady: false })).toBe(true);
  });
});

describe('error normalisation', () => {
  it.each([
    [403, 'FORBIDDEN'],
    [404, 'NOT_FOUND'],
    [410, 'PAYLOAD_UNAVAILABLE'],
    [423, 'ENCRYPTION_NOT_READY'],
    [429, 'RATE_LIMITED'],
    [503, 'SERVICE_UNAVAILABLE'],
    [500, 'INTERNAL_ERROR'],
  ])('status %i becomes %s with the status, the path and the body', async (status, code) => {
    await started();
    answer = () => Response.json({ code: 'gone', message: 'payload gone' }, { status });
    const error = (await daemonClient
      .callSdk(() => sdk.getClipboardEntry({ path: { id: 'e1' }, throwOnError: true }))
      .catch((e: unknown) => e)) as DaemonApiError;
    expect(error).toBeInstanceOf(DaemonApiError);
    expect(error).toMatchObject({ code, message: `${status} on /clipboard/entries/e1` });
    expect(error.details).toEqual({ code: 'gone', message: 'payload gone' });
  });

  it('turns a network failure into "SDK request failed" with the cause', async () => {
    await started();
    const cause = new TypeError('Failed to fetch');
    answer = () => {
      throw cause;
    };
    await expect(getSettings()).rejects.toMatchObject({
      code: 'INTERNAL_ERROR',
      message: 'SDK request failed',
      details: cause,
    });
  });
});

describe('fetchBlob', () => {
  it('sends the session as a query parameter and returns the bytes', async () => {
    await started();
    answer = () => new Response(new Uint8Array([1, 2, 3]), { headers: { 'Content-Type': 'image/png' } });
    const blob = await daemonClient.fetchBlob('/clipboard/thumbnails/r1');
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3]));
    expect(sent[0]!.url.searchParams.get('auth')).toBe(`Session ${daemonClient.currentSession!.token}`);
  });

  it('rejects a 401 that survives one refresh as UNAUTHORIZED', async () => {
    await started();
    answer = () => new Response('', { status: 401 });
    await expect(daemonClient.fetchBlob('/clipboard/blobs/b1')).rejects.toMatchObject({
      code: 'UNAUTHORIZED',
      message: '401 on /clipboard/blobs/b1',
    });
    expect(sent).toHaveLength(2);
    expect(sessionCalls).toBe(1);
  });
});

describe('reply size', () => {
  const MiB = 1024 * 1024;

  /**
   * A reply body of blanks 32 MiB past `limit`; it records how much was pulled and whether it was
   * cancelled.
   */
  function oversized(limit: number, headers: Record<string, string>, status = 200) {
    const chunk = new Uint8Array(MiB).fill(0x20);
    const seen = { pulledBytes: 0, cancelled: false };
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (seen.pulledBytes >= limit + 32 * MiB) {
          controller.close();
          return;
        }
        seen.pulledBytes += chunk.byteLength;
        controller.enqueue(chunk);
      },
      cancel() {
        seen.cancelled = true;
      },
    });
    return { seen, response: () => new Response(body, { status, headers }) };
  }

  const json = { 'Content-Type': 'application/json' };
  const binary = { 'Content-Type': 'image/png' };
  it.each([
    ['a JSON route announcing too much', json, String(17 * MiB), 200, 16 * MiB, 'json'],
    ['a JSON route streaming without a length', json, null, 200, 16 * MiB, 'json'],
    ['a JSON route understating its length', json, '10', 200, 16 * MiB, 'json'],
    ['an error reply streaming without a length', json, null, 500, 16 * MiB, 'json'],
    ['a blob announcing too much', binary, String(257 * MiB), 200, 256 * MiB, 'blob'],
    ['a blob streaming without a length', binary, null, 200, 256 * MiB, 'blob'],
  ] as const)(
    '%s is cut off at its bound, and the next request works',
    async (_name, type, length, status, limit, kind) => {
      await started();
      const headers: Record<string, string> = { ...type };
      if (length !== null) headers['Content-Length'] = length;
      const huge = oversized(limit, headers, status);
      answer = huge.response;
      const path = kind === 'json' ? '/settings' : '/clipboard/blobs/b1';
      const call = kind === 'json' ? getSettings() : daemonClient.fetchBlob(path);
      const error = (await call.catch((e: unknown) => e)) as DaemonApiError;
      expect(error).toBeInstanceOf(DaemonApiError);
      expect(error).toMatchObject({
        code: 'INTERNAL_ERROR',
        message: `reply larger than ${limit} bytes on ${path}`,
      });
      // The transfer was ended, not read to its end.
      expect(huge.seen.cancelled).toBe(true);
      expect(huge.seen.pulledBytes).toBeLessThan(limit + 32 * MiB);

      // The daemon recovers: the page's next requests are answered as usual.
      answer = ({ url }) =>
        url.pathname === '/settings'
          ? Response.json({ data: { v: 2 }, ts: 1 })
          : new Response(new Uint8Array([7, 8]), { headers: binary });
      await expect(getSettings()).resolves.toEqual({ v: 2 });
      const blob = await daemonClient.fetchBlob('/clipboard/blobs/b2');
      expect(new Uint8Array(await blob.arrayBuffer())).toEqual(new Uint8Array([7, 8]));
    },
  );

  it('takes a reply of exactly the bound', async () => {
    await started();
    const body = new Uint8Array(16 * MiB).fill(0x20);
    body[0] = 0x7b; // {
    body.set(new TextEncoder().encode('"data":{"v":3},"ts":1}'), 1);
    answer = () => new Response(body, { headers: json });
    await expect(getSettings()).resolves.toEqual({ v: 3 });
  });
});

describe('resource paths', () => {
  it.each([
    ['/clipboard/blobs/b1', 'http://127.0.0.1:7700/clipboard/blobs/b1'],
    ['http://127.0.0.1:7700/clipboard/thumbnails/r', 'http://127.0.0.1:7700/clipboard/thumbnails/r'],
    ['@evil.example/x', null],
    ['//evil.example/x', null],
    ['https://evil.example/x', null],
    ['clipboard/blobs/b1', null],
  ])('%s resolves to %s', (path, expected) => {
    expect(resolveDaemonResource(BASE, path)?.toString() ?? null).toBe(expected);
  });

  it('refuses to send the session anywhere but the daemon', async () => {
    await started();
    await expect(daemonClient.fetchBlob('@evil.example/x')).rejects.toMatchObject({
      message: 'Refused a resource path outside the daemon',
    });
    expect(sent).toHaveLength(0);
  });
});

describe('request deadline', () => {
  // A daemon that takes requests and never answers: each one waits until its signal gives up.
  function unanswered() {
    const waiting: { url: string; gaveUp: boolean }[] = [];
    vi.stubGlobal('fetch', (input: Request | string, init?: RequestInit) => {
      const request = typeof input === 'string' ? new Request(input, init) : input;
      const entry = { url: request.url, gaveUp: false };
      waiting.push(entry);
      return new Promise<Response>((_, reject) => {
        request.signal.addEventListener('abort', () => {
          entry.gaveUp = true;
          reject(request.signal.reason as Error);
        });
      });
    });
    return waiting;
  }

  it('gives up an unanswered request at its deadline, so its connection is not held for good', async () => {
    await started();
    const waiting = unanswered();
    const settings = getSettings();
    const blob = daemonClient.fetchBlob('/clipboard/thumbnails/r1');
    const failures = Promise.allSettled([settings, blob]);
    const exported = sdk.exportConfig({ body: { path: '/tmp/x', password: 'p' }, throwOnError: true });

    await vi.advanceTimersByTimeAsync(REQUEST_DEADLINE_MS - 1);
    expect(waiting.map((w) => w.gaveUp)).toEqual([false, false, false]);
    await vi.advanceTimersByTimeAsync(1);
    const [s, b] = await failures;
    expect(s.status).toBe('rejected');
    expect(b.status).toBe('rejected');
    const gaveUp = waiting.filter((w) => w.gaveUp).map((w) => new URL(w.url).pathname);
    expect(gaveUp.sort()).toEqual(['/clipboard/thumbnails/r1', '/settings']);

    // A bundle export may take long: it keeps waiting, until its caller gives up.
    await vi.advanceTimersByTimeAsync(10 * REQUEST_DEADLINE_MS);
    expect(waiting.find((w) => w.url.includes('/config/export'))!.gaveUp).toBe(false);
    void exported.catch(() => undefined);
  });

  it("keeps the caller's own abort", async () => {
    await started();
    const waiting = unanswered();
    const controller = new AbortController();
    const blob = daemonClient.fetchBlob('/clipboard/blobs/b1', controller.signal);
    const outcome = blob.catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(0);
    controller.abort();
    await outcome;
    expect(waiting[0]!.gaveUp).toBe(true);
  });
});
