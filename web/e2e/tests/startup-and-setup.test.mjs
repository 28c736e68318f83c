// The start-up, failure and first-run setup screens in Chromium against the stand-in daemon.
/* global document, DataTransfer, ClipboardEvent -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript, UNLOCKED_CONTENT } from '../browser.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

function upgradeStatus(sequence, processed) {
  return {
    package_version: '1.0.0',
    service_ready: false,
    service_failed: false,
    progress: {
      attempt_id: 'upgrade-1',
      sequence,
      state: 'upgrading',
      elapsed_ms: 75_000,
      upgrade: {
        required: true,
        recovering: false,
        completed: false,
        current_step: 'converting_contents',
        steps: [
          { step: 'backing_up', processed: 1, total: 1, unit: null, warning_count: 0, completed: true },
          {
            step: 'converting_contents',
            processed,
            total: 2000,
            unit: 'content_representations',
            warning_count: 0,
            completed: false,
          },
        ],
      },
      failure: null,
      allowed_actions: { retry: false, export_diagnostics: true },
    },
  };
}

describe(
  'start-up and first-run setup against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'the stand-in daemon is not built' },
  () => {
    let shim;
    let browser;
    let daemon;
    let context;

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
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      context = await browser.browser.newContext({ viewport: { width: 960, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '1', localStorage: { 'morvessa.language': 'en-US' } }),
      );
    });
    afterEach(async () => {
      await context?.close();
      await daemon?.close();
    });

    function commands(extra = {}) {
      return {
        set_tray_language: null,
        get_device_meta: {
          deviceId: 'dev-1',
          deviceRole: 'gui',
          platform: 'linux',
          appVersion: '0.1.0',
          appChannel: 'stable',
          runtimeProfile: 'test',
          developmentMode: false,
        },
        get_daemon_connection_info: { baseUrl: daemon.baseUrl, wsUrl: daemon.wsUrl },
        get_daemon_session: () => daemon.exchangeSession(),
        get_daemon_bootstrap_failure: null,
        get_daemon_startup_status: null,
        ...UNLOCKED_CONTENT,
        mark_main_window_ready: null,
        main_window_presentation_ready: null,
        take_pending_navigation: null,
        unlock_content_from_keyring: true,
        'plugin:window|set_decorations': null,
        'plugin:window|is_maximized': false,
        ...extra,
      };
    }

    test('start-up progress gives way to the history route', async () => {
      let phase = 'upgrading';
      shim.setCommands(
        commands({
          get_daemon_connection_info: () =>
            phase === 'done' ? { baseUrl: daemon.baseUrl, wsUrl: daemon.wsUrl } : null,
          get_daemon_startup_status: () => (phase === 'done' ? null : upgradeStatus(2, 999)),
        }),
      );
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('Upgrading your data').waitFor();
      await page.getByText('This step: 49%').waitFor();
      assert.ok(await page.getByText('999 / 2,000 representations').isVisible());
      await shim.waitForCall((call) => call.cmd === 'main_window_presentation_ready');
      await settledScreenshot(page, 'startup-upgrade-en-US');
      phase = 'done';
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 15_000 });
      assert.equal(new URL(page.url()).pathname, '/history');
      assert.equal((await daemon.getData('lifecycle')).ready, true);
      await settledScreenshot(page, 'startup-done-history-en-US');
    });

    test('a refused newer daemon shows the update screen without a retry', async () => {
      shim.setCommands(
        commands({
          get_daemon_connection_info: null,
          get_daemon_bootstrap_failure: {
            kind: 'versionTooOld',
            detail: 'The running background service 9.0.0 is newer than this app (1.0.0).',
            observedVersion: '9.0.0',
            expectedVersion: '1.0.0',
          },
          open_updater_window: null,
          check_for_update: null,
        }),
      );
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('An app update is needed').waitFor();
      assert.equal(await page.getByRole('button', { name: 'Retry' }).count(), 0);
      await page.getByRole('button', { name: 'Open updater' }).click();
      await shim.waitForCall((call) => call.cmd === 'check_for_update');
      await settledScreenshot(page, 'startup-version-too-old-en-US');
    });

    test('the creating device sets up a space and invites a device', async () => {
      await daemon.setData('setup.state', {
        hasCompleted: false,
        currentInvitation: null,
        deviceName: null,
        rePairingRequired: false,
      });
      shim.setCommands(commands());
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('Get started').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 'setup-entry-en-US');
      await page.getByTestId('setup-create').click();
      await page.getByLabel('Device name').fill('Work laptop');
      await page.getByLabel('Passphrase', { exact: true }).fill('correct horse');
      await page.getByLabel('Confirm passphrase').fill('correct horse battery');
      await page.getByRole('button', { name: 'Create space' }).click();
      await page.getByText('Passphrases do not match').waitFor();
      await page.getByLabel('Confirm passphrase').fill('correct horse');
      await settledScreenshot(page, 'setup-create-en-US');
      await page.getByRole('button', { name: 'Create space' }).click();
      await page.getByText('All set').waitFor();
      await settledScreenshot(page, 'setup-space-ready-en-US');
      await page.getByRole('button', { name: 'Connect a device' }).click();
      const code = page.getByTestId('invitation-code');
      await code.waitFor();
      assert.match(await code.innerText(), /^\d{3}-\d{3}$/);
      await page.getByText(/Expires in 0[45]:\d\d/).waitFor();
      await settledScreenshot(page, 'setup-invitation-en-US');
      // Another device joins: it turns up active in the trust snapshot.
      const trust = await daemon.getData('setup.trust');
      trust.devices.push({ deviceId: 'phone-device-0123456789', membership: 'active' });
      await daemon.setData('setup.trust', trust);
      await daemon.pushEvent('device-trust', 'device-trust.changed');
      await page.getByText('Pairing successful').waitFor();
      assert.ok(await page.getByText('phone-...6789').isVisible());
      assert.ok(await page.getByText('Work laptop').isVisible());
      await settledScreenshot(page, 'setup-pairing-complete-sponsor-en-US');
      assert.equal((await daemon.getData('setup.state')).currentInvitation, null);
      await page.getByRole('button', { name: 'Done' }).click();
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 15_000 });
      await shim.waitForCall((call) => call.cmd === 'unlock_content_from_keyring');
    });

    test('the joining device pastes a code and is admitted later', async () => {
      await daemon.setData('setup.state', {
        hasCompleted: false,
        currentInvitation: null,
        deviceName: 'Home desktop',
        rePairingRequired: false,
      });
      await daemon.setData('setup.redeemResult', {
        status: 'pending',
        joinId: 'join-7',
        targetSpaceId: 'space-0001',
        sponsorDeviceId: 'sponsor-device-0001',
        sponsorIdentityFingerprint: 'fp',
        cancelRequested: false,
      });
      shim.setCommands(commands());
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByTestId('setup-join').click({ timeout: 15_000 });
      const codeInput = page.getByLabel('Invitation code');
      await codeInput.focus();
      await page.evaluate(() => {
        const input = document.activeElement;
        const data = new DataTransfer();
        data.setData('text/plain', '482-913');
        input.dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
        );
      });
      await page.getByLabel('Space passphrase').fill('correct horse');
      await settledScreenshot(page, 'setup-join-en-US');
      await page.getByRole('button', { name: 'Join space' }).click();
      await page.getByText('Waiting for confirmation').waitFor();
      await settledScreenshot(page, 'setup-join-pending-en-US');
      const redeem = (await (await fetch(`${daemon.baseUrl}/__control/requests`)).json()).find(
        (request) => request.method === 'POST' && request.path === '/v2/setup/redeem',
      );
      assert.equal(JSON.parse(redeem.body).code, '482-913');
      // The sponsor admits the join.
      const trust = await daemon.getData('setup.trust');
      trust.currentJoin = {
        status: 'active',
        joinId: 'join-7',
        joinedSpace: {
          sponsorDeviceId: 'sponsor-device-0001',
          sponsorIdentityFingerprint: 'fp',
          spaceId: 'space-0001',
          selfDeviceId: 'local-device-0001',
          selfIdentityFingerprint: 'fp2',
          migratedRecords: 0,
          preservedUnreadableRecords: 0,
        },
      };
      await daemon.setData('setup.trust', trust);
      await daemon.setData('setup.state', {
        hasCompleted: true,
        currentInvitation: null,
        deviceName: 'Home desktop',
        rePairingRequired: false,
      });
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      await page.getByText('Pairing successful').waitFor();
      assert.ok(await page.getByText('sponso...0001').isVisible());
      await settledScreenshot(page, 'setup-pairing-complete-joiner-en-US');
      await page.getByRole('button', { name: 'Done' }).click();
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 15_000 });
    });
  },
);
