/* global document, requestAnimationFrame -- evaluated inside the page */
// Every dialog from the keyboard, in the light and the dark theme: opened with Enter on the control
// that opens it, it takes the focus where it should; closed with Escape (where it may be) or with
// one of its buttons, it gives the focus back to that control, never to the page body.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { baseShellCommands, shellWebviewInitScript, UNLOCKED_CONTENT } from '../browser.mjs';
import { LOCAL, member, seedSpaceMember, trusted } from '../device-fixtures.mjs';
import { standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const THEMES = ['light', 'dark'];
const MINUTE = 60_000;

/** Where the focus is: inside which dialog, on which marked element, or on the body. */
function focusState(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    const dialog = active?.closest('[role="dialog"], [role="alertdialog"]');
    return {
      onBody: !active || active === document.body || active === document.documentElement,
      onOpener: active?.hasAttribute('data-test-opener') ?? false,
      inDialog: !!dialog,
      isCancel: active?.hasAttribute('data-dialog-cancel') ?? false,
      isText: active?.hasAttribute('data-dialog-text') ?? false,
      tag: active?.tagName.toLowerCase() ?? null,
      label: active?.getAttribute('aria-label') ?? active?.textContent?.trim().slice(0, 40) ?? null,
    };
  });
}

/** Waits for the focus to satisfy `want` and fails with where it is instead. */
async function focusLands(page, want, what) {
  const deadline = Date.now() + 10_000;
  let state;
  do {
    state = await focusState(page);
    if (want(state)) return state;
    // The next frame: focus moves with the page's own updates.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  } while (Date.now() < deadline);
  assert.fail(`${what}: the focus is on ${JSON.stringify(state)}`);
}

/**
 * The table: where each dialog lives, the control that opens it, where the focus goes on opening,
 * and the ways it may be closed (Escape, or the name of a button that closes it).
 */
const DIALOGS = [
  {
    name: 'History: delete confirmation',
    path: '/history',
    ready: (page) => page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]:enabled'),
    opener: (page) => page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]'),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', /^Cancel/],
  },
  {
    name: 'Devices: unpair',
    path: '/devices',
    setUp: (page) => page.getByTestId('peer-row-laptop-0002').click(),
    ready: (page) => page.getByRole('button', { name: 'Unpair', exact: true }),
    opener: (page) => page.getByRole('button', { name: 'Unpair', exact: true }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel'],
  },
  {
    name: 'Devices: invite a device',
    path: '/devices',
    ready: (page) => page.getByRole('button', { name: 'Invite Device' }).first(),
    opener: (page) => page.getByRole('button', { name: 'Invite Device' }).first(),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    // It cannot be closed while the invitation is being made; its Close button shows once it can.
    closable: (open) => open.getByRole('button', { name: 'Close' }).waitFor(),
    closes: ['Escape', 'Close'],
  },
  {
    name: 'Devices: join another space',
    path: '/devices',
    setUp: (page) => page.getByTestId('local-row').click(),
    ready: (page) => page.getByRole('button', { name: 'Join another space' }),
    opener: (page) => page.getByRole('button', { name: 'Join another space' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog && state.tag === 'input',
    closes: ['Escape', 'Close'],
  },
  {
    name: 'Devices: rebuild space',
    path: '/devices',
    setUp: (page) => page.getByTestId('local-row').click(),
    ready: (page) => page.getByRole('button', { name: 'Rebuild space' }),
    opener: (page) => page.getByRole('button', { name: 'Rebuild space' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    closes: ['Escape', 'Close'],
  },
  {
    name: 'Devices: connect a phone',
    path: '/devices',
    ready: (page) => page.getByRole('button', { name: 'Connect phone' }),
    opener: (page) => page.getByRole('button', { name: 'Connect phone' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    closes: ['Escape', 'Close'],
  },
  {
    name: 'Settings, Storage: clear all history',
    path: '/settings',
    setUp: (page) =>
      page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name: 'Storage' }).click(),
    ready: (page) => page.getByRole('button', { name: 'Clear all' }),
    opener: (page) => page.getByRole('button', { name: 'Clear all' }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', /^Cancel/],
  },
];

describe(
  'dialogs from the keyboard, light and dark, against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });
    after(() => closePageRig({ shim, daemon, browser }));

    async function useTheme(theme) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US', theme },
      });
      await seedSpaceMember(daemon, {
        pairedDevices: [member(LOCAL, 'Desk', true), member('laptop-0002', 'Laptop', true)],
        devices: [trusted(LOCAL, 'Desk'), trusted('laptop-0002', 'Laptop')],
      });
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        entry({ id: 'd-1', text: 'first entry', activeTime: now - MINUTE }),
        entry({ id: 'd-2', text: 'second entry', activeTime: now - 2 * MINUTE }),
      ]);
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        unlock_content_from_keyring: true,
        'plugin:app|version': '0.1.0',
        'plugin:event|emit': null,
        'plugin:notification|is_permission_granted': false,
        'plugin:window|minimize': null,
        'plugin:window|close': null,
        open_data_directory: null,
        open_logs_directory: null,
      });
    }

    async function newPage(theme, { telemetryNoticeAnswered = true } = {}) {
      const context = await browser.browser.newContext({
        viewport: { width: 1100, height: 760 },
        colorScheme: theme,
      });
      await context.addInitScript(
        shellWebviewInitScript({
          localStorage: { 'morvessa.language': 'en-US' },
          telemetryNoticeAnswered,
        }),
      );
      return { context, page: await context.newPage() };
    }

    for (const theme of THEMES) {
      for (const dialog of DIALOGS) {
        test(`${theme}: ${dialog.name} takes the focus and gives it back`, async () => {
          await useTheme(theme);
          const { context, page } = await newPage(theme);
          try {
            await page.goto(`${shim.origin}${dialog.path}`);
            await page.waitForFunction((want) => document.documentElement.classList.contains(want), theme, {
              timeout: 15_000,
            });
            await dialog.setUp?.(page);
            await dialog.ready(page).waitFor({ timeout: 15_000 });
            for (const close of dialog.closes) {
              const opener = dialog.opener(page);
              await opener.evaluate((element) => element.setAttribute('data-test-opener', ''));
              await opener.focus();
              await page.keyboard.press('Enter');
              const open = page.getByRole(dialog.role);
              await open.waitFor();
              await focusLands(
                page,
                (state) => state.inDialog && dialog.onOpen(state),
                `${dialog.name}, on opening`,
              );
              await dialog.closable?.(open);
              if (close === 'Escape') await page.keyboard.press('Escape');
              else {
                await open.getByRole('button', { name: close }).focus();
                await page.keyboard.press('Enter');
              }
              await open.waitFor({ state: 'detached' });
              const after = await focusLands(
                page,
                (state) => state.onOpener,
                `${dialog.name}, closed with ${close}`,
              );
              assert.equal(after.onBody, false);
            }
          } finally {
            await context.close();
          }
        });
      }

      test(`${theme}: the first-run notice is announced, holds the focus on its text and keeps Tab inside`, async () => {
        await useTheme(theme);
        const { context, page } = await newPage(theme, { telemetryNoticeAnswered: false });
        try {
          await page.goto(`${shim.origin}/history`);
          const notice = page.getByRole('alertdialog', { name: 'Help improve Morvessa' });
          await notice.waitFor({ timeout: 15_000 });
          assert.match(
            await notice.evaluate((element) => {
              const id = element.getAttribute('aria-describedby');
              return (id && document.getElementById(id)?.textContent) ?? '';
            }),
            /anonymous diagnostics/,
          );
          await focusLands(page, (state) => state.inDialog && state.isText, 'the notice, on opening');
          // A stray Enter answers nothing, and Escape does not close it.
          await page.keyboard.press('Enter');
          await page.keyboard.press('Escape');
          assert.equal(await notice.count(), 1);
          await page.keyboard.press('Tab');
          const tabbed = await focusLands(page, (state) => !state.isText, 'the notice, after Tab');
          assert.equal(tabbed.inDialog, true, `Tab left the notice for ${tabbed.label}`);
          await notice.getByRole('button', { name: 'OK' }).focus();
          await page.keyboard.press('Enter');
          await notice.waitFor({ state: 'detached' });
          const after = await focusLands(page, (state) => !state.inDialog, 'the notice, answered');
          assert.equal(after.onBody, false);
        } finally {
          await context.close();
        }
      });
    }
  },
);
