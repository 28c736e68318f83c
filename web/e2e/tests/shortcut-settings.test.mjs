// The Shortcuts and Quick Panel settings and the file storage folder row in Chromium against the
// stand-in daemon. The shell's settings commands are played here the way the shell runs them: the
// side effect first (a refused binding stops there), then the daemon's PUT /settings.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { settledScreenshot, newShellPage, baseShellCommands, UNLOCKED_CONTENT } from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig, waitUntil } from '../page-rig.mjs';

// What another program holds: registering it fails the way the shell's registry reports it.
const TAKEN_BINDING = 'ctrl+alt+n';

describe(
  'shortcut and quick panel settings against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });
    after(() => closePageRig({ shim, daemon, browser }));

    async function daemonCall(method, path, body) {
      const { sessionToken } = await daemon.exchangeSession();
      const response = await fetch(`${daemon.baseUrl}${path}`, {
        method,
        headers: { Authorization: `Session ${sessionToken}`, 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}`);
      return (await response.json()).data;
    }
    const saveQuickPanel = (fields) => daemonCall('PUT', '/settings', { quickPanel: fields });
    const stored = async () => daemon.getData('settings');

    beforeEach(async () => {
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      await fetch(`${daemon.baseUrl}/__control/scripts/clear`, { method: 'POST' });
      const settings = await stored();
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US' },
        keyboardShortcuts: { 'global.toggleQuickPanel': 'ctrl+shift+v' },
        quickPanel: { enabled: true, position: 'center', doubleTapModifier: 'disabled' },
        fileSync: { ...settings.fileSync, autoSaveDir: null },
      });
      shim.setCommands({
        ...baseShellCommands(daemon),
        unlock_content_from_keyring: true,
        ...UNLOCKED_CONTENT,
        set_tray_language: null,
        'plugin:event|emit': null,
        update_keyboard_shortcuts: async ({ shortcuts }) => {
          if (shortcuts['global.toggleQuickPanel'] === TAKEN_BINDING) {
            return {
              __error: {
                code: 'Conflict',
                message: `Failed to register shortcut '${TAKEN_BINDING}': the key is grabbed by another client`,
              },
            };
          }
          await daemonCall('PUT', '/settings', { keyboardShortcuts: { shortcuts } });
          return { keyboardShortcuts: (await daemonCall('GET', '/settings')).keyboardShortcuts };
        },
        set_quick_panel_enabled: ({ enabled }) => saveQuickPanel({ enabled }).then(() => null),
        set_quick_panel_position: ({ position }) => saveQuickPanel({ position }).then(() => null),
        set_quick_panel_double_tap_modifier: ({ modifier }) =>
          saveQuickPanel({ doubleTapModifier: modifier }).then(() => null),
        get_quick_panel_double_tap_availability: 'supported',
        quick_panel_uses_compositor_shortcuts: false,
        restart_app: { __error: { code: 'InternalError', message: 'restart refused in this test' } },
        pick_directory: '/home/me/Received',
      });
    });

    async function openCategory(name) {
      const { context, page } = await newShellPage(browser, { viewport: { width: 1100, height: 820 } });
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(`${shim.origin}/settings`);
      await page.getByTestId('settings-page').waitFor({ timeout: 15_000 });
      await page.getByLabel('Device Name').waitFor();
      await page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name }).click();
      return { context, page, errors };
    }

    const keysOf = (page, label) => page.getByRole('button', { name: `Edit ${label}` });
    /**
     * Waits until the row's button shows `keys` ("Edit" when it has none); its name says "Edit", the
     * label, then the keys it shows.
     */
    async function assertShows(page, label, keys) {
      const name = keys === 'Edit' ? `Edit ${label}` : `Edit ${label}, ${keys}`;
      const button = page.getByRole('button', { name, exact: true });
      await button.waitFor();
      assert.equal(await button.textContent(), keys);
    }

    test('records a chord, applies a conflicting key anyway, keeps a refused toggle, resets all', async () => {
      const { context, page, errors } = await openCategory('Shortcuts');
      try {
        await page.getByTestId('shortcuts-section').waitFor();
        assert.deepEqual(
          await page.getByRole('group').evaluateAll((groups) => groups.map((g) => g.ariaLabel)),
          ['Global', 'Clipboard', 'Quick Panel'],
        );
        await assertShows(page, 'Toggle quick panel', 'Ctrl+Shift+V');
        await settledScreenshot(page, 'settings-shortcuts-en-US');

        await keysOf(page, 'Search history').click();
        const field = page.getByRole('textbox', { name: 'Press keys...' });
        await field.waitFor();
        await page.keyboard.press('Control+K');
        await page.getByText('Press another combo for a second step', { exact: false }).waitFor();
        await page.keyboard.press('Control+J');
        assert.equal(await field.textContent(), 'Ctrl+K › Ctrl+J');
        await settledScreenshot(page, 'settings-shortcuts-recorder-chord-en-US');
        await page.getByRole('button', { name: 'Save' }).click();
        await waitUntil(
          async () => (await stored()).keyboardShortcuts['clipboard.search'] === 'ctrl+k ctrl+j',
        );
        await assertShows(page, 'Search history', 'Ctrl+K › Ctrl+J');

        await keysOf(page, 'Search history').click();
        await field.waitFor();
        await page.keyboard.press('f');
        await page.getByText('Shortcut conflict in same scope: f').waitFor();
        await settledScreenshot(page, 'settings-shortcuts-recorder-conflict-en-US');
        await page.getByRole('button', { name: 'Apply anyway (clears conflict)' }).click();
        await waitUntil(async () => (await stored()).keyboardShortcuts['clipboard.search'] === 'f');
        assert.equal((await stored()).keyboardShortcuts['clipboard.favorite'], '');
        await assertShows(page, 'Favorite current clipboard item', 'Edit');

        await keysOf(page, 'Toggle quick panel').click();
        await field.waitFor();
        await page.keyboard.press('Control+Alt+N');
        await page.getByRole('button', { name: 'Save' }).click();
        await shim.waitForCall(
          (call) =>
            call.cmd === 'update_keyboard_shortcuts' &&
            call.args.shortcuts['global.toggleQuickPanel'] === TAKEN_BINDING,
        );
        await field.waitFor({ state: 'detached' });
        await assertShows(page, 'Toggle quick panel', 'Ctrl+Shift+V');
        assert.equal((await stored()).keyboardShortcuts['global.toggleQuickPanel'], 'ctrl+shift+v');

        // Escape leaves the recorder and nothing else: the settings page stays.
        await keysOf(page, 'Zoom in').click();
        await field.waitFor();
        await page.keyboard.press('Escape');
        await field.waitFor({ state: 'detached' });
        assert.match(page.url(), /\/settings$/);

        await page.getByRole('button', { name: 'Reset All Shortcuts' }).click();
        await waitUntil(async () => Object.keys((await stored()).keyboardShortcuts).length === 0);
        const last = shim.calls.filter((call) => call.cmd === 'update_keyboard_shortcuts').at(-1);
        assert.deepEqual(last.args.shortcuts, {
          'global.toggleQuickPanel': null,
          'clipboard.search': null,
          'clipboard.favorite': null,
        });
        // The stored file changes before the page has read its answer back: wait for the page.
        await waitUntil(() => page.getByRole('button', { name: 'Reset All Shortcuts' }).isDisabled());
        await assertShows(page, 'Toggle quick panel', 'Ctrl+Alt+V');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('quick panel: switch off with the restart notice, placement and double tap saved', async () => {
      const { context, page, errors } = await openCategory('Quick Panel');
      try {
        await page.getByTestId('quick-panel-section').waitFor();
        await page
          .getByText('Open the quick panel by tapping a modifier key twice.', { exact: false })
          .waitFor();
        await settledScreenshot(page, 'settings-quick-panel-en-US');

        await page.getByRole('combobox', { name: 'Position' }).click();
        await page.getByRole('option', { name: 'Follow cursor' }).click();
        await waitUntil(async () => (await stored()).quickPanel.position === 'follow_cursor');

        await page.getByRole('combobox', { name: 'Double-tap modifier' }).click();
        assert.deepEqual(await page.getByRole('option').allTextContents(), [
          'Off',
          'Alt',
          'Control',
          'Super',
        ]);
        await page.getByRole('option', { name: 'Super' }).click();
        await waitUntil(async () => (await stored()).quickPanel.doubleTapModifier === 'meta');

        await page.getByRole('switch', { name: 'Enable quick panel' }).click();
        await page.getByText('Quick panel is now off.', { exact: false }).waitFor();
        assert.equal((await stored()).quickPanel.enabled, false);
        assert.equal(await page.getByRole('combobox', { name: 'Position' }).isDisabled(), true);
        assert.equal(await page.getByRole('combobox', { name: 'Double-tap modifier' }).isDisabled(), true);
        await page.getByRole('button', { name: 'Restart now' }).click();
        await page.getByText('Automatic restart failed.', { exact: false }).waitFor();
        await settledScreenshot(page, 'settings-quick-panel-off-restart-failed-en-US');

        await page.getByRole('switch', { name: 'Enable quick panel' }).click();
        await page.getByText('Quick panel is now off.', { exact: false }).waitFor({ state: 'detached' });
        await waitUntil(async () => (await stored()).quickPanel.enabled === true);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('file storage folder: a picked folder is saved and reset to managed storage', async () => {
      const { context, page, errors } = await openCategory('Sync');
      try {
        const shown = page.getByTestId('auto-save-dir');
        await shown.waitFor();
        assert.equal(await shown.textContent(), 'Managed storage (default)');
        await page.getByRole('button', { name: 'Choose folder' }).click();
        await waitUntil(async () => (await stored()).fileSync.autoSaveDir === '/home/me/Received');
        await page.getByText('/home/me/Received').waitFor();
        await shown.scrollIntoViewIfNeeded();
        await settledScreenshot(page, 'settings-sync-storage-folder-en-US');
        await page.getByRole('button', { name: 'Reset to default' }).click();
        await waitUntil(async () => (await stored()).fileSync.autoSaveDir === '');
        await page.getByText('Managed storage (default)').waitFor();
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  },
);
