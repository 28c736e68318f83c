/* global document, createImageBitmap, OffscreenCanvas -- evaluated inside the page */
// Focus and selection indicators, measured as drawn: the pixels that change between the element at
// rest and the element focused (or selected) must cover at least a 2 CSS px band along its edge at a
// contrast of 3:1 or more, in the light and the dark theme, at scale 1, once transitions are over.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  baseShellCommands,
  QUICK_PANEL_COMMANDS,
  shellWebviewInitScript,
  showQuickPanel,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { shellCommands, standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const MINUTE = 60_000;
/** Pixels around the element that count: rings drawn just outside it belong to it. */
const MARGIN = 6;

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

    async function newPage(theme, label, viewport) {
      const context = await browser.browser.newContext({
        viewport,
        colorScheme: theme,
        deviceScaleFactor: 1,
      });
      await context.addInitScript(
        shellWebviewInitScript({
          label,
          generation: label === 'main' ? '1' : null,
          localStorage: { 'morvessa.language': 'en-US' },
        }),
      );
      return { context, page: await context.newPage() };
    }

    const blur = (page) => page.evaluate(() => document.activeElement?.blur());
    /** Focus from the keyboard's point of view, so :focus-visible applies. */
    const keyboardFocus = async (page, locator) => {
      await page.keyboard.press('Shift');
      await locator.focus();
      assert.ok(await locator.evaluate((element) => element.matches(':focus-visible')));
    };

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
