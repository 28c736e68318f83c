// Updates in the main window against the stand-in daemon: About's check and its dialogs, the
// sidebar's indicator, the telemetry notice, the Privacy switches and the sponsors feed. The
// update-dialog events are read back from the daemon exactly as the page posted them.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import {
  baseShellCommands,
  settledScreenshot,
  shellWebviewInitScript,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig, waitUntil } from '../page-rig.mjs';

const SPONSORS_FEED = 'https://morvessa.app/sponsors.json';

const SPONSORS = {
  items: [
    { id: 'blue-harbor', name: 'Blue Harbor', tier: 'gold', url: 'https://blueharbor.example' },
    { id: 'delta', name: 'delta', note: 'Keeps the lights on', since: '2026-01' },
    { id: 'lan', name: '蓝山工作室', tier: 'regular' },
  ],
  count: 3,
};

const RELEASE = {
  version: '0.2.0',
  currentVersion: '0.1.0',
  body: '## What is new\n- Faster search\n<!-- zh -->\n## 新功能\n- 搜索更快',
  date: '2026-12-01 9:00:00.0 +00:00:00',
};

describe(
  'updates in the main window against the stand-in daemon',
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
      await daemon.setData('analytics.events', []);
      await fetch(`${daemon.baseUrl}/__control/scripts/clear`, { method: 'POST' });
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, telemetryEnabled: true, usageAnalyticsEnabled: true, language: null },
      });
      shell();
    });

    /** The shell's answers; a release is found when `found` is given, as the shell broadcasts it. */
    function shell(overrides = {}, { found = null } = {}) {
      shim.setCommands({
        ...baseShellCommands(daemon),
        unlock_content_from_keyring: true,
        ...UNLOCKED_CONTENT,
        set_tray_language: null,
        'plugin:event|emit': null,
        'plugin:opener|open_url': null,
        check_for_update: () => {
          shim.emitEvent('update-available', found);
          return found;
        },
        ...overrides,
      });
    }

    async function script(path, method, status, body, times = 1) {
      await fetch(`${daemon.baseUrl}/__control/script`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ path, method, status, body, times }),
      });
    }

    async function events(count) {
      await waitUntil(async () => (await daemon.getData('analytics.events')).length >= count);
      return daemon.getData('analytics.events');
    }

    async function openPage(
      path,
      { language = 'en-US', sponsors = { status: 200, body: SPONSORS }, ...init } = {},
    ) {
      const context = await browser.browser.newContext({ viewport: { width: 1100, height: 860 } });
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shim.origin });
      await context.route(SPONSORS_FEED, (route) =>
        route.fulfill({
          status: sponsors.status,
          contentType: 'application/json',
          body: typeof sponsors.body === 'string' ? sponsors.body : JSON.stringify(sponsors.body),
        }),
      );
      await context.addInitScript(
        shellWebviewInitScript({ localStorage: { 'morvessa.language': language }, ...init }),
      );
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(`${shim.origin}${path}`);
      return { context, page, errors };
    }

    async function openAbout(options = {}) {
      const opened = await openPage('/settings', options);
      const { page } = opened;
      await page.getByTestId('settings-page').waitFor({ timeout: 15_000 });
      const about = options.language === 'zh-CN' ? '关于' : 'About';
      await page
        .getByRole('navigation', { name: /Settings|设置/ })
        .getByRole('button', { name: about })
        .click();
      await page.getByTestId('about-section').waitFor();
      return opened;
    }

    test('About in English and Chinese: version, channel, preferences and sponsors', async () => {
      for (const language of ['en-US', 'zh-CN']) {
        // The record's language wins over the one this window remembers.
        const settings = await daemon.getData('settings');
        await daemon.setData('settings', { ...settings, general: { ...settings.general, language } });
        const { context, page, errors } = await openAbout({ language });
        try {
          await page.getByTestId('channel-badge').waitFor();
          assert.equal(await page.getByTestId('channel-badge').innerText(), 'Stable');
          await page.getByText(language === 'en-US' ? 'Version 0.1.0' : '版本 0.1.0').waitFor();
          await page.getByTestId('sponsor-card').first().waitFor();
          assert.deepEqual(await page.getByTestId('sponsor-card').allInnerTexts(), [
            language === 'en-US' ? 'BH\nBlue Harbor\nGold' : 'BH\nBlue Harbor\n金牌',
            'DE\ndelta\nKeeps the lights on',
            '蓝\n蓝山工作室',
          ]);
          await settledScreenshot(page, `settings-about-${language}`);
          await page.getByTestId('sponsor-card').first().click();
          const opened = await shim.waitForCall((call) => call.cmd === 'plugin:opener|open_url');
          assert.equal(opened.args.url, 'https://blueharbor.example');
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
        }
        shell();
      }
    });

    test("About's check: a toast when up to date; otherwise the update dialog, with Later, Escape and a failed update reported", async () => {
      const { context, page, errors } = await openAbout();
      try {
        await page.getByRole('button', { name: 'Check for updates' }).click();
        await page.getByText("You're already on the latest version.").waitFor();
        assert.deepEqual(await daemon.getData('analytics.events'), []);

        shell({ install_update: { __error: 'installer exited with code 1' } }, { found: RELEASE });
        await page.getByRole('button', { name: 'Check for updates' }).click();
        const dialog = page.getByTestId('update-dialog');
        await dialog.waitFor();
        assert.equal(await page.getByTestId('update-latest-version').innerText(), '0.2.0');
        await dialog.getByText('Faster search').waitFor();
        await settledScreenshot(page, 'settings-about-update-dialog-en-US');
        const [opened] = await events(1);
        assert.equal(
          JSON.stringify(opened),
          '{"kind":"dialog_opened","source":"sidebar_icon","phase":"available","install_kind":"appimage"}',
        );

        await page.getByRole('button', { name: 'Later' }).click();
        await dialog.waitFor({ state: 'detached' });
        assert.deepEqual((await events(2))[1], {
          kind: 'dismissed',
          phase: 'available',
          source: 'dialog_later',
        });

        await page.getByRole('button', { name: 'Check for updates' }).click();
        await dialog.waitFor();
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        assert.match(page.url(), /\/settings$/, 'Escape closed only the dialog');
        assert.deepEqual((await events(4))[3], {
          kind: 'dismissed',
          phase: 'available',
          source: 'dialog_closed',
        });

        await page.getByRole('button', { name: 'Check for updates' }).click();
        await dialog.waitFor();
        await page.getByRole('button', { name: 'Update now' }).click();
        await page.getByText('Update failed. Please try again.').waitFor();
        const all = await events(7);
        assert.deepEqual(all.slice(5), [
          { kind: 'action_invoked', action: 'install', outcome: 'started', error_kind: null },
          { kind: 'action_invoked', action: 'install', outcome: 'failed', error_kind: null },
        ]);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('a Debian install gets the package-manager dialog: the command is copied, and closing it is reported', async () => {
      shell({ get_install_kind: 'deb' }, { found: RELEASE });
      const { context, page } = await openAbout();
      try {
        await page.getByRole('button', { name: 'Check for updates' }).click();
        const dialog = page.getByTestId('package-manager-dialog');
        await dialog.waitFor();
        await page.getByText('Please upgrade via your package manager').waitFor();
        await dialog.getByRole('button', { name: 'Copy command' }).click();
        await page.getByText('Copied', { exact: true }).waitFor();
        assert.equal(
          await page.evaluate(() => navigator.clipboard.readText()),
          'sudo apt update && sudo apt install --only-upgrade morvessa',
        );
        await settledScreenshot(page, 'settings-about-package-manager-en-US');
        await dialog.getByRole('button', { name: 'Open release page' }).click();
        const opened = await shim.waitForCall((call) => call.cmd === 'plugin:opener|open_url');
        assert.equal(opened.args.url, 'https://morvessa.app/download');
        await dialog.getByRole('button', { name: 'Got it' }).click();
        await dialog.waitFor({ state: 'detached' });
        assert.deepEqual(await events(2), [
          { kind: 'dialog_opened', source: 'sidebar_icon', phase: 'available', install_kind: 'deb' },
          { kind: 'dismissed', phase: 'available', source: 'package_manager_dialog_closed' },
        ]);
        assert.equal(shim.calls.filter((call) => call.cmd === 'install_update').length, 0);
      } finally {
        await context.close();
      }
    });

    test('the sidebar indicator appears with a release; its background download and cancel are reported', async () => {
      let finishDownload;
      shell({
        download_update: () =>
          new Promise((resolve) => {
            finishDownload = resolve;
          }),
        cancel_download: () => {
          shim.emitEvent('update-download-progress', { event: 'Failed', data: { error: 'cancelled' } });
          finishDownload({ __error: 'updater: download cancelled' });
          return null;
        },
      });
      const { context, page, errors } = await openPage('/history');
      try {
        await page.getByTestId('main-layout').waitFor({ timeout: 15_000 });
        const indicator = page.getByTestId('sidebar-update-indicator');
        assert.equal(await indicator.count(), 0);
        await waitUntil(() => shim.eventClientCount() > 0);
        shim.emitEvent('update-available', RELEASE);
        await indicator.waitFor();
        await settledScreenshot(page, 'sidebar-update-indicator-en-US');

        await indicator.click();
        const dialog = page.getByTestId('update-dialog');
        await dialog.waitFor();
        await dialog.getByRole('button', { name: 'Download in background' }).click();
        await dialog.waitFor({ state: 'detached' });
        await shim.waitForCall((call) => call.cmd === 'download_update');
        shim.emitEvent('update-download-progress', { event: 'Started', data: { contentLength: 2048 } });
        shim.emitEvent('update-download-progress', { event: 'Progress', data: { chunkLength: 512 } });
        await page.locator('[data-testid="sidebar-update-indicator"][data-phase="downloading"]').waitFor();

        await indicator.click();
        await dialog.getByText('25%').waitFor();
        await dialog.getByRole('button', { name: 'Cancel download' }).click();
        await shim.waitForCall((call) => call.cmd === 'cancel_download');
        await page.locator('[data-testid="sidebar-update-indicator"][data-phase="available"]').waitFor();
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });

        const all = await events(6);
        const kinds = all.map((event) =>
          event.kind === 'action_invoked' ? `${event.action}:${event.outcome}` : `${event.kind}`,
        );
        assert.deepEqual(kinds.sort(), [
          'dialog_opened',
          'dialog_opened',
          'dismissed',
          'dismissed',
          'download_bg:cancelled',
          'download_bg:started',
        ]);
        assert.deepEqual(
          all.find((event) => event.kind === 'action_invoked' && event.outcome === 'started'),
          { kind: 'action_invoked', action: 'download_bg', outcome: 'started', error_kind: null },
        );
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('the telemetry notice ignores Escape, stays open when opting out fails, and stays away once answered', async () => {
      const { context, page } = await openPage('/history', { telemetryNoticeAnswered: false });
      try {
        const notice = page.getByRole('alertdialog', { name: 'Help improve Morvessa' });
        await notice.waitFor({ timeout: 15_000 });
        await settledScreenshot(page, 'telemetry-notice-en-US');
        await page.keyboard.press('Escape');
        await page.mouse.click(5, 400);
        assert.equal(await notice.isVisible(), true);

        await script('/settings', 'PUT', 500, { code: 'internal', message: 'disk full' });
        await notice.getByRole('button', { name: 'Disable' }).click();
        await waitUntil(async () =>
          (await fetch(`${daemon.baseUrl}/__control/requests`).then((r) => r.json())).some(
            (request) => request.method === 'PUT' && request.path === '/settings',
          ),
        );
        await notice.getByRole('button', { name: 'Disable' }).waitFor();
        assert.equal(await notice.getByRole('button', { name: 'Disable' }).isEnabled(), true);
        assert.equal(await page.evaluate(() => localStorage.getItem('zq-telemetry-notice-seen')), null);

        await notice.getByRole('button', { name: 'Disable' }).click();
        await notice.waitFor({ state: 'detached' });
        const { general } = await daemon.getData('settings');
        assert.equal(general.telemetryEnabled, false);
        assert.equal(general.usageAnalyticsEnabled, false);
        assert.equal(await page.evaluate(() => localStorage.getItem('zq-telemetry-notice-seen')), '1');

        await page.reload();
        await page.getByTestId('main-layout').waitFor({ timeout: 15_000 });
        await page.locator('[data-startup-modal="none"]').waitFor({ state: 'attached' });
        assert.equal(await page.getByRole('alertdialog').count(), 0);
      } finally {
        await context.close();
      }
    });

    test('"OK" on the notice stays answered after a reload', async () => {
      const { context, page } = await openPage('/history', { telemetryNoticeAnswered: false });
      try {
        const notice = page.getByRole('alertdialog', { name: 'Help improve Morvessa' });
        await notice.waitFor({ timeout: 15_000 });
        await notice.getByRole('button', { name: 'OK' }).click();
        await notice.waitFor({ state: 'detached' });
        await page.reload();
        await page.locator('[data-startup-modal="none"]').waitFor({ state: 'attached', timeout: 15_000 });
        assert.equal(await page.getByRole('alertdialog').count(), 0);
        assert.equal((await daemon.getData('settings')).general.telemetryEnabled, true);
      } finally {
        await context.close();
      }
    });

    test('the Privacy switches save one field each and revert with the save-error toast', async () => {
      const { context, page } = await openPage('/settings');
      try {
        const usage = page.getByRole('switch', { name: 'Send usage analytics' });
        await usage.waitFor({ timeout: 15_000 });
        await page
          .locator('[role="switch"][aria-label="Send usage analytics"][aria-checked="true"]')
          .waitFor();
        await page.getByRole('group', { name: 'Privacy' }).scrollIntoViewIfNeeded();
        await settledScreenshot(page, 'settings-privacy-en-US');

        await page.getByRole('switch', { name: 'Send diagnostics' }).click();
        await waitUntil(async () => (await daemon.getData('settings')).general.telemetryEnabled === false);

        await script('/settings', 'PUT', 500, { code: 'internal', message: 'disk full' });
        await usage.click();
        await page.getByText('Failed to save setting').waitFor();
        await page
          .locator('[role="switch"][aria-label="Send usage analytics"][aria-checked="true"]')
          .waitFor();
        assert.equal((await daemon.getData('settings')).general.usageAnalyticsEnabled, true);
      } finally {
        await context.close();
      }
    });

    for (const [name, sponsors] of [
      ['an empty feed', { status: 200, body: { items: [], count: 0 } }],
      ['a failing feed', { status: 503, body: { error: 'down' } }],
      ['a malformed feed', { status: 200, body: '<html>not json' }],
    ]) {
      test(`${name} hides the sponsors and nothing else`, async () => {
        const { context, page, errors } = await openAbout({ sponsors });
        try {
          await waitUntil(async () => (await page.getByTestId('sponsors').count()) === 0);
          await page.getByRole('group', { name: 'Updates' }).waitFor();
          await page.getByRole('link', { name: 'Privacy Policy' }).waitFor();
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
        }
      });
    }
  },
);
