/* global document, getComputedStyle -- evaluated inside the page */
// Screen-reader structure (axe-core) and keyboard use of the History page and the quick panel.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { blockingAxeViolations } from '../axe.mjs';
import {
  baseShellCommands,
  launchBrowser,
  QUICK_PANEL_COMMANDS,
  quickPanelInitScript,
  shellWebviewInitScript,
  showQuickPanel,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { shellCommands, standInEntry as entry } from '../history-fixtures.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const MINUTE = 60_000;

function entries() {
  const now = Date.now();
  return [
    entry({ id: 'a-1', text: 'first entry: git status', activeTime: now - 1 * MINUTE }),
    entry({
      id: 'a-2',
      text: 'https://example.com/docs/start',
      linkUrls: ['https://example.com/docs/start'],
      linkDomains: ['example.com'],
      tags: ['link'],
      activeTime: now - 2 * MINUTE,
    }),
    entry({ id: 'a-3', text: 'A favourite snippet', isFavorited: true, activeTime: now - 3 * MINUTE }),
    entry({
      id: 'a-4',
      kind: 'file',
      text: 'file:///home/u/Report%202026.pdf',
      fileSizes: [482133],
      activeTime: now - 4 * MINUTE,
    }),
  ];
}

const device = (peerId, deviceName) => ({
  peerId,
  deviceName,
  pairingState: 'paired',
  lastSeenAtMs: null,
  connected: true,
  channel: 'direct',
  connectionAddress: null,
});

/** Describes the element that has the focus, for assertions and their messages. */
function focusedElement(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    return {
      tag: active?.tagName.toLowerCase() ?? null,
      role: active?.getAttribute('role') ?? null,
      text: (active?.textContent ?? '').trim(),
      inMenu: !!active?.closest('[role="menu"]'),
      inDialog: !!active?.closest('[role="alertdialog"]'),
      entryId: active?.getAttribute('data-entry-id') ?? null,
      action: active?.getAttribute('data-action') ?? null,
    };
  });
}

/** The box shadow of the bordered box around the focused search input (its focus ring). */
function searchBoxRing(page) {
  return page.evaluate(() => {
    const input = document.activeElement;
    if (input?.getAttribute('data-testid') !== 'composite-search-input') return null;
    return getComputedStyle(input.parentElement).boxShadow;
  });
}

const hasRing = (shadow) => typeof shadow === 'string' && shadow !== 'none' && /\d+px/.test(shadow);

