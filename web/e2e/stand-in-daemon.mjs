// Starts the project's stand-in daemon (build/bin/dezuvov) for a browser test, with its records
// in a temporary folder, and exchanges session tokens with it the way the shell does.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createWriteStream, existsSync, rmSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { finished } from 'node:stream/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { keepFileForScan } from './test-run.mjs';

export const STAND_IN_BINARY =
  process.env.ZQ_STAND_IN_DAEMON ??
  (process.env.ZQ_BUILD_DIR
    ? join(process.env.ZQ_BUILD_DIR, 'bin', 'dezuvov')
    : fileURLToPath(new URL('../../build/bin/dezuvov', import.meta.url)));

// Daemons still running when this process ends (a test that failed before its `after` hook, or a
// runner that gave up on it): stopped here, their folders removed. A runner that kills us outright
// is covered by the daemon itself (--exit-with-parent).
const running = new Set();
process.on('exit', () => {
  for (const { child, home } of running) {
    child.kill('SIGTERM');
    rmSync(home, { recursive: true, force: true });
  }
});

export function standInDaemonAvailable() {
  return existsSync(STAND_IN_BINARY);
}

/**
 * The environment the stand-in runs with: ours, without the desktop's display (a local stand-in
 * records the clipboard of the display it has, and a restore puts entries on it), unless a test
 * passes a display of its own.
 */
function standInEnvironment({ home, local = false, display } = {}) {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return {
    ...env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    ...(local ? { ZQ_FAKE_DAEMON_LOCAL: '1' } : {}),
    ...(display ? { DISPLAY: display } : {}),
  };
}

/**
 * `local`: run it as the local daemon of a desktop (it keeps its state in its folder and its
 * control routes want its bearer token). `descriptorLimit`: its open-descriptor limit, soft and
 * hard, set by util-linux's prlimit, which then becomes the daemon (same process id). `display`:
 * the X display it may use; without one it has none, whatever display the tests run on.
 * `prepare`: called with its data folder before it starts, to lay down files an earlier run left.
 */
export async function startStandInDaemon({
  timeoutMs = 10_000,
  local = false,
  descriptorLimit,
  display,
  prepare,
} = {}) {
  const home = await mkdtemp(join(tmpdir(), 'zq-e2e-daemon-'));
  try {
    await prepare?.(home);
  } catch (error) {
    await rm(home, { recursive: true, force: true });
    throw error;
  }
  const token = randomBytes(16).toString('hex');
  const args = ['--data-dir', home, '--token', token, '--exit-with-parent', String(process.pid)];
  const [program, programArgs] =
    descriptorLimit === undefined
      ? [STAND_IN_BINARY, args]
      : ['prlimit', [`--nofile=${descriptorLimit}:${descriptorLimit}`, '--', STAND_IN_BINARY, ...args]];
  const child = spawn(program, programArgs, {
    env: standInEnvironment({ home, local, display }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const entry = { child, home };
  running.add(entry);
  // Its diagnostics are kept for the run's scan: no token may appear in them.
  const logPath = join(home, 'dezuvov.log');
  const log = createWriteStream(logPath, { mode: 0o600 });
  child.stderr.pipe(log);
  const port = await new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`stand-in daemon did not start: ${output}`)), timeoutMs);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on 127\.0\.0\.1:(\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`stand-in daemon exited with ${code}: ${output}`));
    });
  });
  const baseUrl = `http://127.0.0.1:${port}`;
  return {
    baseUrl,
    wsUrl: `ws://127.0.0.1:${port}/ws`,
    pid: child.pid,
    /** What a control route call carries: the local daemon answers only the bearer of its token. */
    controlHeaders: { Authorization: `Bearer ${token}` },
    /** What the shell's get_daemon_session answers: a freshly exchanged session. */
    async exchangeSession() {
      const response = await fetch(`${baseUrl}/auth/connect`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ clientType: 'gui', pid: process.pid }),
      });
      if (!response.ok) throw new Error(`auth/connect failed with ${response.status}`);
      const { data } = await response.json();
      return data;
    },
    /** Replaces one area's data (the stand-in's control route). */
    async setData(key, value) {
      const response = await fetch(`${baseUrl}/__control/data`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ key, value }),
      });
      if (!response.ok) throw new Error(`setting ${key} failed with ${response.status}`);
    },
    async getData(key) {
      const response = await fetch(`${baseUrl}/__control/data/${encodeURIComponent(key)}`);
      if (!response.ok) throw new Error(`reading ${key} failed with ${response.status}`);
      return response.json();
    },
    /** Sends one event frame to every page WebSocket. */
    async pushEvent(topic, type, payload = {}) {
      const response = await fetch(`${baseUrl}/__control/ws/push`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ frame: { topic, type, ts: Date.now(), payload } }),
      });
      return (await response.json()).delivered;
    },
    async close() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
      await finished(log).catch(() => {});
      keepFileForScan(logPath);
      running.delete(entry);
      await rm(home, { recursive: true, force: true });
    },
  };
}
