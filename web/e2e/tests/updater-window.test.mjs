// The updater window page (updater.html) in Chromium, with the shell's updater answered by the
// shim's fixtures: commands, the broadcast events and the install command's own channel.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript } from '../browser.mjs';
import { waitUntil } from '../page-rig.mjs';
import { startShimServer } from '../shim-server.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const DOWNLOAD_PAGE = 'https://morvessa.app/download';

const NOTES = [
  '## Highlights',
  '- Pasting into terminals keeps line breaks',
  '- The quick panel opens **twice as fast**',
  '',
  'Full list on [the changelog](https://morvessa.app/changelog).',
  '<!-- zh -->',
  '## 亮点',
  '- 粘贴到终端时保留换行',
  '- 快捷面板打开速度**提升一倍**',
  '',
  '完整列表见[更新日志](https://morvessa.app/changelog)。',
].join('\n');

const release = (version, body = NOTES) => ({ version, currentVersion: '1.2.0', body, date: null });
const snapshot = (phase, version, downloaded = 0, total = null) => ({
  phase,
  downloaded,
  total,
  version,
  currentVersion: '1.2.0',
  body: version ? NOTES : null,
  date: null,
});

describe('updater window', () => {
  let shim;
  let browser;

  before(async () => {
    shim = await startShimServer({ distDir: DIST });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await shim?.close();
  });

  /** The shell as the window sees it: a release found and not downloaded, unless a test says more. */
  function shell(overrides = {}) {
    return {
      get_install_kind: 'appimage',
      get_download_progress: snapshot('available', '1.3.0'),
      get_auto_download_update: true,
      set_auto_download_update: null,
      skip_version: null,
      check_for_update: release('1.3.0'),
      download_update: () => new Promise(() => {}),
      cancel_download: null,
      get_daemon_connection_info: null,
      'plugin:window|close': null,
      'plugin:opener|open_url': null,
      ...overrides,
    };
  }

  async function open(commands, language = 'en-US') {
    shim.setCommands(commands);
    const context = await browser.browser.newContext({ viewport: { width: 520, height: 420 } });
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shim.origin });
    await context.addInitScript(
      shellWebviewInitScript({
        label: 'updater',
        generation: null,
        localStorage: { 'morvessa.language': language },
      }),
    );
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error));
    await page.goto(`${shim.origin}/updater.html`);
    await page.getByTestId('updater').waitFor();
    // Mounted: the initial sync has been asked for, so the subscriptions are in place too.
    await shim.waitForCall((call) => call.cmd === 'get_auto_download_update');
    await waitUntil(() => shim.eventClientCount() > 0);
    return { context, page, errors };
  }

  const called = (cmd) => shim.calls.filter((call) => call.cmd === cmd);

  test('offers a found release with its notes, in English and in Chinese', async () => {
    for (const language of ['en-US', 'zh-CN']) {
      const { context, page, errors } = await open(shell(), language);
      try {
        const english = language === 'en-US';
        await page
          .getByText(
            english
              ? 'Morvessa 1.3.0 is now available—you have 1.2.0. Would you like to download it now?'
              : 'Morvessa 1.3.0 现已推出——你当前的版本是 1.2.0。要现在下载吗？',
          )
          .waitFor();
        await page
          .getByText(english ? 'Pasting into terminals keeps line breaks' : '粘贴到终端时保留换行')
          .waitFor();
        assert.equal(
          await page.locator('[data-testid="release-notes"] h3').first().innerText(),
          english ? 'Highlights' : '亮点',
        );
        assert.equal(
          await page
            .getByRole('switch', {
              name: english ? 'Automatically download updates in the future' : '以后自动下载更新',
            })
            .getAttribute('aria-checked'),
          'true',
        );
        await settledScreenshot(page, `updater-window-${language}`);

        await page.getByRole('link', { name: english ? 'the changelog' : '更新日志' }).click();
        const opened = await shim.waitForCall((call) => call.cmd === 'plugin:opener|open_url');
        assert.equal(opened.args.url, 'https://morvessa.app/changelog');
        assert.match(page.url(), /updater\.html$/);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    }
  });

  test('a window opened mid-download shows it at once, follows it, then installs', async () => {
    let channel = null;
    const { context, page, errors } = await open(
      shell({
        get_download_progress: snapshot('downloading', '1.3.0', 300, 1000),
        install_update: (args) => {
          channel = String(args.onEvent).split(':')[1];
          const send = (message) => shim.emitEvent(`channel://${channel}`, message);
          send({ event: 'Started', data: { contentLength: 1000 } });
          send({ event: 'Progress', data: { chunkLength: 1000 } });
          send({ event: 'Finished' });
          shim.emitEvent('update-download-progress', { event: 'Finished' });
          // A successful install restarts the application: no answer ever comes.
          return new Promise(() => {});
        },
      }),
    );
    try {
      const progress = page.getByTestId('updater-progress');
      await progress.getByText('30%').waitFor();
      await progress.getByText('Downloading...').waitFor();
      await page.getByRole('button', { name: 'Cancel download' }).waitFor();
      shim.emitEvent('update-download-progress', { event: 'Progress', data: { chunkLength: 200 } });
      await progress.getByText('50%').waitFor();
      shim.emitEvent('update-download-progress', { event: 'Progress', data: { chunkLength: 500 } });
      shim.emitEvent('update-download-progress', { event: 'Finished' });
      await page.getByText('Morvessa 1.3.0 has been downloaded and is ready to install.').waitFor();
      await settledScreenshot(page, 'updater-window-ready-en-US');

      await page.getByRole('button', { name: 'Install now' }).click();
      await page.locator('[data-testid="updater"][data-phase="installing"]').waitFor();
      assert.equal(await page.getByRole('button', { name: 'Installing...' }).isDisabled(), true);
      assert.equal(called('download_update').length, 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a snapshot without a version is the up-to-date view, whose button closes the window', async () => {
    const { context, page } = await open(shell({ get_download_progress: snapshot('idle', null) }));
    try {
      await page.getByText("You're up to date!").waitFor();
      await page.getByText("You're already running the latest version of Morvessa.").waitFor();
      await page.getByRole('button', { name: 'Close' }).click();
      const close = await shim.waitForCall((call) => call.cmd === 'plugin:window|close');
      assert.equal(close.args.label, 'updater');
    } finally {
      await context.close();
    }
  });

  test('a re-check that finds a newer release downloads nothing until the user confirms it', async () => {
    let latest = '1.3.1';
    const { context, page } = await open(
      shell({
        check_for_update: () => {
          shim.emitEvent('update-available', release(latest, '- newer fixes'));
          return release(latest, '- newer fixes');
        },
        download_update: () => {
          shim.emitEvent('update-download-progress', { event: 'Started', data: { contentLength: null } });
          shim.emitEvent('update-download-progress', { event: 'Progress', data: { chunkLength: 4096 } });
          return new Promise(() => {});
        },
      }),
    );
    try {
      await page.getByRole('button', { name: 'Download Update' }).click();
      await page
        .getByText('Morvessa 1.3.1 is now available—you have 1.2.0. Would you like to download it now?')
        .waitFor();
      await page.getByText('newer fixes').waitFor();
      assert.equal(called('download_update').length, 0);

      await page.getByRole('button', { name: 'Download Update' }).click();
      await shim.waitForCall((call) => call.cmd === 'download_update');
      const progress = page.getByTestId('updater-progress');
      await progress.getByText('Downloading...').waitFor();
      // Without a size: a pulsing bar and no percentage.
      assert.equal(await progress.getByText('%').count(), 0);
      assert.equal(await progress.locator('.animate-pulse').count(), 1);
      await settledScreenshot(page, 'updater-window-downloading-en-US');
    } finally {
      await context.close();
    }
  });

  test('a failed re-check downloads the offered release anyway; a failed download goes back', async () => {
    const { context, page } = await open(
      shell({
        check_for_update: { __error: 'error sending request: dns error' },
        download_update: { __error: 'Download request failed with status: 503' },
      }),
    );
    try {
      await page.getByRole('button', { name: 'Download Update' }).click();
      await shim.waitForCall((call) => call.cmd === 'download_update');
      // The download failed: a fresh snapshot puts the window back where the shell is.
      await waitUntil(() => called('get_download_progress').length === 2);
      await page.getByRole('button', { name: 'Download Update' }).waitFor();
      assert.equal(await page.getByTestId('updater').getAttribute('data-phase'), 'available');
    } finally {
      await context.close();
    }
  });

  test('a re-check that finds nothing shows the up-to-date view', async () => {
    const { context, page } = await open(shell({ check_for_update: null }));
    try {
      await page.getByRole('button', { name: 'Download Update' }).click();
      await page.getByText("You're up to date!").waitFor();
      assert.equal(called('download_update').length, 0);
    } finally {
      await context.close();
    }
  });

  test('a portable copy is sent to the download page and never downloads or installs', async () => {
    const { context, page } = await open(shell({ get_install_kind: 'windowsportable' }));
    try {
      await page.getByText(/You're running the portable build/).waitFor();
      assert.equal(await page.getByRole('switch').count(), 0);
      await page.getByRole('button', { name: 'Open release page' }).click();
      const opened = await shim.waitForCall((call) => call.cmd === 'plugin:opener|open_url');
      assert.equal(opened.args.url, DOWNLOAD_PAGE);
      shim.emitEvent('update-download-progress', { event: 'Finished' });
      await page.locator('[data-testid="updater"][data-phase="ready"]').waitFor();
      await page.getByRole('button', { name: 'Open release page' }).click();
      await waitUntil(() => called('plugin:opener|open_url').length === 2);
      assert.equal(
        called('download_update').length +
          called('install_update').length +
          called('check_for_update').length,
        0,
      );
    } finally {
      await context.close();
    }
  });

  test('a Debian install shows its upgrade command, copies it and opens the download page', async () => {
    const { context, page, errors } = await open(shell({ get_install_kind: 'deb' }));
    try {
      await page.getByText(/installed via apt/).waitFor();
      assert.equal(
        await page.getByTestId('upgrade-command').innerText(),
        'sudo apt update && sudo apt install --only-upgrade morvessa',
      );
      await page.getByRole('button', { name: 'Copy command' }).click();
      await page.getByText('Copied', { exact: true }).waitFor();
      assert.equal(
        await page.evaluate(() => navigator.clipboard.readText()),
        'sudo apt update && sudo apt install --only-upgrade morvessa',
      );
      await settledScreenshot(page, 'updater-window-deb-en-US');
      await page.getByRole('button', { name: 'Open release page' }).click();
      const opened = await shim.waitForCall((call) => call.cmd === 'plugin:opener|open_url');
      assert.equal(opened.args.url, DOWNLOAD_PAGE);
      assert.equal(called('download_update').length + called('check_for_update').length, 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('skipping records the version and closes; a failed skip keeps the window open', async () => {
    const { context, page } = await open(
      shell({ skip_version: { __error: 'failed to persist skipped version: disk full' } }),
    );
    try {
      const logged = page.waitForEvent('console', (message) => message.text().includes('跳过版本失败'));
      await page.getByRole('button', { name: 'Skip This Version' }).click();
      const skip = await shim.waitForCall((call) => call.cmd === 'skip_version');
      assert.equal(skip.args.version, '1.3.0');
      await logged;
      assert.equal(called('plugin:window|close').length, 0);
      await page.getByRole('button', { name: 'Skip This Version' }).waitFor();
    } finally {
      await context.close();
    }

    const second = await open(shell());
    try {
      await second.page.getByRole('button', { name: 'Skip This Version' }).click();
      await shim.waitForCall((call) => call.cmd === 'plugin:window|close');
      assert.equal(called('skip_version')[0].args.version, '1.3.0');
    } finally {
      await second.context.close();
    }
  });

  test('the auto-download switch flips back when the daemon cannot save it', async () => {
    let answer;
    const answered = new Promise((resolve) => (answer = resolve));
    const { context, page } = await open(
      shell({
        set_auto_download_update: async () => {
          await answered;
          return { __error: 'failed to build daemon settings client: not connected' };
        },
      }),
    );
    try {
      const toggle = page.getByRole('switch', { name: 'Automatically download updates in the future' });
      assert.equal(await toggle.getAttribute('aria-checked'), 'true');
      await toggle.click();
      const call = await shim.waitForCall((c) => c.cmd === 'set_auto_download_update');
      assert.equal(call.args.enabled, false);
      await page.locator('[role="switch"][aria-checked="false"]').waitFor();
      answer();
      await page.locator('[role="switch"][aria-checked="true"]').waitFor();
    } finally {
      answer();
      await context.close();
    }
  });
});
