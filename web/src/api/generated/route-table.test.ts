// @vitest-environment node
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installGeneratedClientBridge, type SessionToken } from '../daemon/client';
import { buildQuery } from './client';
import * as sdk from './sdk.gen';

interface Seen {
  method: string;
  rawUrl: string;
  url: URL;
  contentType: string | undefined;
  body: string;
}

let server: Server;
let seen: Seen[] = [];
let session: SessionToken | null = null;

async function readAll(req: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString('utf8');
}

beforeAll(async () => {
  server = createServer(async (req, res) => {
    seen.push({
      method: req.method ?? '',
      rawUrl: req.url ?? '',
      url: new URL(req.url ?? '/', 'http://x'),
      contentType: req.headers['content-type'],
      body: await readAll(req),
    });
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ data: {}, ts: 1 }));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  installGeneratedClientBridge(`http://127.0.0.1:${port}`, () => session);
});

afterAll(() => new Promise<void>((done) => server.close(() => done())));

beforeEach(() => {
  seen = [];
  session = { token: 'tok en/1', expiresAt: Date.now() + 300_000, encryptionReady: false };
});

describe('route table', () => {
  it('has 92 routes with unique operations and the body rule on every body-less method', () => {
    expect(sdk.ROUTES).toHaveLength(92);
    expect(new Set(sdk.ROUTES.map((r) => r.operation)).size).toBe(92);
    for (const route of sdk.ROUTES) {
      if (route.method === 'GET') expect(route.jsonBody).toBe(false);
    }
  });

  it('sends getSettings as GET /settings with the session in the query, no body and no Content-Type', async () => {
    await sdk.getSettings({ throwOnError: true });
    const [request] = seen;
    expect(request!.method).toBe('GET');
    expect(request!.url.pathname).toBe('/settings');
    expect(request!.url.searchParams.get('auth')).toBe('Session tok en/1');
    expect(request!.rawUrl).toContain('auth=Session+tok+en%2F1');
    expect(request!.body).toBe('');
    expect(request!.contentType).toBeUndefined();
  });

  it('sends updateMemberSyncPreferences as PATCH with an encoded id and a JSON body', async () => {
    await sdk.updateMemberSyncPreferences({
      path: { device_id: 'dev/1 a' },
      body: { sendEnabled: false },
      throwOnError: true,
    });
    const [request] = seen;
    expect(request!.method).toBe('PATCH');
    expect(request!.rawUrl.startsWith('/member/dev%2F1%20a/sync-preferences?')).toBe(true);
    expect(request!.contentType).toBe('application/json');
    expect(JSON.parse(request!.body)).toEqual({ sendEnabled: false });
  });

  it.each([
    ['POST', sdk.clearClipboardHistory, '/clipboard/entries/clear'],
    [
      'DELETE',
      (o: object) => sdk.deleteClipboardEntry({ ...o, path: { id: 'e1' } }),
      '/clipboard/entries/e1',
    ],
    ['PUT', (o: object) => sdk.updateSettings({ ...o, body: { general: {} } }), '/settings'],
  ] as const)('sends %s routes with their method and path', async (method, call, path) => {
    await call({ throwOnError: true });
    expect(seen[0]!.method).toBe(method);
    expect(seen[0]!.url.pathname).toBe(path);
  });

  it('sends a POST with no body without a body or Content-Type', async () => {
    await sdk.lockEncryptionSession({ throwOnError: true });
    expect(seen[0]!.body).toBe('');
    expect(seen[0]!.contentType).toBeUndefined();
  });

  it('sends a request made before any session without the auth parameter', async () => {
    session = null;
    await sdk.getSettings({ throwOnError: true });
    expect(seen[0]!.url.searchParams.has('auth')).toBe(false);
  });

  it('replaces an auth parameter the caller already set', async () => {
    await sdk.searchQuery({ query: { query: '', auth: 'forged' }, throwOnError: true });
    expect(seen[0]!.url.searchParams.getAll('auth')).toEqual(['Session tok en/1']);
  });

  it.each(['.', '..'])('refuses the path value %j instead of reaching another route', async (id) => {
    await expect(sdk.deleteClipboardEntry({ path: { id }, throwOnError: true })).rejects.toThrow(
      /Refused path value/,
    );
    expect(seen).toHaveLength(0);
  });

  it('leaves a missing path value in place', async () => {
    await sdk.getClipboardEntry({ throwOnError: true });
    expect(seen[0]!.url.pathname).toBe('/clipboard/entries/%7Bid%7D');
  });
});

describe('query writer', () => {
  it('repeats arrays and writes objects in the bracketed style', () => {
    expect(buildQuery({ tags: ['a', 'b'], filter: { kind: 'x' }, skip: undefined, q: 'a b' })).toBe(
      'tags=a&tags=b&filter%5Bkind%5D=x&q=a+b',
    );
  });
});
