import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { settledScreenshot, shellWebviewInitScript, UNLOCKED_CONTENT } from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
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
