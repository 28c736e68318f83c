import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { settledScreenshot, newShellPage, UNLOCKED_CONTENT, baseShellCommands } from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';

describe(
  'settings page against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });

    after(() => closePageRig({ shim, daemon, browser }));

    beforeEach(async () => {
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      await fetch(`${daemon.baseUrl}/__control/scripts/clear`, { method: 'POST' });
      shim.setCommands({
        ...baseShellCommands(daemon, { developmentMode: true }),
        unlock_content_from_keyring: true,
        ...UNLOCKED_CONTENT,
        set_tray_language: null,
        restart_daemon: null,
        'plugin:event|emit': null,
      });
    });

    async function requests(method, path) {
      const all = await (await fetch(`${daemon.baseUrl}/__control/requests`)).json();
      return all.filter((request) => request.method === method && request.path === path);
    }

    async function openSettings() {
      const { context, page } = await newShellPage(browser, { viewport: { width: 1100, height: 760 } });
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(`${shim.origin}/settings`);
      await page.getByTestId('settings-page').waitFor({ timeout: 15_000 });
      await page.getByLabel('Device Name').waitFor();
      return { context, page, errors };
    }

    test('shows nine categories and the general and sync sections from the record', async () => {
      await daemon.setData('settings', {
        ...(await daemon.getData('settings')),
        general: {
          ...(await daemon.getData('settings')).general,
          deviceName: 'Workstation',
          language: 'en-US',
        },
      });
      const { context, page, errors } = await openSettings();
      try {
        const nav = page.getByRole('navigation', { name: 'Settings' });
        assert.deepEqual(await nav.locator('li').allTextContents(), [
          'General',
          'Appearance',
          'Shortcuts',
          'Quick Panel',
          'Sync',
          'Security & Privacy',
          'Network',
          'Storage',
          'About',
        ]);
        assert.equal(await page.getByLabel('Device Name').inputValue(), 'Workstation');
        await settledScreenshot(page, 'settings-general-en-US');

        await nav.getByRole('button', { name: 'Sync' }).click();
        const autoSync = page.getByRole('switch', { name: 'Auto sync' });
        assert.equal(await autoSync.getAttribute('aria-checked'), 'true');
        assert.equal(await page.getByLabel('Immediate transfer threshold').inputValue(), '1');
        await autoSync.click();
        await waitUntil(async () => (await daemon.getData('settings')).sync.autoSyncEnabled === false);
        const broadcast = await shim.waitForCall((call) => call.cmd === 'plugin:event|emit');
        assert.equal(broadcast.args.event, 'settings://changed');
        assert.equal(JSON.parse(broadcast.args.payload.settingJson).sync.autoSyncEnabled, false);
        await settledScreenshot(page, 'settings-sync-en-US');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('network: one save for two quick changes, a restart, and a relay probed then saved', async () => {
      const { context, page, errors } = await openSettings();
      try {
        await page
          .getByRole('navigation', { name: 'Settings' })
          .getByRole('button', { name: 'Network' })
          .click();
        await fetch(`${daemon.baseUrl}/__control/requests/clear`, { method: 'POST' });
        await page.getByRole('switch', { name: 'Allow overlay network addresses' }).click();
        // Typing on the closed select picks by first letter: both changes land well inside 500 ms.
        await page.getByRole('combobox', { name: 'Congestion controller' }).press('b');
        await page.getByText('Network settings changed.').waitFor();
        await waitUntil(async () => (await requests('PUT', '/settings')).length === 1);
        const [put] = await requests('PUT', '/settings');
        const network = JSON.parse(put.body).network;
        assert.equal(network.allowOverlayNetworkAddrs, true);
        assert.equal(network.congestionController, 'bbr3');
        await settledScreenshot(page, 'settings-network-restart-en-US');

        await page.getByRole('button', { name: 'Restart now' }).click();
        await page.getByText('Restart complete').waitFor();
        await shim.waitForCall((call) => call.cmd === 'restart_daemon');

        await daemon.setData('settings.relayProbe', {
          'https://slow.relay.test/': { tag: 'timeout' },
        });
        const address = page.getByRole('textbox', { name: 'Address' });
        await address.fill('  https://slow.relay.test/  ');
        await page.getByRole('button', { name: 'Test availability' }).click();
        await page.getByText('Probe timed out after 5 seconds').waitFor();
        assert.equal(await page.getByRole('button', { name: 'Save relay node' }).isDisabled(), true);
        await address.fill('https://relay.test/');
        await page.getByLabel('Relay access token 1').fill('s3cret');
        await page.getByRole('button', { name: 'Test availability' }).click();
        await page.getByText(/Handshake succeeded \(\d+ ms\)/).waitFor();
        await settledScreenshot(page, 'settings-network-relay-probed-en-US');
        await page.getByRole('button', { name: 'Save relay node' }).click();
        await page.getByText('Access token saved').waitFor();
        assert.deepEqual(await daemon.getData('settings.customRelays'), [
          { url: 'https://relay.test/', credentialConfigured: true },
        ]);
        const probes = await daemon.getData('settings.relayProbes');
        assert.deepEqual(
          probes.map((probe) => [probe.url, probe.mode]),
          [
            ['https://slow.relay.test/', 'none'],
            ['https://relay.test/', 'override'],
          ],
        );

        await page.getByRole('button', { name: 'Add relay node' }).click();
        await page.getByRole('textbox', { name: 'Address' }).nth(1).fill('https://relay.test/');
        await page.getByRole('button', { name: 'Test availability' }).nth(1).click();
        await page.getByRole('button', { name: 'Save relay node' }).nth(1).click();
        await page.getByText('Relay URL already exists: https://relay.test/.').waitFor();
        await page.getByTestId('network-save-error').scrollIntoViewIfNeeded();
        await settledScreenshot(page, 'settings-network-duplicate-en-US');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('a scripted PUT failure returns the switch and says so', async () => {
      const { context, page } = await openSettings();
      try {
        await page
          .getByRole('navigation', { name: 'Settings' })
          .getByRole('button', { name: 'Sync' })
          .click();
        const syncOnRestore = page.getByRole('switch', { name: 'Sync on restore' });
        const before = await syncOnRestore.getAttribute('aria-checked');
        await fetch(`${daemon.baseUrl}/__control/script`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({
            path: '/settings',
            method: 'PUT',
            status: 200,
            body: { data: { success: false, restartRequired: false }, ts: 0 },
            times: 1,
          }),
        });
        await syncOnRestore.click();
        await page.getByText('Failed to save setting').waitFor();
        await waitUntil(async () => (await syncOnRestore.getAttribute('aria-checked')) === before);
        assert.equal(await page.getByTestId('settings-load-error').count(), 0);
        await settledScreenshot(page, 'settings-sync-save-failed-en-US');
        assert.equal((await daemon.getData('settings')).sync.syncOnRestore, before === 'true');
        // The switch stays in place, so the user can simply try again.
        await syncOnRestore.click();
        await waitUntil(
          async () => (await daemon.getData('settings')).sync.syncOnRestore === (before !== 'true'),
        );
      } finally {
        await context.close();
      }
    });

    test('each section opens at its top, not where the previous one was scrolled to', async () => {
      const { context, page, errors } = await openSettings();
      try {
        await page.setViewportSize({ width: 1100, height: 420 });
        const nav = page.getByRole('navigation', { name: 'Settings' });
        const scroller = page.getByTestId('settings-scroller');
        // Both sections loaded once already, so switching shows the next at once, with no empty pane between.
        await nav.getByRole('button', { name: 'Sync' }).click();
        await page.getByRole('switch', { name: 'Enable sync' }).waitFor();
        await nav.getByRole('button', { name: 'Network' }).click();
        await page.getByRole('switch', { name: 'LAN-only Mode' }).waitFor();
        await scroller.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
        await waitUntil(async () => (await scroller.evaluate((element) => element.scrollTop)) > 100);
        await nav.getByRole('button', { name: 'Sync' }).click();
        await page.getByRole('switch', { name: 'Enable sync' }).waitFor();
        assert.equal(await scroller.evaluate((element) => element.scrollTop), 0);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('Escape closes an open popover first, then leaves a settings page opened directly for the start page', async () => {
      const { context, page } = await openSettings();
      try {
        await page
          .getByRole('navigation', { name: 'Settings' })
          .getByRole('button', { name: 'Network' })
          .click();
        await page.getByRole('button', { name: /View the list of requests/ }).click();
        await page.getByText('Requests that still reach the internet with LAN-only Mode on').waitFor();
        await settledScreenshot(page, 'settings-network-lan-only-disclosure-en-US');
        await page.keyboard.press('Escape');
        await page
          .getByText('Requests that still reach the internet with LAN-only Mode on')
          .waitFor({ state: 'hidden' });
        assert.match(page.url(), /\/settings$/, 'Escape closed only the popover');
        await page.keyboard.press('Escape');
        await page.waitForURL(/\/history$/, { timeout: 10_000 });
      } finally {
        await context.close();
      }
    });
  },
);

async function waitUntil(check, timeoutMs = 5_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error('condition not met in time');
    await new Promise((resolve) => setImmediate(resolve));
  }
}
