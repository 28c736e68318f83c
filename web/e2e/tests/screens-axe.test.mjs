/* global document -- evaluated inside the page */
// axe-core over every screen, dialog and state of the pages (History, Devices, each Settings section
// once its content is in, every dialog, the lock, set-up, the first-run notice, the quick panel with
// and without rows, the updater), in the light and the dark theme: no critical or serious node, no
// landmark or heading-order node. Only what the design fixes is counted apart and printed per theme
// (palette text on palette surfaces, the history card's colours, fading and structure; see axe.mjs).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { sortedAxeNodes } from '../axe.mjs';
import {
  baseShellCommands,
  QUICK_PANEL_COMMANDS,
  shellWebviewInitScript,
  showQuickPanel,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const MINUTE = 60_000;
const THEMES = ['light', 'dark'];
/** Each Settings section: its name in the sidebar and its id. */
const SETTINGS_SECTIONS = [
  ['General', 'general'],
  ['Appearance', 'appearance'],
  ['Shortcuts', 'shortcuts'],
  ['Quick Panel', 'quickPanel'],
  ['Sync', 'sync'],
  ['Security & Privacy', 'security'],
  ['Network', 'network'],
  ['Storage', 'storage'],
  ['About', 'about'],
];
const RELEASE = {
  version: '1.3.0',
  currentVersion: '1.2.0',
  body: '## Highlights\n- Pasting into terminals keeps line breaks',
  date: null,
};

/** Waits, without a clock, until `check` holds. */
async function waitUntil(check, timeoutMs = 15_000) {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('timed out waiting for a condition');
    await new Promise((resolve) => setImmediate(resolve));
  }
}

/**
 * Waits until a Settings section's lazily loaded content is in the page and done loading: the
 * section's own elements are there and none of them is a loading placeholder or busy.
 */
function sectionLoaded(page, id) {
  return page.waitForFunction(
    (want) => {
      const section = document.querySelector(`[data-testid="settings-section"][data-section="${want}"]`);
      return (
        !!section &&
        section.childElementCount > 0 &&
        !section.querySelector('.animate-pulse, [aria-busy="true"], .animate-spin')
      );
    },
    id,
    { timeout: 15_000 },
  );
}

function entries() {
  const now = Date.now();
  return [
    entry({ id: 's-1', text: 'first entry: git status', activeTime: now - MINUTE }),
    entry({
      id: 's-2',
      text: 'https://example.com/docs/start',
      linkUrls: ['https://example.com/docs/start'],
      linkDomains: ['example.com'],
      tags: ['link'],
      activeTime: now - 2 * MINUTE,
    }),
    entry({
      id: 's-3',
      text: 'const x = () => 1;',
      tags: ['code'],
      isFavorited: true,
      activeTime: now - 3 * MINUTE,
    }),
    entry({
      id: 's-4',
      kind: 'file',
      text: 'file:///home/u/Report%202026.pdf',
      fileSizes: [482133],
      activeTime: now - 4 * MINUTE,
    }),
    entry({
      id: 's-5',
      text: 'an entry whose payload is gone',
      payloadState: 'Lost',
      activeTime: now - 5 * MINUTE,
    }),
  ];
}

const device = (peerId, deviceName, connected) => ({
  peerId,
  deviceName,
  pairingState: 'paired',
  lastSeenAtMs: null,
  connected,
  channel: 'direct',
  connectionAddress: null,
});

/** Waits until nothing on the page animates, so colours are read as they rest. */
function settled(page) {
  return page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'), null, {
    timeout: 20_000,
  });
}

