/* global document, createImageBitmap, OffscreenCanvas, requestAnimationFrame -- evaluated inside the page */
// Focus and selection indicators, measured as drawn: the pixels that change between the element at
// rest and the element focused (or selected) must cover at least a 2 CSS px band along its edge at a
// contrast of 3:1 or more, in the light and the dark theme, at scale 1, once transitions are over.
// Every control type is measured so; a control may fall short of the full band by the antialiasing
// of a ring around round corners (it must reach 90 % of it), the named indicators may not.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  baseShellCommands,
  QUICK_PANEL_COMMANDS,
  newShellPage,
  showQuickPanel,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { shellCommands, standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const MINUTE = 60_000;
/** Pixels around the element that count: rings drawn just outside it belong to it. */
const MARGIN = 6;
/**
 * The share of the 2 px band a control's indicator must cover at 3:1: rounded corners and the
 * antialiased edge of a ring drawn around a round control lose a few pixels of the full rectangle.
 */
const CONTROL_SHARE = 0.9;

function entries() {
  const now = Date.now();
  return [
    entry({ id: 'f-1', text: 'first entry: git status', activeTime: now - MINUTE }),
    entry({ id: 'f-2', text: 'second entry', activeTime: now - 2 * MINUTE }),
    entry({ id: 'f-3', text: 'third entry', activeTime: now - 3 * MINUTE }),
  ];
}

const settled = (page) =>
  page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'), null, {
    timeout: 20_000,
  });

/**
 * Waits until the element's box is the same over a few frames: a dialog that scales in or a list
 * that fills moves it by script, which the page's animation list does not show.
 */
