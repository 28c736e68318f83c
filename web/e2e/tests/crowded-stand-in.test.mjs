/* global document -- evaluated inside the page */
// The local daemon of a desktop beside a process without credentials that holds more connections
// open than the daemon may have descriptors: the page still loads the history and follows a copy,
// and the daemon does not spin.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, shellWebviewInitScript } from '../browser.mjs';
import { control, shellCommands } from '../history-fixtures.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const IDLE_CONNECTIONS = 1100;
const prlimitAvailable = spawnSync('prlimit', ['--version']).status === 0;

/** The process's CPU time so far (user and system), in seconds, from /proc/<pid>/stat. */
function cpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  // Fields after the command name, which may hold spaces: state is field 3, utime 14, stime 15.
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK']).stdout.toString().trim()) || 100;
  return (Number(fields[14 - 3]) + Number(fields[15 - 3])) / ticksPerSecond;
}

function openIdleConnection(port) {
  return new Promise((resolve, reject) => {
    const socket = connect({ host: '127.0.0.1', port }, () => resolve(socket));
    socket.on('error', reject);
  });
}

describe(
  'the local stand-in daemon beside a process that holds connections open',
  {
    skip:
      (!standInDaemonAvailable() && 'build/bin/dezuvov is not built') ||
      (!prlimitAvailable && 'prlimit (util-linux) is not installed'),
  },
  () => {
    let shim;
    let daemon;
    let browser;
    const idle = [];

    before(async () => {
      shim = await startShimServer({ distDir: DIST });
      daemon = await startStandInDaemon({ local: true, descriptorLimit: 1024 });
      browser = await launchBrowser();
      shim.setCommands(shellCommands(daemon));
    });

    after(async () => {
      for (const socket of idle) socket.destroy();
      await browser?.close();
      await daemon?.close();
      await shim?.close();
    });

    test('the page, reloaded, shows the history and follows a copy, and the daemon stays calm', async () => {
      await control(daemon, 'clipboard/capture', { id: 'kept-1', text: 'Copied before the crowd' });
      const { port } = new URL(daemon.baseUrl);
      const cpuBefore = cpuSeconds(daemon.pid);
      const began = Date.now();
      const closed = [];
      for (let i = 0; i < IDLE_CONNECTIONS; i += 1) {
        const socket = await openIdleConnection(Number(port));
        // The daemon closes the ones it gives up on; that is not this test's error.
        socket.on('error', () => {});
        closed.push(new Promise((resolve) => socket.once('close', resolve)));
        idle.push(socket);
      }

      const context = await browser.browser.newContext({ viewport: { width: 1100, height: 720 } });
      await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
      try {
        const page = await context.newPage();
        await page.goto(`${shim.origin}/`);
        const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
        await card('kept-1').waitFor({ timeout: 20_000 });
        await page.reload();
        await page.locator('[data-testid="history-page"]').waitFor({ timeout: 20_000 });
        await card('kept-1').waitFor({ timeout: 20_000 });
        await control(daemon, 'clipboard/capture', { id: 'copied-2', text: 'Copied in the crowd' });
        await card('copied-2').waitFor({ timeout: 20_000 });
        await page.waitForFunction(
          () => document.querySelector('[data-testid="history-card"]')?.dataset.entryId === 'copied-2',
        );
      } finally {
        await context.close();
      }

      // Every connection that never sent a request head is closed by the daemon after a short
      // time; the CPU time is taken over the whole stretch.
      await Promise.all(closed);
      const elapsed = (Date.now() - began) / 1000;
      const cpu = cpuSeconds(daemon.pid) - cpuBefore;
      assert.ok(cpu < 0.05 * elapsed, `the daemon used ${cpu} s of CPU in ${elapsed} s`);
    });
  },
);
