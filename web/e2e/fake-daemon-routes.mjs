// A minimal stand-in for the daemon's HTTP routes that the main page needs to start, used when
// the project's stand-in daemon binary is not built. Checks the session the way the daemon does.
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
        return send(200, { data: { initialized: false, sessionReady: true }, ts });
      default:
        return send(404, { code: 'not_found', message: `no route ${url.pathname}` });
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    wsUrl: `ws://127.0.0.1:${port}/ws`,
    sessionToken,
    requests,
    state,
    close: () => new Promise((done) => server.close(done)),
  };
}