function still(locator) {
  return locator.evaluate(
    (element) =>
      new Promise((resolve) => {
        let last = '';
        let same = 0;
        const look = () => {
          const box = element.getBoundingClientRect();
          const now = `${box.x},${box.y},${box.width},${box.height}`;
          same = now === last ? same + 1 : 0;
          last = now;
          if (same >= 3) resolve(undefined);
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
  );
}

/** The element's box grown by the margin, clipped to the viewport. */
async function clipOf(locator) {
  const box = await locator.boundingBox();
  const viewport = locator.page().viewportSize();
  const x = Math.max(0, Math.floor(box.x) - MARGIN);
  const y = Math.max(0, Math.floor(box.y) - MARGIN);
  return {
    box,
    clip: {
      x,
      y,
      width: Math.min(viewport.width, Math.ceil(box.x + box.width) + MARGIN) - x,
      height: Math.min(viewport.height, Math.ceil(box.y + box.height) + MARGIN) - y,
    },
  };
}

/**
 * Counts the pixels of two screenshots of one place that differ at 3:1 or more, outside the masked
 * boxes (page coordinates). The PNGs are decoded by the page's own image decoder.
 */
function strongChanges(page, before, after, clip, masks) {
  return page.evaluate(
    async ([a, b, area, hidden]) => {
      const decode = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [one, two] = await Promise.all([decode(a), decode(b)]);
      const channel = (c) => {
        const v = c / 255;
        return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      };
      const luminance = (d, i) =>
        0.2126 * channel(d[i]) + 0.7152 * channel(d[i + 1]) + 0.0722 * channel(d[i + 2]);
      let count = 0;
      for (let y = 0; y < one.height; y += 1)
        for (let x = 0; x < one.width; x += 1) {
          const px = area.x + x;
          const py = area.y + y;
          if (hidden.some((m) => px >= m.x && px < m.x + m.width && py >= m.y && py < m.y + m.height))
            continue;
          const i = (y * one.width + x) * 4;
          const [l1, l2] = [luminance(one.data, i), luminance(two.data, i)].sort((p, q) => q - p);
          if ((l1 + 0.05) / (l2 + 0.05) >= 3) count += 1;
        }
      return count;
    },
    [before.toString('base64'), after.toString('base64'), clip, masks],
  );
}

/** The area of a 2 px band along the inside of the element's edge. */
const bandArea = ({ width, height }) => {
  const w = Math.round(width);
  const h = Math.round(height);
  return w * h - Math.max(0, w - 4) * Math.max(0, h - 4);
};

/**
 * Measures one indicator: `rest` puts the element at rest, `show` focuses or selects it; `masks`
 * lists locators whose boxes are left out (buttons that appear with the focus).
 */
async function measure(page, name, locator, { rest, show, masks = [] }) {
  await page.mouse.move(1, 1);
  await rest();
  await settled(page);
  await still(locator);
  const { box, clip } = await clipOf(locator);
  const atRest = await page.screenshot({ clip });
  await show();
  await settled(page);
  const maskBoxes = [];
  for (const mask of masks) {
    const maskBox = await mask.boundingBox();
    if (maskBox) maskBoxes.push(maskBox);
  }
  const shown = await page.screenshot({ clip });
  const changed = await strongChanges(page, atRest, shown, clip, maskBoxes);
  const needed = bandArea(box);
  return { name, changed, needed };
}

describe(
  'focus and selection indicators reach 3:1 against what they replace',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    const figures = [];

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
      await daemon.setData('clipboard.entries', entries());
      await daemon.setData(
        'pairedDevices',
        ['Office PC', 'Laptop'].map((deviceName, index) => ({
          peerId: `peer-${index + 1}`,
          deviceName,
          pairingState: 'paired',
          lastSeenAtMs: null,
          connected: true,
          channel: 'direct',
          connectionAddress: null,
        })),
      );
    });

    after(async () => {
      for (const { theme, name, changed, needed } of figures)
        console.log(`focus indicator, ${theme}: ${name}: ${changed} px at 3:1 or more (needs ${needed})`);
      await closePageRig({ shim, daemon, browser });
    });

    async function useTheme(theme) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US', theme },
      });
    }

    const newPage = (theme, label, viewport) =>
      newShellPage(browser, { label, viewport, colorScheme: theme, deviceScaleFactor: 1 });

    const blur = (page) => page.evaluate(() => document.activeElement?.blur());
    /** Focus from the keyboard's point of view, so :focus-visible applies. */
    const keyboardFocus = async (page, locator) => {
      await page.keyboard.press('Shift');
      await locator.focus();
      assert.ok(await locator.evaluate((element) => element.matches(':focus-visible')));
    };

    /** The shell's answers for the main window's pages: History, Devices, Settings and the set-up. */
    const mainWindowCommands = () => ({
      ...shellCommands(daemon),
      restart_daemon: null,
      'plugin:event|emit': null,
      get_auto_download_update: true,
      set_auto_download_update: null,
    });

    async function useSetup(done) {
      await daemon.setData('setup.state', {
        hasCompleted: done,
        currentInvitation: null,
        deviceName: done ? 'Mesa' : null,
        rePairingRequired: false,
      });
    }

    /** Fails on every indicator under the needed share of its band. */
    function assertShown(theme, results) {
      figures.push(...results.map((result) => ({ theme, ...result })));
      const short = results.filter(({ changed, needed }) => changed < Math.ceil(needed * CONTROL_SHARE));
      assert.deepEqual(
        short,
        [],
        `${theme}: indicators below 3:1 over ${CONTROL_SHARE * 100} % of a 2 px band`,
      );
    }

    for (const theme of ['light', 'dark']) {
      test(`every control type shows its keyboard focus, ${theme}`, async () => {
        await useTheme(theme);
        await useSetup(true);
        shim.setCommands(mainWindowCommands());
        const results = [];
        const focusOn = (page, locator) => ({
          rest: () => blur(page),
          show: () => keyboardFocus(page, locator),
        });
        {
          const { context, page } = await newPage(theme, 'main', { width: 1100, height: 720 });
          try {
            await page.goto(`${shim.origin}/history`);
            await page
              .locator('[data-testid="history-card"][data-entry-id="f-3"]')
              .waitFor({ timeout: 15_000 });
            await page.waitForFunction((want) => document.documentElement.classList.contains(want), theme);

            const minimize = page.getByRole('button', { name: 'Minimize' });
            results.push(await measure(page, 'title-bar button', minimize, focusOn(page, minimize)));

            const searchButton = page.getByTestId('history-search-button');
            results.push(await measure(page, 'search button', searchButton, focusOn(page, searchButton)));

            // The delete dialog's "Don't ask again" box and its buttons.
            const bar = page.locator('[data-testid="clipboard-action-bar"]');
            await bar.locator('[data-action="delete"]:enabled').click();
            const dialog = page.getByRole('alertdialog');
            await dialog.waitFor();
            const checkbox = dialog.getByRole('checkbox');
            results.push(await measure(page, 'checkbox', checkbox, focusOn(page, checkbox)));
            const cancel = dialog.getByRole('button', { name: /Cancel/ });
            results.push(await measure(page, 'button', cancel, focusOn(page, cancel)));
            await page.keyboard.press('Escape');
            await dialog.waitFor({ state: 'detached' });

            await page.getByRole('link', { name: 'Devices' }).click();
            await page.getByRole('button', { name: 'Connect phone' }).click();
            // The chosen tab: focusing another one would choose it (and change the dialog around it).
            const chosen = page.getByRole('dialog').locator('[role="tab"][aria-selected="true"]');
            await chosen.waitFor();
            results.push(await measure(page, 'tab', chosen, focusOn(page, chosen)));
            await page.keyboard.press('Escape');
            await page.getByRole('dialog').waitFor({ state: 'detached' });

            await page.getByRole('link', { name: 'Settings' }).click();
            const section = page.locator('[data-testid="settings-page"]');
            const toggle = section.getByRole('switch').first();
            await toggle.waitFor({ timeout: 15_000 });
            results.push(await measure(page, 'switch', toggle, focusOn(page, toggle)));
            const checkedToggle = section.locator('[role="switch"][aria-checked="true"]').first();
            results.push(await measure(page, 'switch, on', checkedToggle, focusOn(page, checkedToggle)));

            const select = section.getByRole('combobox').first();
            results.push(await measure(page, 'select', select, focusOn(page, select)));
            await select.focus();
            await page.keyboard.press('Enter');
            const options = page.getByRole('option');
            await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'option');
            results.push(
              await measure(page, 'select item', options.nth(1), {
                rest: () => options.nth(0).focus(),
                show: () => options.nth(1).focus(),
              }),
            );
            await page.keyboard.press('Escape');
            await page.getByRole('listbox').waitFor({ state: 'detached' });
          } finally {
            await context.close();
          }
        }
        {
          shim.setCommands({ ...baseShellCommands(daemon), ...UNLOCKED_CONTENT, ...QUICK_PANEL_COMMANDS });
          // Wide enough for the preview beside the list, as the shell widens the window for it.
          const { context, page } = await newPage(theme, 'quick-panel', { width: 800, height: 452 });
          try {
            await showQuickPanel(shim, page);
            await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
            await page.waitForFunction(
              () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 3,
            );
            await page.waitForFunction((want) => document.documentElement.classList.contains(want), theme, {
              timeout: 15_000,
            });
            // The preview of the selected row opens beside the list after a moment and narrows the box.
            await page.getByTestId('quick-panel-preview').waitFor();
            const search = page.getByRole('combobox', { name: 'Search and filter' });
            const searchBox = page.locator('.zq-focus-within-ring').filter({ has: search });
            results.push(await measure(page, 'search box', searchBox, focusOn(page, search)));
            await search.focus();
            // Tab in the empty box turns the type filter into a chip.
            await page.keyboard.press('Tab');
            const remove = page.locator('[data-testid="filter-chip"] button');
            await remove.waitFor();
            results.push(await measure(page, 'chip', remove, focusOn(page, remove)));
          } finally {
            await context.close();
          }
        }
        {
          await useSetup(false);
          shim.setCommands(mainWindowCommands());
          const { context, page } = await newPage(theme, 'main', { width: 960, height: 680 });
          try {
            await page.goto(`${shim.origin}/`);
            await page.getByTestId('setup-join').click();
            const code = page.getByRole('textbox', { name: 'Invitation code' });
            await code.waitFor({ timeout: 15_000 });
            const slot = page.locator('[data-slot="invitation-code-slot"]').first();
            results.push(await measure(page, 'code input', slot, focusOn(page, code)));
            await code.focus();
            await page.keyboard.type('123456');
            const passphrase = page.locator('#setup-join-passphrase');
            await passphrase.waitFor();
            results.push(await measure(page, 'input', passphrase, focusOn(page, passphrase)));
          } finally {
            await context.close();
            await useSetup(true);
          }
        }
        {
          // The unlock screen's passphrase field, plain and marked wrong: the error's red border and
          // shake do not take the focus ring's place.
          const encryption = await daemon.getData('encryption.state');
          await daemon.setData('encryption.state', { initialized: true, sessionReady: false });
          shim.setCommands({
            ...mainWindowCommands(),
            get_content_unlocked: false,
            unlock_content_from_keyring: false,
            unlock_content: () => ({ __error: { code: 'WRONG_PASSPHRASE' } }),
          });
          const { context, page } = await newPage(theme, 'main', { width: 960, height: 680 });
          try {
            await page.goto(`${shim.origin}/`);
            await page.getByRole('button', { name: 'Unlock', exact: true }).click({ timeout: 15_000 });
            const field = page.getByLabel('Passphrase', { exact: true });
            await field.waitFor();
            // The field's box: the input with its reveal button inside the border.
            const box = field.locator('xpath=..');
            results.push(await measure(page, 'unlock field', box, focusOn(page, field)));
            await field.fill('wrong horse');
            await field.press('Enter');
            await page.getByText('Wrong passphrase. Please try again.').waitFor();
            assert.equal(await field.getAttribute('aria-invalid'), 'true');
            results.push(await measure(page, 'unlock field, wrong passphrase', box, focusOn(page, field)));
          } finally {
            await context.close();
            await daemon.setData('encryption.state', encryption);
          }
        }
        assertShown(theme, results);
      });
    }

    for (const theme of ['light', 'dark']) {
      test(`History and the quick panel, ${theme}`, async () => {
        await useTheme(theme);
        const results = [];
        {
          shim.setCommands(shellCommands(daemon));
          const { context, page } = await newPage(theme, 'main', { width: 1100, height: 720 });
          try {
            await page.goto(`${shim.origin}/history`);
            const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
            await card('f-3').waitFor({ timeout: 15_000 });
            await page.waitForFunction((want) => document.documentElement.classList.contains(want), theme);
            const bar = page.locator('[data-testid="clipboard-action-bar"]');
            const sendButton = bar.getByRole('button', { name: 'Send to' });
            await sendButton.waitFor();

            results.push(
              await measure(page, '"Send to" button', sendButton, {
                rest: () => blur(page),
                show: () => keyboardFocus(page, sendButton),
              }),
            );

            const allFilter = page.getByRole('button', { name: 'All', exact: true });
            results.push(
              await measure(page, 'active "All" filter', allFilter, {
                rest: () => blur(page),
                show: () => keyboardFocus(page, allFilter),
              }),
            );

            const second = card('f-2');
            results.push(
              await measure(page, 'history card', second, {
                rest: () => blur(page),
                show: () => keyboardFocus(page, second),
                masks: [second.getByRole('button', { name: 'Copy' }).locator('..')],
              }),
            );

            const scroller = page.locator('[data-testid="history-scroller"]');
            results.push(
              await measure(page, 'history list', scroller, {
                rest: () => blur(page),
                show: () => keyboardFocus(page, scroller),
              }),
            );

            // Menu items: the second item at rest while the first is highlighted, then highlighted.
            await card('f-2').focus();
            await page.keyboard.press('Shift+F10');
            const items = page.locator('[role="menu"] [role="menuitem"]');
            await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
            const menuSecond = items.nth(1);
            results.push(
              await measure(page, 'card menu item', menuSecond, {
                rest: () => items.nth(0).focus(),
                show: () => page.keyboard.press('ArrowDown'),
              }),
            );
            await page.keyboard.press('Escape');
            await page.getByRole('menu').waitFor({ state: 'detached' });

            await sendButton.focus();
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => document.activeElement?.textContent?.trim() === 'All devices');
            const sendItems = page.locator('[role="menu"] [role="menuitem"]');
            results.push(
              await measure(page, '"Send to" menu item', sendItems.nth(1), {
                rest: () => sendItems.nth(0).focus(),
                show: () => page.keyboard.press('ArrowDown'),
              }),
            );
            await page.keyboard.press('Escape');
          } finally {
            await context.close();
          }
        }
        {
          shim.setCommands({
            ...baseShellCommands(daemon),
            ...UNLOCKED_CONTENT,
            ...QUICK_PANEL_COMMANDS,
          });
          const { context, page } = await newPage(theme, 'quick-panel', { width: 392, height: 452 });
          try {
            await showQuickPanel(shim, page);
            await page.waitForFunction(
              () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 3,
            );
            await page.waitForFunction((want) => document.documentElement.classList.contains(want), theme, {
              timeout: 15_000,
            });
            const row = page.locator('[data-testid="quick-panel-row"]').nth(1);
            results.push(
              await measure(page, 'quick panel selected row', row, {
                rest: async () => {
                  await page.waitForFunction(
                    () => document.activeElement?.getAttribute('role') === 'combobox',
                  );
                  await page.waitForFunction(
                    () =>
                      document
                        .querySelectorAll('[data-testid="quick-panel-row"]')[0]
                        ?.getAttribute('aria-selected') === 'true',
                  );
                },
                show: async () => {
                  await page.keyboard.press('ArrowDown');
                  await page.waitForFunction(
                    () =>
                      document
                        .querySelectorAll('[data-testid="quick-panel-row"]')[1]
                        ?.getAttribute('aria-selected') === 'true',
                  );
                },
              }),
            );
          } finally {
            await context.close();
          }
        }
        figures.push(...results.map((result) => ({ theme, ...result })));
        const short = results.filter(({ changed, needed }) => changed < needed);
        assert.deepEqual(short, [], `${theme}: indicators below 3:1 over a 2 px band`);
      });
    }
  },
);