describe(
  'keyboard and screen-reader use against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    let context;
    let page;

    before(async () => {
      shim = await startShimServer({ distDir: DIST });
      browser = await launchBrowser();
    });

    after(async () => {
      await context?.close();
      await daemon?.close();
      await browser?.close();
      await shim?.close();
    });

    beforeEach(async () => {
      await context?.close();
      await daemon?.close();
      daemon = await startStandInDaemon();
      await daemon.setData('clipboard.entries', entries());
      await daemon.setData('pairedDevices', [device('peer-1', 'Office PC'), device('peer-2', 'Laptop')]);
    });

    describe('History page', () => {
      async function open() {
        shim.setCommands(shellCommands(daemon));
        context = await browser.browser.newContext({ viewport: { width: 1100, height: 720 } });
        await context.addInitScript(
          shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }),
        );
        page = await context.newPage();
        await page.goto(`${shim.origin}/`);
        await page.locator('[data-testid="history-card"][data-entry-id="a-4"]').waitFor({ timeout: 15_000 });
        await page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]:enabled').waitFor();
      }
      const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);

      test('with entries: no critical failure; each card announces its menu', async () => {
        await open();
        assert.deepEqual(await blockingAxeViolations(page), []);
        assert.equal(await card('a-2').getAttribute('role'), 'button');
        assert.equal(await card('a-2').getAttribute('aria-haspopup'), 'menu');
        assert.equal(await card('a-2').getAttribute('aria-expanded'), 'false');
      });

      test('with its right-click menu open: no critical failure; Escape gives the focus back to the card', async () => {
        await open();
        await card('a-2').click({ button: 'right' });
        await page.getByRole('menu').waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        assert.equal(await card('a-2').getAttribute('aria-expanded'), 'true');
        assert.deepEqual(await blockingAxeViolations(page), []);

        await page.keyboard.press('Escape');
        await page.getByRole('menu').waitFor({ state: 'detached' });
        assert.equal((await focusedElement(page)).entryId, 'a-2');

        // From the keyboard alone: the menu key on the focused card, then back.
        await page.keyboard.press('Shift+F10');
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.activeElement?.getAttribute('data-entry-id') === 'a-2');
      });

      test('with the delete dialog open: no critical failure; it takes the focus and gives it back', async () => {
        await open();
        const deleteButton = page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]');
        await deleteButton.focus();
        await page.keyboard.press('Enter');
        const dialog = page.getByRole('alertdialog');
        await dialog.waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="alertdialog"]'));
        const inside = await focusedElement(page);
        assert.equal(inside.tag, 'button');
        assert.match(inside.text, /^Cancel/);
        assert.deepEqual(await blockingAxeViolations(page), []);

        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        await page.waitForFunction(() => document.activeElement?.getAttribute('data-action') === 'delete');
        // Nothing was deleted.
        await card('a-1').waitFor();
      });

      test('"Send to" opens with the focus inside, arrows move, Escape closes and returns the focus', async () => {
        await open();
        const sendButton = page
          .locator('[data-testid="clipboard-action-bar"]')
          .getByRole('button', { name: 'Send to' });
        await sendButton.focus();
        await page.keyboard.press('Enter');
        await page.getByRole('menu').waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        // The menu moves the focus in a task of its own after the key: wait for it to land.
        const focusOn = (text) =>
          page.waitForFunction((want) => document.activeElement?.textContent?.trim() === want, text);
        await focusOn('All devices');
        await page.keyboard.press('ArrowDown');
        await focusOn('Office PC');
        await page.keyboard.press('ArrowDown');
        await focusOn('Laptop');
        await page.keyboard.press('ArrowUp');
        await focusOn('Office PC');
        assert.ok((await focusedElement(page)).inMenu);
        assert.deepEqual(await blockingAxeViolations(page), []);

        await page.keyboard.press('Escape');
        await page.getByRole('menu').waitFor({ state: 'detached' });
        await page.waitForFunction(() => document.activeElement?.textContent?.trim() === 'Send to');

        // Tab leaves the menu for its button as well.
        await page.keyboard.press('Enter');
        await focusOn('All devices');
        await page.keyboard.press('Tab');
        await page.getByRole('menu').waitFor({ state: 'detached' });
        await page.waitForFunction(() => document.activeElement?.textContent?.trim() === 'Send to');

        // Opened with the pointer, the focus is inside too, and a press elsewhere closes it.
        await sendButton.click();
        await page.getByRole('menu').waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        await page.mouse.click(5, 700);
        await page.getByRole('menu').waitFor({ state: 'detached' });
      });

      /** Resolves once the focus is on the card of `id` itself (or on its button `action`). */
      const focusLandsOn = (id, action = null) =>
        page.waitForFunction(
          ([want, wantAction]) => {
            const active = document.activeElement;
            const card = active?.closest('[data-testid="history-card"]');
            if (card?.getAttribute('data-entry-id') !== want) return false;
            return wantAction === null ? active === card : active.getAttribute('data-action') === wantAction;
          },
          [id, action],
          { timeout: 20_000 },
        );

      test('a delete confirmed from the action bar leaves the focus on the card selected next', async () => {
        await open();
        await page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]').focus();
        await page.keyboard.press('Enter');
        await page.getByRole('alertdialog').waitFor();
        await page.keyboard.press('d');
        await card('a-1').waitFor({ state: 'detached', timeout: 20_000 });
        // The first entry was selected: the new first entry is, and it has the focus.
        await focusLandsOn('a-2');
        await page.getByRole('alertdialog').waitFor({ state: 'detached' });
        assert.equal((await focusedElement(page)).entryId, 'a-2');
      });

      test('a delete confirmed from the card menu leaves the focus on the selected card; an emptied list takes it', async () => {
        await open();
        await card('a-3').focus();
        await page.keyboard.press('Shift+F10');
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        await page.keyboard.press('End');
        await page.waitForFunction(() => document.activeElement?.textContent?.trim().startsWith('Delete'));
        await page.keyboard.press('Enter');
        await page.getByRole('alertdialog').waitFor();
        await page.keyboard.press('d');
        await card('a-3').waitFor({ state: 'detached', timeout: 20_000 });
        // The selection stayed on the first entry; the focus follows it, not the removed card's neighbour.
        await focusLandsOn('a-1');

        // Removing the last entries leaves an empty list, which takes the focus.
        for (const id of ['a-1', 'a-2', 'a-4']) {
          await page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]').focus();
          await page.keyboard.press('Enter');
          await page.getByRole('alertdialog').waitFor();
          await page.keyboard.press('d');
          await card(id).waitFor({ state: 'detached', timeout: 20_000 });
          await page.getByRole('alertdialog').waitFor({ state: 'detached' });
        }
        await page.waitForFunction(
          () => document.activeElement?.getAttribute('data-testid') === 'history-empty',
          null,
          { timeout: 20_000 },
        );
      });

      test('Copy, Favorite and Delete pressed from the keyboard keep the focus on their button', async () => {
        await open();
        await card('a-3').focus();
        await page.keyboard.press('Tab');
        await focusLandsOn('a-3', 'copy');
        await page.keyboard.press('Enter');
        // The copied entry moves to the top of the list; the focus stays with its button.
        await page.waitForFunction(
          () =>
            document.querySelector('[data-testid="history-card"]')?.getAttribute('data-entry-id') === 'a-3',
          null,
          { timeout: 20_000 },
        );
        await focusLandsOn('a-3', 'copy');

        await page.keyboard.press('Tab');
        await focusLandsOn('a-3', 'favorite');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Favorite');
        await focusLandsOn('a-3', 'favorite');

        await page.keyboard.press('Tab');
        await focusLandsOn('a-3', 'delete');
        await page.keyboard.press('Enter');
        await page.getByRole('alertdialog').waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="alertdialog"]'));
        await page.keyboard.press('Escape');
        await page.getByRole('alertdialog').waitFor({ state: 'detached' });
        await focusLandsOn('a-3', 'delete');

        // A pointer click still takes the focus off the button, and the buttons hide.
        await card('a-2').hover();
        await card('a-2').locator('[data-action="copy"]').click();
        await page.waitForFunction(() => document.activeElement === document.body);
      });

      test('Escape gives the focus back to what opened the menu, the dialog or the search box', async () => {
        await open();
        // The card menu.
        await card('a-2').focus();
        await page.keyboard.press('Shift+F10');
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        await page.keyboard.press('Escape');
        await focusLandsOn('a-2');

        // "Send to".
        const sendButton = page
          .locator('[data-testid="clipboard-action-bar"]')
          .getByRole('button', { name: 'Send to' });
        await sendButton.focus();
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.activeElement?.textContent?.trim() === 'Send to');

        // The delete dialog asked for by the "d" key over a card, with nothing focused: the
        // focus had no element to go back to, so it goes to the selected card.
        await page.evaluate(() => document.activeElement?.blur());
        await card('a-4').hover();
        await page.keyboard.press('d');
        await page.getByRole('alertdialog').waitFor();
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="alertdialog"]'));
        await page.keyboard.press('Escape');
        await page.getByRole('alertdialog').waitFor({ state: 'detached' });
        await focusLandsOn('a-1');
        assert.equal(await card('a-4').count(), 1);

        // The search drop-down, opened with "/" from a card.
        await card('a-2').focus();
        await page.keyboard.press('/');
        await page.waitForFunction(
          () => document.activeElement?.getAttribute('data-testid') === 'composite-search-input',
        );
        await page.keyboard.type('g');
        await page.keyboard.press('Escape');
        await page.locator('[data-testid="history-search-popover"]').waitFor({ state: 'detached' });
        await focusLandsOn('a-2');
      });

      test('the search popover shows a focus ring around its box', async () => {
        await open();
        await page.locator('[data-testid="history-search-button"]').click();
        await page.waitForFunction(
          () => document.activeElement?.getAttribute('data-testid') === 'composite-search-input',
        );
        assert.ok(hasRing(await searchBoxRing(page)), 'the focused search box draws a ring');
      });
    });

    describe('quick panel', () => {
      async function openAndShow() {
        shim.setCommands({
          ...baseShellCommands(daemon),
          ...UNLOCKED_CONTENT,
          ...QUICK_PANEL_COMMANDS,
        });
        context = await browser.browser.newContext({ viewport: { width: 392, height: 452 } });
        await context.addInitScript(quickPanelInitScript());
        page = await context.newPage();
        await showQuickPanel(shim, page);
        await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
        await page.waitForFunction(
          () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 4,
        );
      }
      const box = () => page.locator('[data-testid="composite-search-input"]');
      const rowId = (index) => page.locator('[data-testid="quick-panel-row"]').nth(index).getAttribute('id');

      test('with rows: no critical failure; ArrowDown moves the active option; the box shows its focus', async () => {
        await openAndShow();
        assert.deepEqual(await blockingAxeViolations(page), []);

        const listId = await page
          .getByRole('listbox', { name: 'Clipboard history items' })
          .getAttribute('id');
        assert.ok(listId);
        assert.equal(await box().getAttribute('aria-controls'), listId);
        const first = await rowId(0);
        const second = await rowId(1);
        assert.ok(first && second && first !== second);
        assert.equal(await box().getAttribute('aria-activedescendant'), first);
        await page.keyboard.press('ArrowDown');
        await page.waitForFunction(
          (id) =>
            document.activeElement?.getAttribute('aria-activedescendant') === id &&
            document.getElementById(id)?.getAttribute('aria-selected') === 'true',
          second,
        );
        assert.ok(hasRing(await searchBoxRing(page)), 'the focused search box draws a ring');

        // A row's menu, opened and closed with Escape, leaves the focus in the box.
        await page.locator('[data-testid="quick-panel-row"]').nth(2).click({ button: 'right' });
        await page.waitForFunction(() => !!document.activeElement?.closest('[role="menu"]'));
        assert.deepEqual(await blockingAxeViolations(page), []);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
        assert.equal(shim.calls.filter((call) => call.cmd === 'dismiss_quick_panel').length, 0);
      });
    });
  },
);
