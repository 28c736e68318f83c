// A minimal stand-in for the daemon's HTTP routes that the main page needs to start, used when
// the project's stand-in daemon binary is not built. Checks the session the way the daemon does.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';

export async function startFakeDaemonRoutes({
  allowedOrigin,
  sessionToken = 'session-token-1',
  setupCompleted = true,
}) {
  const requests = [];
  const state = { settings: { general: { language: null, telemetryEnabled: false } } };
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const cors = {
      'Access-Control-Allow-Origin': allowedOrigin,
      'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE',
      'Access-Control-Allow-Headers': 'Content-Type',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    requests.push({ method: req.method, path: url.pathname, auth: url.searchParams.get('auth') });
    const send = (status, body) => {
      res.writeHead(status, { ...cors, 'Content-Type': 'application/json' });
      res.end(JSON.stringify(body));
    };
    if (url.pathname !== '/health' && url.searchParams.get('auth') !== `Session ${sessionToken}`) {
      send(401, { code: 'unauthorized', message: 'session required' });
      return;
    }
    const ts = Date.now();
    switch (`${req.method} ${url.pathname}`) {
      case 'GET /health':
        return send(200, { status: 'ok' });
      case 'GET /v2/setup/state':
        return send(200, {
          data: {
            hasCompleted: setupCompleted,
            currentInvitation: null,
            deviceName: 'test-device',
            rePairingRequired: false,
          },
          ts,
        });
      case 'GET /settings':
        return send(200, { data: state.settings, ts });
      case 'GET /encryption/state':
        return send(200, { data: { initialized: true, sessionReady: true }, ts });
      case 'GET /lifecycle/status':
        return send(200, { data: { state: 'Ready', pendingReason: null }, ts });
      case 'POST /lifecycle/ready':
        res.writeHead(204, cors).end();
        return undefined;
      default:
        return send(404, { code: 'not_found', message: `no route ${url.pathname}` });
    }
  });
  // The page's WebSocket: the handshake with the same session check, then silence.
  const sockets = new Set();
  server.on('upgrade', (req, socket) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    requests.push({ method: 'WS', path: url.pathname, auth: url.searchParams.get('auth') });
    const key = req.headers['sec-websocket-key'];
    if (url.pathname !== '/ws' || url.searchParams.get('auth') !== `Session ${sessionToken}` || !key) {
      socket.end('HTTP/1.1 401 Unauthorized\r\n\r\n');
      return;
    }
    const accept = createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    socket.write(
      `HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`,
    );
    sockets.add(socket);
    socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    wsUrl: `ws://127.0.0.1:${port}/ws`,
    sessionToken,
    requests,
    state,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((done) => server.close(done));
    },
  };
}
