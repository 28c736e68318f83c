// Device-trust decisions and the re-pairing notice in Chromium against the stand-in daemon.
/* global window -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  launchBrowser,
  settledScreenshot,
  shellWebviewInitScript,
  UNLOCKED_CONTENT,
  baseShellCommands,
} from '../browser.mjs';
import { LOCAL, trusted as device } from '../device-fixtures.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

const impact = (extra = {}) => ({
  localDeviceOutcome: 'kept',
  syncScopeDeviceIds: [],
  pausedDeviceIds: [],
  requiresRejoinDeviceIds: [],
  pendingConfirmationDeviceIds: [],
  ...extra,
});

function issue(issueId, other) {
  return {
    issueId,
    reason: {
      kind: 'different_removals',
      detailsComplete: true,
      changes: [
        {
          actor: { deviceId: LOCAL, displayName: 'Desk' },
          target: { deviceId: other, displayName: null },
          kind: 'removed_device',
          side: 'local',
        },
      ],
      decisions: [],
    },
    choices: [
      {
        choiceId: 'stay',
        memberDeviceIds: [LOCAL, 'laptop-0002'],
        membersComplete: true,
        isCurrentGroup: true,
        requiresRePairing: false,
        impact: impact({ pausedDeviceIds: [other] }),
      },
      {
        choiceId: 'other',
        memberDeviceIds: [LOCAL, 'laptop-0002', other],
        membersComplete: false,
        isCurrentGroup: false,
        requiresRePairing: false,
        impact: null,
      },
    ],
  };
}

describe(
  'device trust decisions against the stand-in daemon',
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
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      await daemon.setData('setup.trust', {
        localDeviceId: LOCAL,
        localMembership: 'active',
        devices: [
          device(LOCAL, 'Desk'),
          device('laptop-0002', 'Laptop'),
          device('phone-0003', 'Phone'),
          device('tablet-0004', 'Laptop'),
        ],
        currentJoin: null,
      });
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        unlock_content_from_keyring: true,
        'plugin:window|show': null,
        'plugin:window|unminimize': null,
        'plugin:window|set_focus': null,
        'plugin:notification|is_permission_granted': false,
      });
      context = await browser.browser.newContext({ viewport: { width: 960, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '1', localStorage: { 'morvessa.language': 'en-US' } }),
      );
    });
    afterEach(async () => {
      await context?.close();
      await daemon?.close();
    });

    async function script(route) {
      const response = await fetch(`${daemon.baseUrl}/__control/script`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(route),
      });
      assert.ok(response.ok);
    }

    test('two decisions end to end, with Escape and outside presses refused', async () => {
      await daemon.setData('deviceGroups.issues', [
        issue('first', 'phone-0003'),
        issue('second', 'tablet-0004'),
      ]);
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      const dialog = page.getByRole('dialog');
      await dialog.getByText('Decision 1 of 2').waitFor({ timeout: 15_000 });
      assert.ok(await dialog.getByText('Choose a device group for Desk').isVisible());
      assert.ok(await dialog.getByText('Desk proposed removing Phone.').isVisible());
      await settledScreenshot(page, 'device-trust-choices-en-US');

      await page.keyboard.press('Escape');
      await page.mouse.click(8, 8);
      assert.ok(await dialog.getByText('Decision 1 of 2').isVisible(), 'the dialog cannot be dismissed');

      await dialog.getByRole('button', { name: 'View devices' }).click();
      await settledScreenshot(page, 'device-trust-details-en-US');
      await dialog.getByText('Desk (this device), Laptop · 0002, Phone').waitFor();
      await settledScreenshot(page, 'device-trust-details-en-US');

      await dialog.getByRole('radio', { name: /Stay in the current device group/ }).click();
      await dialog.getByRole('button', { name: 'Stay in the current device group' }).click();
      await dialog.getByText('The previous choice is complete. 1 more need your decision.').waitFor();
      assert.ok(await dialog.getByText('Device group updated').isVisible());
      await settledScreenshot(page, 'device-trust-continue-en-US');
      await dialog.getByRole('button', { name: 'Continue' }).click();

      await dialog.getByText('Desk proposed removing Laptop · 0004.').waitFor();
      assert.equal(await dialog.getByText('Decision 1 of 2').count(), 0);
      await dialog.getByRole('radio', { name: /Use this device group/ }).click();
      await dialog.getByRole('button', { name: 'Use this device group' }).click();
      await dialog.getByRole('button', { name: 'Done' }).click();
      await dialog.waitFor({ state: 'detached' });

      const choices = await daemon.getData('deviceGroups.choices');
      assert.deepEqual(
        choices.map((c) => [c.issueId, c.choiceId, c.expectedRevision, c.confirmLocalRemoval]),
        [
          ['first', 'stay', 1, false],
          ['second', 'other', 2, false],
        ],
      );
    });

    test('a failed choice offers "Check again"', async () => {
      await daemon.setData('deviceGroups.issues', [issue('first', 'phone-0003')]);
      await script({
        path: '/member/device-group-choices',
        method: 'POST',
        status: 500,
        body: { code: 'internal', message: 'boom' },
        times: 1,
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      const dialog = page.getByRole('dialog');
      await dialog
        .getByRole('radio', { name: /Stay in the current device group/ })
        .click({ timeout: 15_000 });
      await dialog.getByRole('button', { name: 'Stay in the current device group' }).click();
      await dialog
        .getByRole('alert')
        .filter({ hasText: 'The result could not be confirmed. Please check again.' })
        .waitFor();
      const checkAgain = dialog.getByRole('button', { name: 'Check again' });
      await checkAgain.waitFor();
      await settledScreenshot(page, 'device-trust-failed-en-US');
      await dialog.getByRole('button', { name: 'Back to choices' }).click();
      await dialog.getByRole('radio', { name: /Stay in the current device group/ }).waitFor();
      assert.equal(await dialog.getByRole('radio', { checked: true }).count(), 0);
    });

    test('the re-pairing notice shows while re-pairing is required, until "Don\'t show again"', async () => {
      await daemon.setData('setup.state', {
        hasCompleted: true,
        currentInvitation: null,
        deviceName: 'Desk',
        rePairingRequired: true,
      });
      const page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      const notice = page.getByRole('alertdialog');
      await notice.getByText('Re-pair your devices').waitFor({ timeout: 15_000 });
      await settledScreenshot(page, 're-pairing-notice-en-US');
      await notice.getByRole('button', { name: "Don't show again" }).click();
      await notice.waitFor({ state: 'detached' });
      await page.reload();
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 15_000 });
      await shim.waitForCall((call) => call.cmd === 'main_window_presentation_ready');
      assert.equal(await page.getByRole('alertdialog').count(), 0);
      assert.equal(
        await page.evaluate(() => window.localStorage.getItem('zq-re-pairing-notice-dismissed')),
        '1',
      );
    });
  },
);
