// The local daemon refuses a settings.json whose own policy turns retention off, and holds
// retention: the history it kept stays whole whatever else the user changes in Settings (each
// save sends the whole record, the policy it was served included), until retention is switched
// on there.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, NO_DESKTOP_THEME, shellWebviewInitScript } from '../browser.mjs';
import { shellCommands, standInEntry } from '../history-fixtures.mjs';
import { waitUntil } from '../page-rig.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const DAY_MS = 86_400_000;
const RECENT = 900;
const OLD = 600;

// Refused for its theme written in capitals; its own policy would keep everything.
const REFUSED_SETTINGS = JSON.stringify({
  general: { theme: 'Dark' },
  retention_policy: { enabled: false, rules: [], skip_pinned: true, evaluation: 'anyMatch' },
});

/** The history an earlier run kept, newest first: `RECENT` entries from the last day, then `OLD` 60 days old. */
function keptHistory() {
  const now = Date.now();
  const entries = [];
  for (let i = 0; i < RECENT; i += 1) {
    entries.push(
      standInEntry({ id: `recent-${i}`, text: `recent entry ${i}`, activeTime: now - 60_000 * (i + 1) }),
    );
  }
  for (let i = 0; i < OLD; i += 1) {
    entries.push(standInEntry({ id: `old-${i}`, text: `old entry ${i}`, activeTime: now - 60 * DAY_MS - i }));
  }
  return entries;
}

describe(
  'the local stand-in holding retention while its settings file is refused',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    // The local daemon's control routes answer only the bearer of its token.
    async function controlData(key) {
      const response = await fetch(`${daemon.baseUrl}/__control/data/${encodeURIComponent(key)}`, {
        headers: daemon.controlHeaders,
      });
      if (!response.ok) throw new Error(`reading ${key} failed with ${response.status}`);
      return response.json();
    }
    const settings = () => controlData('settings');
    const keptIds = async () => (await controlData('clipboard.entries')).map((entry) => entry.id);

    before(async () => {
      shim = await startShimServer({ distDir: DIST });
      daemon = await startStandInDaemon({
        local: true,
        prepare: (home) => writeFile(join(home, 'settings.json'), REFUSED_SETTINGS, { mode: 0o600 }),
      });
      browser = await launchBrowser();
      const seeded = await fetch(`${daemon.baseUrl}/__control/data`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...daemon.controlHeaders },
        body: JSON.stringify({ key: 'clipboard.entries', value: keptHistory() }),
      });
      assert.equal(seeded.status, 200, await seeded.text());
      shim.setCommands(
        shellCommands(daemon, {
          unlock_content_from_keyring: true,
          restart_daemon: null,
          update_autostart: null,
          'plugin:event|emit': null,
          'plugin:window|set_zoom': null,
          get_desktop_theme: NO_DESKTOP_THEME,
        }),
      );
    });

    after(async () => {
      await browser?.close();
      await daemon?.close();
      await shim?.close();
    });

    test('saving the theme, the language, the device name and the notice keeps every entry; retention on removes the old ones', async () => {
      assert.equal((await keptIds()).length, RECENT + OLD);
      const context = await browser.browser.newContext({ viewport: { width: 1100, height: 900 } });
      await context.addInitScript(
        shellWebviewInitScript({
          localStorage: { 'morvessa.language': 'en-US' },
          telemetryNoticeAnswered: false,
        }),
      );
      try {
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error));
        await page.goto(`${shim.origin}/settings`);
        await page.getByTestId('settings-page').waitFor({ timeout: 20_000 });
        const nav = page.getByRole('navigation', { name: 'Settings' });
        const keepsEverything = async (what) =>
          assert.equal((await keptIds()).length, RECENT + OLD, `after saving ${what}`);

        // The first-run notice, answered with Disable.
        const notice = page.getByRole('alertdialog', { name: 'Help improve Morvessa' });
        await notice.waitFor({ timeout: 20_000 });
        await notice.getByRole('button', { name: 'Disable' }).click();
        await notice.waitFor({ state: 'detached' });
        await waitUntil(async () => (await settings()).general.usageAnalyticsEnabled === false);
        await keepsEverything('the notice');

        // The device name, typed and left.
        const deviceName = page.getByLabel('Device Name');
        await deviceName.click();
        await page.keyboard.press('Control+A');
        await page.keyboard.type('Kept Desk');
        await page.keyboard.press('Tab');
        await waitUntil(async () => (await settings()).general.deviceName === 'Kept Desk');
        await keepsEverything('the device name');

        // The language, to Japanese and back.
        await page.getByRole('combobox', { name: 'UI language' }).click();
        await page.getByRole('option', { name: '日本語' }).click();
        await waitUntil(async () => (await settings()).general.language === 'ja-JP');
        await keepsEverything('a language');
        await page.getByRole('combobox', { name: '表示言語' }).click();
        await page.getByRole('option', { name: 'English' }).click();
        await waitUntil(async () => (await settings()).general.language === 'en-US');
        await keepsEverything('the language back');

        // The theme.
        await nav.getByRole('button', { name: 'Appearance' }).click();
        await page.getByTestId('theme-choice-dark').click();
        await waitUntil(async () => (await settings()).general.theme === 'dark');
        await keepsEverything('the theme');

        // Settings shows retention off, as it is; switching it on applies the shown rules at once.
        await nav.getByRole('button', { name: 'Storage' }).click();
        const autoClear = page.getByRole('switch', { name: 'Auto-clear history' });
        assert.equal(await autoClear.getAttribute('aria-checked'), 'false');
        await autoClear.click();
        await waitUntil(async () => (await keptIds()).length === RECENT);
        assert.ok((await keptIds()).every((id) => id.startsWith('recent-')));
        assert.equal((await settings()).retentionPolicy.enabled, true);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  },
);