describe(
  'every screen under axe-core, light and dark, against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    /** Per theme: the nodes counted apart, by screen. */
    const apart = { light: [], dark: [] };

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });

    after(async () => {
      for (const theme of THEMES) {
        const counts = new Map();
        for (const { fixed } of apart[theme]) counts.set(fixed, (counts.get(fixed) ?? 0) + 1);
        console.log(
          `axe, ${theme} theme: ${apart[theme].length} node(s) counted apart` +
            (counts.size ? ` (${[...counts].map(([why, n]) => `${why}: ${n}`).join(', ')})` : ''),
        );
        for (const node of apart[theme])
          console.log(
            `  ${node.screen}: ${node.id} [${node.fixed}] ${node.target}${node.contrast ? ` ${node.contrast}` : ''}`,
          );
      }
      await closePageRig({ shim, daemon, browser });
    });

    /** Blocking nodes of the screens a test has looked at so far; the test fails at its end on any. */
    let blocking = [];

    /** Runs axe on the screen as it is: blocking nodes are kept for the test's end, the rest for the report. */
    async function check(page, theme, screen) {
      await settled(page);
      const sorted = await sortedAxeNodes(page);
      apart[theme].push(...sorted.apart.map((node) => ({ ...node, screen })));
      blocking.push(
        ...sorted.blocking.map(({ id, impact, target, html, contrast }) => ({
          screen,
          id,
          impact,
          target,
          html,
          contrast,
        })),
      );
    }

    function assertNoBlockingNodes(theme) {
      const found = blocking;
      blocking = [];
      assert.deepEqual(found, [], `${found.length} blocking axe node(s) in the ${theme} theme`);
    }

    /** Checks an opening dialog once its content is in, then closes it with Escape. */
    async function dialogChecked(page, theme, screen, dialog) {
      await dialog.waitFor({ timeout: 15_000 });
      await check(page, theme, screen);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached', timeout: 15_000 });
    }

    async function useTheme(theme, { setupDone = true, locked = false, commands = {} } = {}) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US', theme },
      });
      await daemon.setData('setup.state', {
        hasCompleted: setupDone,
        currentInvitation: null,
        deviceName: setupDone ? 'Mesa' : null,
        rePairingRequired: false,
      });
      await daemon.setData('clipboard.entries', entries());
      await daemon.setData('pairedDevices', [
        device('peer-1', 'Office PC', true),
        device('peer-2', 'Laptop', false),
      ]);
      await daemon.setData('encryption.state', { initialized: true, sessionReady: !locked });
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      shim.setCommands({
        ...baseShellCommands(daemon, { developmentMode: true }),
        ...UNLOCKED_CONTENT,
        unlock_content_from_keyring: true,
        set_tray_language: null,
        restart_daemon: null,
        'plugin:event|emit': null,
        'plugin:window|minimize': null,
        ...QUICK_PANEL_COMMANDS,
        get_auto_download_update: true,
        set_auto_download_update: null,
        get_download_progress: {
          phase: 'available',
          downloaded: 0,
          total: null,
          version: '1.3.0',
          currentVersion: '1.2.0',
          body: '## Highlights\n- Pasting into terminals keeps line breaks',
          date: null,
        },
        check_for_update: null,
        skip_version: null,
        download_update: () => new Promise(() => {}),
        cancel_download: null,
        'plugin:window|close': null,
        'plugin:opener|open_url': null,
        ...commands,
      });
    }

    async function newPage(theme, label, viewport, { notice = false } = {}) {
      const context = await browser.browser.newContext({ viewport, colorScheme: theme });
      await context.addInitScript(
        shellWebviewInitScript({
          label,
          generation: label === 'main' ? '1' : null,
          localStorage: { 'morvessa.language': 'en-US' },
          telemetryNoticeAnswered: !notice,
        }),
      );
      const page = await context.newPage();
      return { context, page };
    }

    const themeApplied = (page, theme) =>
      page.waitForFunction((want) => document.documentElement.classList.contains(want), theme, {
        timeout: 15_000,
      });

    for (const theme of THEMES) {
      test(`main window, ${theme}: History with its dialog and menus, Devices, the nine Settings sections`, async () => {
        await useTheme(theme);
        const { context, page } = await newPage(theme, 'main', { width: 1100, height: 720 });
        try {
          await page.goto(`${shim.origin}/history`);
          const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
          await card('s-5').waitFor({ timeout: 15_000 });
          await themeApplied(page, theme);
          const bar = page.locator('[data-testid="clipboard-action-bar"]');
          await bar.locator('[data-action="delete"]:enabled').waitFor();
          await check(page, theme, 'History');

          // The preview of a tagged entry shows its tags as chips.
          await card('s-2').click();
          await page.locator('[data-testid="clipboard-preview"][data-entry-id="s-2"]').waitFor();
          await page.getByTestId('preview-tag').filter({ hasText: 'Link' }).waitFor();
          await check(page, theme, 'History, preview with a tag chip');

          await bar.locator('[data-action="delete"]').click();
          await page.getByRole('alertdialog').waitFor();
          await check(page, theme, 'History, delete dialog');
          await page.keyboard.press('Escape');
          await page.getByRole('alertdialog').waitFor({ state: 'detached' });

          await card('s-2').click({ button: 'right' });
          await page.getByRole('menu').waitFor();
          await check(page, theme, 'History, card menu');
          await page.keyboard.press('Escape');
          await page.getByRole('menu').waitFor({ state: 'detached' });

          await bar.getByRole('button', { name: 'Send to' }).click();
          await page.getByRole('menu').waitFor();
          await check(page, theme, 'History, "Send to" menu');
          await page.keyboard.press('Escape');
          await page.getByRole('menu').waitFor({ state: 'detached' });

          await waitUntil(() => shim.eventClientCount() > 0);
          shim.emitEvent('update-available', RELEASE);
          const indicator = page.getByTestId('sidebar-update-indicator');
          await indicator.click();
          await dialogChecked(page, theme, 'update dialog', page.getByTestId('update-dialog'));

          await page.getByRole('link', { name: 'Devices' }).click();
          await page.getByTestId('local-panel').waitFor({ timeout: 15_000 });
          await check(page, theme, 'Devices');

          await page.getByRole('button', { name: 'Invite Device' }).click();
          await dialogChecked(page, theme, 'Devices, Invite device', page.getByRole('dialog'));
          await page.getByRole('button', { name: 'Connect phone' }).click();
          await dialogChecked(page, theme, 'Devices, Connect phone', page.getByRole('dialog'));
          await page.getByRole('button', { name: 'Join another space' }).click();
          await dialogChecked(page, theme, 'Devices, Join another space', page.getByRole('dialog'));
          await page.getByRole('button', { name: 'Rebuild space' }).click();
          await dialogChecked(page, theme, 'Devices, Rebuild space', page.getByRole('dialog'));
          await page.getByTestId('peer-row-peer-1').click();
          await page.getByRole('button', { name: 'Unpair', exact: true }).click();
          await dialogChecked(page, theme, 'Devices, Unpair', page.getByRole('alertdialog'));

          await page.getByRole('link', { name: 'Settings' }).click();
          const nav = page.getByRole('navigation', { name: 'Settings' });
          await nav.waitFor({ timeout: 15_000 });
          for (const [section, id] of SETTINGS_SECTIONS) {
            await nav.getByRole('button', { name: section }).click();
            await page.waitForFunction(
              (name) =>
                [...document.querySelectorAll('nav[aria-label="Settings"] [aria-current="page"]')].some(
                  (item) => item.textContent?.trim() === name,
                ),
              section,
            );
            await page.locator('[data-testid="settings-page"] h1', { hasText: section }).waitFor();
            await sectionLoaded(page, id);
            await check(page, theme, `Settings, ${section}`);
            if (id === 'general') {
              // An open select list: what it hides holds nothing that takes the focus.
              await page.locator('[data-testid="settings-page"]').getByRole('combobox').first().click();
              await page.getByRole('listbox').waitFor();
              await check(page, theme, 'Settings, open select list');
              await page.keyboard.press('Escape');
              await page.getByRole('listbox').waitFor({ state: 'detached' });
            }
            if (id === 'shortcuts') {
              await page.getByRole('button', { name: /^Edit Search history/ }).click();
              await page.getByRole('textbox', { name: 'Press keys...' }).waitFor();
              await check(page, theme, 'Settings, shortcut recorder');
              await page.keyboard.press('Escape');
              await page.getByRole('textbox', { name: 'Press keys...' }).waitFor({ state: 'detached' });
            }
            if (id === 'network') {
              const disclosure = page.getByRole('button', {
                name: /^View the list of requests that still reach the internet/,
              });
              await disclosure.click();
              await page.getByRole('dialog').waitFor();
              await check(page, theme, 'Settings, network disclosure');
              await page.keyboard.press('Escape');
              await page.getByRole('dialog').waitFor({ state: 'detached' });
            }
            if (id === 'security') {
              await page.getByRole('button', { name: 'Reset', exact: true }).click();
              await dialogChecked(page, theme, 'Settings, passphrase dialog', page.getByRole('dialog'));
            }
            if (id === 'storage') {
              await page.getByRole('button', { name: 'Clear all', exact: true }).click();
              await dialogChecked(
                page,
                theme,
                'Settings, Storage "Clear all"',
                page.getByRole('alertdialog'),
              );
            }
          }
        } finally {
          await context.close();
        }
        assertNoBlockingNodes(theme);
      });

      test(`quick panel, ${theme}: rows, a type chip in the box, a row menu`, async () => {
        await useTheme(theme);
        const { context, page } = await newPage(theme, 'quick-panel', { width: 392, height: 452 });
        try {
          await showQuickPanel(shim, page);
          await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
          await page.waitForFunction(
            () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 5,
          );
          await themeApplied(page, theme);
          await check(page, theme, 'quick panel');

          await page.keyboard.press('Tab');
          await page.locator('[data-testid="filter-chip"]').waitFor();
          await check(page, theme, 'quick panel, type chip');

          await page.keyboard.press('Shift+Tab');
          await page.locator('[data-testid="filter-chip"]').waitFor({ state: 'detached' });
          await page.locator('[data-testid="quick-panel-row"]').nth(1).click({ button: 'right' });
          await page.getByRole('menu').waitFor();
          await check(page, theme, 'quick panel, row menu');
        } finally {
          await context.close();
        }
        assertNoBlockingNodes(theme);
      });

      test(`updater window and first-run set-up, ${theme}`, async () => {
        await useTheme(theme);
        {
          const { context, page } = await newPage(theme, 'updater', { width: 520, height: 420 });
          try {
            await page.goto(`${shim.origin}/updater.html`);
            await page.getByTestId('updater').waitFor({ timeout: 15_000 });
            await page.getByText('Pasting into terminals keeps line breaks').waitFor();
            await themeApplied(page, theme);
            await check(page, theme, 'updater');
          } finally {
            await context.close();
          }
        }
        await useTheme(theme, { setupDone: false });
        const { context, page } = await newPage(theme, 'main', { width: 960, height: 680 });
        try {
          await page.goto(`${shim.origin}/`);
          await page.getByTestId('setup-create').waitFor({ timeout: 15_000 });
          await themeApplied(page, theme);
          await check(page, theme, 'set-up entry');
          await page.getByTestId('setup-join').click();
          await page.getByRole('textbox', { name: 'Invitation code' }).waitFor({ timeout: 15_000 });
          await check(page, theme, 'set-up, join form');
          await page.goto(`${shim.origin}/`);
          await page.getByTestId('setup-create').click();
          await page.getByLabel('Device name').waitFor({ timeout: 15_000 });
          await check(page, theme, 'set-up, create form');
          await page.getByLabel('Device name').fill('Mesa');
          await page.locator('#setup-passphrase').fill('correct horse');
          await page.locator('#setup-passphrase-confirm').fill('correct horse');
          await page.getByRole('button', { name: 'Create space', exact: true }).click();
          await page.getByTestId('setup-space-ready').waitFor({ timeout: 15_000 });
          await check(page, theme, 'set-up, space created');
        } finally {
          await context.close();
        }
        assertNoBlockingNodes(theme);
      });

      test(`lock, first-run notice, empty quick panel, updater downloading, ${theme}`, async () => {
        await useTheme(theme, {
          commands: {
            get_download_progress: {
              phase: 'downloading',
              downloaded: 300,
              total: 1000,
              version: '1.3.0',
              currentVersion: '1.2.0',
              body: '## Highlights\n- Pasting into terminals keeps line breaks',
              date: null,
            },
          },
        });
        {
          const { context, page } = await newPage(theme, 'updater', { width: 520, height: 420 });
          try {
            await page.goto(`${shim.origin}/updater.html`);
            await page.getByTestId('updater-progress').waitFor({ timeout: 15_000 });
            await themeApplied(page, theme);
            await check(page, theme, 'updater, downloading');
          } finally {
            await context.close();
          }
        }
        await useTheme(theme);
        {
          const { context, page } = await newPage(
            theme,
            'main',
            { width: 1100, height: 720 },
            { notice: true },
          );
          try {
            await page.goto(`${shim.origin}/history`);
            await page
              .getByRole('alertdialog', { name: 'Help improve Morvessa' })
              .waitFor({ timeout: 15_000 });
            await themeApplied(page, theme);
            await check(page, theme, 'first-run notice');
          } finally {
            await context.close();
          }
        }
        await daemon.setData('clipboard.entries', []);
        {
          const { context, page } = await newPage(theme, 'quick-panel', { width: 392, height: 452 });
          try {
            await showQuickPanel(shim, page);
            await page.getByTestId('quick-panel-list-status').getByText('No results found').waitFor();
            await themeApplied(page, theme);
            await check(page, theme, 'quick panel, no rows');
          } finally {
            await context.close();
          }
        }
        await useTheme(theme, {
          locked: true,
          commands: {
            get_content_unlocked: false,
            unlock_content_from_keyring: false,
            unlock_content: () => ({ __error: { code: 'WRONG_PASSPHRASE' } }),
            export_startup_logs: null,
          },
        });
        {
          const { context, page } = await newPage(theme, 'main', { width: 960, height: 680 });
          try {
            await page.goto(`${shim.origin}/`);
            await page
              .getByText('Your data is encrypted. Please unlock to continue.')
              .waitFor({ timeout: 15_000 });
            await themeApplied(page, theme);
            await check(page, theme, 'lock');
            await page.getByRole('button', { name: 'Unlock', exact: true }).click();
            const field = page.getByLabel('Passphrase', { exact: true });
            await field.fill('wrong horse');
            await field.press('Enter');
            await page.getByText('Wrong passphrase. Please try again.').waitFor();
            await check(page, theme, 'lock, wrong passphrase');
          } finally {
            await context.close();
          }
        }
        assertNoBlockingNodes(theme);
      });
    }
  },
);
