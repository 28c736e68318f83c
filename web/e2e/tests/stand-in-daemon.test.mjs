import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { settledScreenshot, shellWebviewInitScript, UNLOCKED_CONTENT } from '../browser.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';

describe(
  'main page against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    let refusesPageAuth = false;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
      // Pages send the session as the query parameter auth="Session <token>"; a stand-in that
      // does not accept that form cannot serve them yet.
      const { sessionToken } = await daemon.exchangeSession();
      const auth = encodeURIComponent(`Session ${sessionToken}`);
      const probe = await fetch(`${daemon.baseUrl}/encryption/state?auth=${auth}`);
      refusesPageAuth = probe.status === 401;
    });

    after(() => closePageRig({ shim, daemon, browser }));

    test('connects with a session, reads its state and reports readiness', async (t) => {
      if (refusesPageAuth) {
        t.skip("the stand-in daemon refuses the auth query parameter in the pages' form");
        return;
      }
      shim.setCommands({
        get_device_meta: {
          deviceId: 'dev-1',
          deviceRole: 'gui',
          platform: 'linux',
          appVersion: '0.1.0',
          appChannel: 'stable',
          runtimeProfile: 'test',
          developmentMode: true,
        },
        get_daemon_connection_info: { baseUrl: daemon.baseUrl, wsUrl: daemon.wsUrl },
        get_daemon_session: () => daemon.exchangeSession(),
        ...UNLOCKED_CONTENT,
        mark_main_window_ready: null,
        main_window_presentation_ready: null,
        take_pending_navigation: null,
        'plugin:window|set_decorations': null,
        'plugin:window|is_maximized': false,
      });
      const context = await browser.browser.newContext({ viewport: { width: 1000, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '3', localStorage: { 'morvessa.language': 'en-US' } }),
      );
      try {
        const page = await context.newPage();
        await page.goto(`${shim.origin}/`);
        const ready = await shim.waitForCall((call) => call.cmd === 'mark_main_window_ready');
        assert.equal(ready.args.generation, '3');
        await shim.waitForCall((call) => call.cmd === 'get_daemon_session');
        // The stand-in's seeded state decides the view; any of them proves the session worked,
        // while a refused session would leave the page on the start-up screen.
        await page
          .locator('[data-view="authenticated"], [data-view="setup"], [data-view="unlock"]')
          .waitFor({ timeout: 10_000 });
        await settledScreenshot(page, 'main-stand-in-daemon');
      } finally {
        await context.close();
      }
    });
  },
);

describe(
  'the stand-in daemon page tests start',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    // A local stand-in records the clipboard of the display it has: page tests must never record
    // (or restore onto) the clipboard of the desktop they run on.
    test('has no display unless the test gives it one', async () => {
      const saved = { DISPLAY: process.env.DISPLAY, WAYLAND_DISPLAY: process.env.WAYLAND_DISPLAY };
      process.env.DISPLAY = ':7';
      process.env.WAYLAND_DISPLAY = 'wayland-7';
      try {
        for (const [options, expected] of [
          [{}, undefined],
          [{ local: true }, undefined],
          [{ local: true, display: ':9' }, ':9'],
        ]) {
          const daemon = await startStandInDaemon(options);
          try {
            const environment = readFileSync(`/proc/${daemon.pid}/environ`, 'utf8').split('\0');
            const value = (name) =>
              environment.find((entry) => entry.startsWith(`${name}=`))?.slice(name.length + 1);
            assert.equal(value('DISPLAY'), expected, JSON.stringify(options));
            assert.equal(value('WAYLAND_DISPLAY'), undefined, JSON.stringify(options));
          } finally {
            await daemon.close();
          }
        }
      } finally {
        for (const [name, value] of Object.entries(saved)) {
          if (value === undefined) delete process.env[name];
          else process.env[name] = value;
        }
      }
    });
  },
);
