// Test server for the pages in a plain browser: serves the built pages like the shell's asset
// table does, and answers the bridge shim (commands by POST, events by server-sent events) from
// per-test fixtures.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.map': 'application/json',
};

async function readBody(req) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  return Buffer.concat(chunks).toString('utf8');
}

/**
 * @param {{ distDir: string }} options
 */
export async function startShimServer({ distDir }) {
  const root = resolve(distDir);
  /** @type {Record<string, unknown | ((args: any, call: any) => unknown)>} */
  let commands = {};
  const calls = [];
  const eventClients = new Set();
  const callWaiters = [];

  async function serveAsset(pathname, res) {
    let path = decodeURIComponent(pathname).replace(/^\/+/, '');
    if (path === '') path = 'index.html';
    const candidates = [path, `${path}.html`, `${path}/index.html`, 'index.html'];
    for (const candidate of candidates) {
      const file = normalize(join(root, candidate));
      if (!file.startsWith(root)) continue;
      try {
        const body = await readFile(file);
        res.writeHead(200, { 'Content-Type': MIME[extname(file)] ?? 'application/octet-stream' });
        res.end(body);
        return;
      } catch {
        // try the next fallback, as the asset table does
      }
    }
    res.writeHead(404).end();
  }

  async function answerCommand(req, res) {
    let request;
    try {
      request = JSON.parse(await readBody(req));
    } catch {
      res.writeHead(400).end();
      return;
    }
    const call = { cmd: request.cmd, args: request.args ?? {}, label: request.label };
    calls.push(call);
    for (const waiter of [...callWaiters]) {
      if (waiter.match(call)) {
        callWaiters.splice(callWaiters.indexOf(waiter), 1);
        waiter.resolve(call);
      }
    }
    let reply;
    if (!(call.cmd in commands)) {
      reply = { ok: false, payload: { code: 'NotFound', message: `no fixture for ${call.cmd}` } };
    } else {
      const fixture = commands[call.cmd];
      try {
        const value = typeof fixture === 'function' ? await fixture(call.args, call) : fixture;
        reply =
          value && typeof value === 'object' && '__error' in value
            ? { ok: false, payload: value.__error }
            : { ok: true, payload: value ?? null };
      } catch (error) {
        reply = { ok: false, payload: { code: 'InternalError', message: String(error) } };
      }
    }
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(reply));
  }

  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    if (req.method === 'POST' && url.pathname === '/__bridge/invoke') {
      void answerCommand(req, res);
      return;
    }
    if (req.method === 'GET' && url.pathname === '/__bridge/events') {
      res.writeHead(200, {
        'Content-Type': 'text/event-stream',
        'Cache-Control': 'no-cache',
        Connection: 'keep-alive',
      });
      res.write(': connected\n\n');
      eventClients.add(res);
      req.on('close', () => eventClients.delete(res));
      return;
    }
    void serveAsset(url.pathname, res);
  });

  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());

  return {
    origin: `http://127.0.0.1:${port}`,
    calls,
    setCommands(next) {
      commands = next;
      calls.length = 0;
    },
    /** Resolves with the first call (past or future) that matches, or rejects after the deadline. */
    waitForCall(match, timeoutMs = 10_000) {
      const seen = calls.find(match);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolvePromise, reject) => {
        const waiter = { match, resolve: resolvePromise };
        callWaiters.push(waiter);
        setTimeout(() => {
          const index = callWaiters.indexOf(waiter);
          if (index >= 0) {
            callWaiters.splice(index, 1);
            reject(
              new Error(
                `no matching bridge call within ${timeoutMs} ms; saw ${calls.map((c) => c.cmd).join(', ')}`,
              ),
            );
          }
        }, timeoutMs);
      });
    },
    emitEvent(event, payload) {
      const frame = `data: ${JSON.stringify({ event, payload })}\n\n`;
      for (const client of eventClients) client.write(frame);
    },
    eventClientCount: () => eventClients.size,
    async close() {
      for (const client of eventClients) client.end();
      await new Promise((done) => server.close(done));
    },
  };
}
