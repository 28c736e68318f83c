// The storage section and the Logs group in Chromium against the stand-in daemon.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { settledScreenshot, newShellPage, baseShellCommands, UNLOCKED_CONTENT } from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig, waitUntil } from '../page-rig.mjs';

describe(
  'storage and logs settings against the stand-in daemon',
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
        ...baseShellCommands(daemon),
        unlock_content_from_keyring: true,
        ...UNLOCKED_CONTENT,
        set_tray_language: null,
        open_data_directory: null,
        open_logs_directory: null,
        reveal_path: null,
        export_startup_logs: '/tmp/retained-logs.zip',
        'plugin:event|emit': null,
      });
    });

    async function openCategory(name) {
      const { context, page } = await newShellPage(browser, { viewport: { width: 1100, height: 900 } });
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(`${shim.origin}/settings`);
      await page.getByTestId('settings-page').waitFor({ timeout: 15_000 });
      await page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name }).click();
      return { context, page, errors };
    }

    test('storage: usage, retention saved into the record, rebuild, clear cache and history', async () => {
      const { context, page, errors } = await openCategory('Storage');
      try {
        await page.getByTestId('storage-total').waitFor();
        assert.equal(await page.getByTestId('storage-total').innerText(), '5.0 MB');
        await page.getByText('Ready', { exact: true }).waitFor();
        await settledScreenshot(page, 'settings-storage-en-US');

        await page.getByRole('combobox', { name: 'History retention' }).click();
        await page.getByRole('option', { name: '60 days' }).click();
        await waitUntil(async () => {
          const policy = (await daemon.getData('settings')).retentionPolicy;
          return policy?.rules?.[0]?.byAge?.maxAge === 60 * 86400;
        });

        await page.getByRole('button', { name: 'Rebuild', exact: true }).click();
        await waitUntil(
          async () => (await daemon.getData('search.status')).lastRebuildCompletedAtMs !== null,
        );

        await page.getByRole('button', { name: 'Clear cache' }).click();
        await waitUntil(async () => (await daemon.getData('storage.stats')).cacheBytes === 0);
        await page.getByTestId('storage-total').filter({ hasText: '4.3 MB' }).waitFor();

        await page.getByRole('button', { name: 'Clear all' }).click();
        await page.getByText('Confirm clear history').waitFor();
        await page.keyboard.press('Escape');
        await page.getByText('Confirm clear history').waitFor({ state: 'detached' });
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('logs: a detailed capture, and an export that falls back to the shell when the daemon cannot', async () => {
      const { context, page, errors } = await openCategory('General');
      try {
        await page
          .getByText('Record detailed logs temporarily. Stops automatically after 10 minutes.')
          .waitFor();
        await page.getByRole('switch', { name: 'Capture detailed logs' }).click();
        await page.getByText('Recording detailed logs. Stops automatically in about 10 minutes.').waitFor();
        await settledScreenshot(page, 'settings-logs-en-US');

        await page.getByRole('button', { name: 'Export logs' }).click();
        await page.getByText('Logs exported').waitFor();
        const reveal = await shim.waitForCall((call) => call.cmd === 'reveal_path');
        assert.equal(reveal.args.path, '/tmp/morvessa-logs.zip');

        await daemon.setData('diagnostics.export', { path: null });
        await page.getByRole('button', { name: 'Export logs' }).click();
        await page.getByText(/Existing logs were exported without a live flush confirmation/).waitFor();
        await shim.waitForCall((call) => call.cmd === 'export_startup_logs');
        assert.equal(await page.getByTestId('export-path').innerText(), '/tmp/retained-logs.zip');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  },
);
