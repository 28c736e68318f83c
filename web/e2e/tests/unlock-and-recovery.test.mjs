/* global document -- evaluated inside the page */
// The unlock and profile-recovery screens in Chromium against the stand-in daemon.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript, baseShellCommands } from '../browser.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const PASSPHRASE = 'correct horse battery';

const recovery = (overrides = {}) => ({
  state: 'not_required',
  canSubmitPassphrase: false,
  restartRequired: false,
  backgroundReady: true,
  cleanupPending: false,
  losses: [],
  admission: null,
  ...overrides,
});

describe(
  'unlock and profile recovery against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'the stand-in daemon is not built' },
  () => {
    let shim;
    let browser;
    let daemon;
    let context;
    // What the shell would answer: the grant opens only after a good passphrase.
    let granted;
    let recoveryStatus;

    before(async () => {
      shim = await startShimServer({ distDir: DIST });
      browser = await launchBrowser();
    });
    after(async () => {
      await browser?.close();
      await shim?.close();
    });
    beforeEach(async () => {
      granted = false;
      recoveryStatus = recovery();
      daemon = await startStandInDaemon();
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      await daemon.setData('encryption.state', { initialized: true, sessionReady: false });
      await daemon.setData('encryption.passphrase', PASSPHRASE);
      context = await browser.browser.newContext({ viewport: { width: 960, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '1', localStorage: { 'morvessa.language': 'en-US' } }),
      );
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        get_content_unlocked: () => granted,
        get_profile_recovery: () => recoveryStatus,
        unlock_content_from_keyring: false,
        unlock_content: ({ request }) => {
          if (request.passphrase !== PASSPHRASE) return { __error: { code: 'WRONG_PASSPHRASE' } };
          granted = true;
          return null;
        },
        export_startup_logs: null,
      });
    });
    afterEach(async () => {
      await context?.close();
      await daemon?.close();
    });

    test('keyring refused, a wrong passphrase, then the right one opens the history', async () => {
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('Your data is encrypted. Please unlock to continue.').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 'unlock-locked-en-US');
      await page.getByRole('button', { name: 'Unlock', exact: true }).click();
      await page.getByText('Enter your space passphrase').waitFor();
      await page.getByLabel('Passphrase', { exact: true }).fill('wrong horse');
      await page.getByLabel('Passphrase', { exact: true }).press('Enter');
      await page.getByText('Wrong passphrase. Please try again.').waitFor();
      await settledScreenshot(page, 'unlock-wrong-passphrase-en-US');
      // The field, disabled during the check, has the focus back: the user types again at once.
      const field = await page.getByLabel('Passphrase', { exact: true }).elementHandle();
      await page.waitForFunction((element) => document.activeElement === element, field, { timeout: 5_000 });
      await page.keyboard.press('Control+A');
      await page.keyboard.type(PASSPHRASE);
      await page.keyboard.press('Enter');
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 15_000 });
    });

    test('a factory reset leads to the first-run setup', async () => {
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByRole('button', { name: 'Forgot your passphrase? Reset and start over' }).click();
      const confirm = page.getByRole('button', { name: 'Reset', exact: true });
      await page.getByLabel('Type RESET to confirm').fill('reset');
      assert.equal(await confirm.isDisabled(), true);
      await page.getByLabel('Type RESET to confirm').fill(' RESET ');
      await settledScreenshot(page, 'unlock-factory-reset-en-US');
      await confirm.click();
      await page.getByText('Get started').waitFor({ timeout: 15_000 });
      assert.equal((await daemon.getData('encryption.state')).initialized, false);
    });

    test('a failed reset keeps the dialog open with its text', async () => {
      await daemon.setData('encryption.factoryResetError', {
        status: 500,
        code: 'KEY_MATERIAL_WIPE_FAILED',
        message: 'wipe failed',
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByRole('button', { name: 'Forgot your passphrase? Reset and start over' }).click();
      await page.getByLabel('Type RESET to confirm').fill('RESET');
      await page.getByRole('button', { name: 'Reset', exact: true }).click();
      await page.getByText('Failed to wipe key material; reset did not complete.').waitFor();
      assert.ok(await page.getByRole('alertdialog').isVisible());
    });

    test('the recovery screen follows the daemon through encryption and system events', async () => {
      recoveryStatus = recovery({
        state: 'awaiting_passphrase',
        canSubmitPassphrase: true,
        backgroundReady: false,
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('Recover local data').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 'profile-recovery-en-US');

      recoveryStatus = recovery({ state: 'recovering', canSubmitPassphrase: true, backgroundReady: false });
      await daemon.pushEvent('encryption', 'encryption.recovery_changed');
      await page.getByRole('button', { name: 'Recovering…' }).waitFor();

      recoveryStatus = recovery({
        state: 'admission_recovery_required',
        backgroundReady: false,
        admission: { category: 'credential_missing', stage: 'credential', action: 'restore_credential' },
      });
      await daemon.pushEvent('system', 'system.status_changed');
      await page.getByText('A required membership credential is missing').waitFor();
      await settledScreenshot(page, 'profile-admission-recovery-en-US');

      recoveryStatus = recovery();
      await daemon.pushEvent('system', 'system.status_changed');
      await page.getByText('Your data is encrypted. Please unlock to continue.').waitFor({ timeout: 15_000 });
    });

    test('when the recovery status cannot be read, one Retry restarts the daemon and opens the history', async () => {
      // The daemon died: the shell's recovery query fails until the daemon is started again.
      let daemonDown = true;
      granted = true;
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      let restarts = 0;
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        get_content_unlocked: () => granted,
        get_profile_recovery: () =>
          daemonDown ? { __error: { code: 'InternalError', message: 'daemon unreachable' } } : recoveryStatus,
        restart_daemon: () => {
          restarts += 1;
          daemonDown = false;
          // As the shell does: the new connection is announced before the command replies.
          shim.emitEvent('app://daemon-connection-changed', null);
          return null;
        },
        export_startup_logs: null,
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('Unable to start right now').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 'recovery-query-failed-en-US');
      await page.getByRole('button', { name: 'Retry', exact: true }).click();
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 20_000 });
      assert.equal(restarts, 1);
    });

    test('the unlock and recovery screens in Simplified Chinese', async () => {
      const settings = await daemon.getData('settings');
      settings.general.language = 'zh-CN';
      await daemon.setData('settings', settings);
      await context.close();
      context = await browser.browser.newContext({ viewport: { width: 960, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '1', localStorage: { 'morvessa.language': 'zh-CN' } }),
      );
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.getByText('你的数据已加密，请解锁后继续。').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 'unlock-locked-zh-CN');
      recoveryStatus = recovery({
        state: 'partially_recoverable',
        canSubmitPassphrase: true,
        backgroundReady: false,
      });
      await daemon.pushEvent('system', 'system.status_changed');
      await page.getByText('恢复本地数据').waitFor();
      await settledScreenshot(page, 'profile-recovery-zh-CN');
    });
  },
);
