// The devices page, its panels, phones and their dialogs in Chromium against the stand-in daemon.
/* global document -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  baseShellCommands,
  launchBrowser,
  settledScreenshot,
  shellWebviewInitScript,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { LOCAL, member, seedSpaceMember, trusted } from '../device-fixtures.mjs';
import { control, requests, script } from '../history-fixtures.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';
import { keepForScan } from '../test-run.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

const peerSnapshot = (peers) => ({
  peers: peers.map((p) => ({
    peerId: p.peerId,
    deviceName: p.deviceName,
    addresses: [],
    isPaired: true,
    connected: p.connected,
    pairingState: 'Trusted',
    channel: p.channel,
    connectionAddress: p.connectionAddress,
  })),
});

const LAPTOP = member('laptop-0002', 'Laptop', true, 'direct', { connectionAddress: '192.168.1.30:4100' });
const PHONE = member('phone-0003', 'Pixel phone', false, 'offline');

describe(
  'the devices page against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'the stand-in daemon is not built' },
  () => {
    let shim;
    let browser;
    let daemon;
    let context;
    let consoleLines;

    before(async () => {
      shim = await startShimServer({ distDir: DIST });
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      await shim?.close();
    });
    beforeEach(async () => {
      daemon = await startStandInDaemon();
      // The daemon lists this device among the members too.
      await seedSpaceMember(daemon, {
        pairedDevices: [member(LOCAL, 'Desk', true, 'direct'), LAPTOP, PHONE],
        devices: [
          trusted(LOCAL, 'Desk'),
          trusted('laptop-0002', 'Laptop'),
          trusted('phone-0003', 'Pixel phone'),
        ],
      });
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        unlock_content_from_keyring: true,
        'plugin:app|version': '0.1.0',
        'plugin:event|listen': 1,
        'plugin:event|unlisten': null,
        'plugin:event|emit': null,
        'plugin:notification|is_permission_granted': false,
        'plugin:window|minimize': null,
        'plugin:window|close': null,
      });
      context = await browser.browser.newContext({ viewport: { width: 1100, height: 760 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '1', localStorage: { 'morvessa.language': 'en-US' } }),
      );
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shim.origin });
      consoleLines = [];
    });
    afterEach(async () => {
      keepForScan('devices-page-console.txt', consoleLines.join('\n'));
      await context?.close();
      await daemon?.close();
    });

    async function openDevices() {
      const page = await context.newPage();
      page.on('console', (message) => consoleLines.push(message.text()));
      // Straight to the page's address: a click on the sidebar link before the app has chosen
      // its first screen is undone by that choice.
      await page.goto(`${shim.origin}/devices`);
      try {
        await page.getByTestId('local-row').waitFor({ timeout: 15_000 });
      } catch (error) {
        await settledScreenshot(page, 'devices-open-failed');
        const log = await requests(daemon);
        throw new Error(`${error.message}\n${log.map((r) => `${r.method} ${r.path}`).join('\n')}`, {
          cause: error,
        });
      }
      return page;
    }

    const count = (list, method, path) => list.filter((r) => r.method === method && r.path === path).length;

    async function setVisibility(page, state) {
      await page.evaluate((next) => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => next });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => next === 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      }, state);
    }

    test('lists peers without this device, falls back when a peer leaves, and summarises a manual check', async () => {
      const page = await openDevices();
      await page.getByTestId('peer-row-laptop-0002').waitFor();
      assert.equal(await page.getByTestId(`peer-row-${LOCAL}`).count(), 0, 'this device is not a peer');
      assert.equal(await page.getByTestId('online-count').textContent(), '1 online');
      await page.getByTestId('local-panel').waitFor();
      await settledScreenshot(page, 'devices-local-en-US');

      await page.getByTestId('peer-row-laptop-0002').click();
      await page.getByTestId('peer-panel').waitFor();
      assert.equal(await page.getByTestId('peer-channel').textContent(), 'Direct');
      await page
        .getByRole('region', { name: 'Sync Settings' })
        .and(page.locator(':not([aria-busy])'))
        .waitFor();
      await settledScreenshot(page, 'devices-peer-en-US');

      // Keyboard: down to the next row selects it; Shift with an arrow does nothing.
      await page.getByTestId('peer-row-laptop-0002').focus();
      await page.keyboard.press('Shift+ArrowDown');
      assert.equal(await page.getByTestId('peer-row-laptop-0002').getAttribute('data-selected'), 'true');
      await page.keyboard.press('ArrowDown');
      await page.locator('[data-testid="peer-panel"][data-device-id="phone-0003"]').waitFor();
      await page.keyboard.press('ArrowUp');
      await page.locator('[data-testid="peer-panel"][data-device-id="laptop-0002"]').waitFor();

      assert.ok((await daemon.pushEvent('peers', 'peers.changed', peerSnapshot([PHONE]))) >= 1);
      await page.getByTestId('local-panel').waitFor();
      assert.equal(await page.getByTestId('peer-row-laptop-0002').count(), 0);
      assert.equal(await page.getByTestId('online-count').textContent(), '0 online');

      await daemon.setData('presence.refresh', { total: 2, online: 1, offline: 1, errors: 1 });
      await page.getByTestId('refresh-connections').click();
      await page.getByText('Checked 2 devices: 1 online, 1 offline').waitFor();
      await page.getByText('1 could not be checked; connection status is unconfirmed').waitFor();
      await settledScreenshot(page, 'devices-manual-check-en-US');
    });

    test('this device failing to load shows its error with Retry in the list and the pane', async () => {
      await fetch(`${daemon.baseUrl}/__control/script`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          path: '/device/me',
          method: 'GET',
          status: 500,
          body: { code: 'internal', message: 'boom' },
          times: 1,
        }),
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/devices`);
      const inList = page.getByTestId('local-device-error');
      await inList.waitFor({ timeout: 15_000 });
      const pane = page.getByTestId('local-error');
      const text = (await pane.locator('p').innerText()).trim();
      assert.ok(text.length > 0);
      assert.equal((await inList.locator('p').innerText()).trim(), text);
      await settledScreenshot(page, 'devices-local-load-failed');
      await inList.getByRole('button', { name: 'Retry' }).click();
      await page.getByTestId('local-row').waitFor();
      assert.equal(await inList.count(), 0);
    });

    test('an unpair awaiting acknowledgement lands under "Removed devices"', async () => {
      const page = await openDevices();
      await page.getByTestId('peer-row-laptop-0002').click();
      await page.getByRole('button', { name: 'Unpair', exact: true }).click();
      const dialog = page.getByRole('alertdialog');
      await dialog.getByText('Are you sure you want to unpair Laptop?', { exact: false }).waitFor();
      await settledScreenshot(page, 'devices-unpair-confirm-en-US');
      await dialog.getByRole('button', { name: 'Unpair' }).click();
      await page.getByText('Other devices are being notified. No action is needed.').first().waitFor();
      await page.getByTestId('removed-row-laptop-0002').waitFor();
      await page.getByText('Removed devices').waitFor();
      await page.getByTestId('local-panel').waitFor();
      await page.getByTestId('removed-row-laptop-0002').click();
      await page.getByTestId('removed-panel').waitFor();
      await settledScreenshot(page, 'devices-removed-en-US');
      const log = await requests(daemon);
      assert.deepEqual(
        log.filter((r) => r.method === 'POST' && r.path === '/pairing/unpair').map((r) => JSON.parse(r.body)),
        [{ peerId: 'laptop-0002' }],
      );
    });

    test('a failed preference change toasts and reads the preferences again', async () => {
      const page = await openDevices();
      await page.getByTestId('peer-row-laptop-0002').click();
      const toggle = page.getByRole('switch', { name: 'Sync with Laptop' });
      await page.locator('[data-testid="sync-preferences"]:not([aria-busy])').waitFor();
      assert.equal(await toggle.getAttribute('aria-checked'), 'true');
      await script(daemon, {
        path: '/member/laptop-0002/sync-preferences',
        method: 'PATCH',
        status: 500,
        body: { code: 'internal', message: 'boom' },
        times: 1,
      });
      await control(daemon, 'requests/clear');
      await toggle.click();
      await page.getByText("Couldn't update sync settings. Try again.").waitFor();
      await page.waitForFunction(
        () =>
          document
            .querySelector('[role="switch"][aria-label="Sync with Laptop"]')
            ?.getAttribute('aria-checked') === 'true',
      );
      const log = await requests(daemon);
      const patchAt = log.findIndex((r) => r.method === 'PATCH');
      assert.ok(patchAt >= 0);
      assert.ok(
        log
          .slice(patchAt + 1)
          .some((r) => r.method === 'GET' && r.path === '/member/laptop-0002/sync-preferences'),
        'the preferences are read again after the failure',
      );
    });

    test('hiding and showing runs the refreshes and the subscribe request again', async () => {
      const page = await openDevices();
      await page.getByTestId('peer-row-laptop-0002').waitFor();
      await setVisibility(page, 'hidden');
      await control(daemon, 'requests/clear');
      await setVisibility(page, 'visible');
      const deadline = Date.now() + 10_000;
      let log = [];
      const seen = () =>
        count(log, 'GET', '/member/protection') >= 1 &&
        count(log, 'GET', '/network/recovery') >= 1 &&
        count(log, 'POST', '/presence/refresh') >= 1 &&
        log.some(
          (r) => r.method === 'WS' && r.body.includes('"subscribe"') && r.body.includes('network-recovery'),
        );
      while (Date.now() < deadline && !seen()) {
        log = await requests(daemon);
        if (!seen()) await page.waitForTimeout(100);
      }
      assert.ok(
        seen(),
        JSON.stringify(log.map((r) => `${r.method} ${r.path} ${r.method === 'WS' ? r.body : ''}`)),
      );
    });

    test('both space dialogs open and refresh the page on success', async () => {
      const page = await openDevices();
      await page.getByRole('button', { name: 'Join another space' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByLabel('Invitation code').pressSequentially('123456');
      await dialog.getByPlaceholder('Passphrase the new sponsor chose').fill('correct horse');
      await control(daemon, 'requests/clear');
      await dialog.getByRole('button', { name: 'Switch' }).click();
      await page.waitForFunction(() => !document.querySelector('#switch-code'), undefined, {
        timeout: 15_000,
      });
      await settledScreenshot(page, 'devices-switch-space-done-en-US');
      let log = await requests(daemon);
      for (
        let i = 0;
        i < 50 && !(count(log, 'GET', '/paired-devices') && count(log, 'GET', '/device/me'));
        i++
      ) {
        await page.waitForTimeout(100);
        log = await requests(daemon);
      }
      assert.ok(count(log, 'GET', '/paired-devices') >= 1, 'members fetched after the switch');
      assert.ok(count(log, 'GET', '/device/me') >= 1, 'this device fetched after the switch');
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });

      await page.getByTestId('local-row').click();
      await page.getByRole('button', { name: 'Rebuild space' }).click();
      const rebuild = page.getByRole('dialog');
      await rebuild.getByLabel('Type RESET to confirm').fill('RESET');
      await control(daemon, 'requests/clear');
      await rebuild.getByRole('button', { name: 'Rebuild space' }).click();
      await rebuild.waitFor({ state: 'detached', timeout: 15_000 });
      assert.equal(await daemon.getData('setup.resets'), 1);
      log = await requests(daemon);
      for (
        let i = 0;
        i < 50 && !(count(log, 'GET', '/member/protection') && count(log, 'GET', '/network/recovery'));
        i++
      ) {
        await page.waitForTimeout(100);
        log = await requests(daemon);
      }
      assert.ok(count(log, 'GET', '/paired-devices') >= 1);
      assert.ok(count(log, 'GET', '/member/protection') >= 1);
      assert.ok(count(log, 'GET', '/network/recovery') >= 1);
      assert.ok(count(log, 'GET', '/member/device-group-choices') >= 1);
    });

    test('an open dialog leaves the title bar buttons usable and no tooltip above its backdrop', async () => {
      const page = await openDevices();
      const connect = page.getByRole('button', { name: 'Connect phone' });
      // The button's name must come from the page's own tooltip, never a native one: the window
      // system draws those above everything, the dialog this button opens included.
      assert.equal(await connect.getAttribute('title'), null);
      await connect.hover();
      await page.getByRole('tooltip', { name: 'Connect phone' }).waitFor();
      await connect.click();
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      await page.waitForFunction(() => document.getAnimations().length === 0);
      assert.equal(await page.getByRole('tooltip').count(), 0);
      await settledScreenshot(page, 'devices-dialog-over-title-bar');

      const centre = async (name) => {
        const box = await page
          .locator(`[data-zq-window-controls] button[aria-label="${name}"]`)
          .boundingBox();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      };
      const onTop = (point) =>
        page.evaluate(
          ({ x, y }) => document.elementFromPoint(x, y)?.closest('[data-zq-window-controls]') !== null,
          point,
        );
      for (const name of ['Minimize', 'Maximize', 'Close']) assert.ok(await onTop(await centre(name)), name);
      const minimise = await centre('Minimize');
      await page.mouse.click(minimise.x, minimise.y);
      await shim.waitForCall((call) => call.cmd === 'plugin:window|minimize');
      assert.equal(await dialog.count(), 1, 'minimising does not answer the dialog');
      const close = await centre('Close');
      await page.mouse.click(close.x, close.y);
      await shim.waitForCall((call) => call.cmd === 'plugin:window|close');
    });

    test('a device invited from "Device connection" and admitted by the daemon ends in success', async () => {
      const page = await openDevices();
      await page.getByRole('button', { name: 'Connect phone' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('tab', { name: /Device connection/ }).click();
      await dialog.locator('[data-invitation-code]').waitFor();
      await settledScreenshot(page, 'devices-connect-direct-en-US');
      const trust = await daemon.getData('setup.trust');
      trust.devices.push(trusted('tablet-0009', 'Tablet'));
      await daemon.setData('setup.trust', trust);
      await daemon.pushEvent('device-trust', 'device-trust.changed', {});
      await dialog.getByText('The other device has successfully joined this space').waitFor();
      await settledScreenshot(page, 'devices-connect-direct-success-en-US');
    });

    test('a phone is connected, renamed and revoked; its one-time credential never comes back', async () => {
      await daemon.setData('mobileSync.interfaces', [
        { name: 'eth0', ipv4: '192.168.1.20' },
        { name: 'wlan0', ipv4: '10.0.0.5' },
        { name: 'eth0:1', ipv4: '192.168.1.20' },
      ]);
      const page = await openDevices();
      await page.getByRole('button', { name: 'Connect phone' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('button', { name: 'Enable and continue' }).click();
      await dialog.getByLabel('Device label').fill('Anna’s iPhone');
      await settledScreenshot(page, 'devices-connect-regular-en-US');
      await dialog.getByRole('button', { name: 'Add', exact: true }).click();
      await dialog.waitFor({ state: 'detached' });

      const panel = page.locator('[data-testid="mobile-panel"][data-view="pairing"]');
      await panel.waitFor();
      await panel.getByTestId('connect-qr').waitFor();
      assert.equal(await panel.getByTestId('panel-title').textContent(), 'Connect Anna’s iPhone');
      await panel.getByRole('button', { name: /Can't scan/ }).click();
      await panel.getByRole('button', { name: 'Show password' }).click();
      const password = (await panel.getByTestId('credential-password').textContent()).trim();
      assert.ok(password.length >= 8);
      const devices = await daemon.getData('mobileSync.devices');
      assert.equal(devices.length, 1);
      await settledScreenshot(page, 'devices-phone-pairing-en-US');

      // Away and back: the credential is gone for good.
      await page.getByRole('link', { name: 'History' }).click();
      await page.getByRole('link', { name: 'Devices' }).click();
      await page.getByTestId(`mobile-row-${devices[0].deviceId}`).click();
      await page.locator('[data-testid="mobile-panel"][data-view="steady"]').waitFor();
      assert.equal(await page.getByTestId('connect-qr').count(), 0);
      assert.equal(await page.getByTestId('credential-password').count(), 0);
      await page.getByTestId('mobile-status').getByText('Never connected').waitFor();
      await settledScreenshot(page, 'devices-phone-steady-en-US');

      await page.getByRole('button', { name: 'Edit device' }).click();
      await page.getByLabel('Username').fill('anna_phone');
      await page.getByTestId('username-change-notice').waitFor();
      await page.getByRole('button', { name: 'Save' }).click();
      const again = page.locator('[data-testid="mobile-panel"][data-view="pairing"]');
      await again.waitFor();
      await again.getByRole('button', { name: /Can't scan/ }).click();
      await again
        .getByText('The old password no longer works. The mobile client must use this new password', {
          exact: false,
        })
        .waitFor();
      assert.equal(await again.getByTestId('credential-username').textContent(), 'anna_phone');
      await settledScreenshot(page, 'devices-phone-reissued-en-US');

      await again.getByRole('button', { name: 'Revoke' }).click();
      const confirm = page.getByRole('alertdialog');
      await confirm.getByText('Revoke Anna’s iPhone').waitFor();
      await confirm.getByRole('button', { name: 'Revoke' }).click();
      await page.getByTestId(`mobile-row-${devices[0].deviceId}`).waitFor({ state: 'detached' });
      await page.getByTestId('local-panel').waitFor();
      assert.deepEqual(await daemon.getData('mobileSync.devices'), []);

      const logged = consoleLines.join('\n') + JSON.stringify(shim.calls);
      assert.ok(!logged.includes(password), 'no password reaches a log line');
    });

    test('"Configure" after a bind failure shows the state the flow left', async () => {
      await daemon.setData('mobileSync.bindError', 'address already in use');
      const page = await openDevices();
      await page.getByRole('button', { name: 'Connect phone' }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByRole('button', { name: 'Enable and continue' }).click();
      await dialog.getByText('Failed to start listener: address already in use').waitFor();
      await settledScreenshot(page, 'devices-connect-bind-failure-en-US');
      await dialog.getByRole('button', { name: 'Configure' }).click();
      const settings = page.getByTestId('mobile-settings');
      await settings.waitFor();
      await page.waitForFunction(
        () =>
          document
            .querySelector('[role="switch"][aria-label="LAN listener"]')
            ?.getAttribute('aria-checked') === 'true',
      );
      assert.equal(
        await page.getByRole('switch', { name: 'Enable mobile sync' }).getAttribute('aria-checked'),
        'true',
      );
      await settings
        .getByTestId('settings-banner')
        .getByText('Failed to start listener: address already in use')
        .waitFor();

      await control(daemon, 'requests/clear');
      const port = page.getByLabel('Port', { exact: true });
      for (const bad of ['0', '65536', '80.5']) {
        await port.fill(bad);
        await port.blur();
        await settings.getByTestId('port-error').getByText('Invalid LAN parameter: Port').waitFor();
      }
      assert.equal(
        count(await requests(daemon), 'PATCH', '/mobile-sync/settings'),
        0,
        'bad ports send nothing',
      );
      await settledScreenshot(page, 'devices-mobile-settings-en-US');
    });
  },
);
