/* global document, getComputedStyle, NodeFilter, window -- evaluated inside the page */
// Texts as they are drawn: Portuguese labels stay on one line inside their buttons and dialogs, text
// rows wrap between words, the devices page's danger zone reads with WCAG AA contrast in the dark
// theme, and switches that are off stand out from the page.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript } from '../browser.mjs';
import { shellCommands, standInEntry } from '../history-fixtures.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

/** How many lines the element's text takes: text boxes that share no height are on different lines. */
function lineCount(locator) {
  return locator.evaluate((element) => {
    const boxes = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      boxes.push(...[...range.getClientRects()].filter((r) => r.width > 0));
    }
    boxes.sort((a, b) => a.top - b.top);
    let lines = 0;
    let bottom = -Infinity;
    for (const box of boxes) {
      if (box.top >= bottom - 1) lines += 1;
      bottom = Math.max(bottom, box.bottom);
    }
    return lines;
  });
}

/**
 * Colour arithmetic run inside the page, put there before its scripts: any CSS colour (oklch
 * included) as sRGB bytes with alpha, one colour composited over another, the colour painted behind
 * an element, and the WCAG contrast ratio of two colours.
 */
function installColourMath() {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  const paint = canvas.getContext('2d', { willReadFrequently: true });
  const rgba = (css) => {
    paint.clearRect(0, 0, 1, 1);
    paint.fillStyle = css;
    paint.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = (top, under) => top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3]));
  const behind = (element) => {
    const layers = [];
    for (let node = element; node; node = node.parentElement) {
      const layer = rgba(getComputedStyle(node).backgroundColor);
      if (layer[3] > 0) layers.push(layer);
      if (layer[3] === 1) break;
    }
    let colour = [255, 255, 255];
    for (const layer of layers.reverse()) colour = over(layer, colour);
    return colour;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  window.__zqColourMath = { rgba, over, behind, ratio };
}

/** The WCAG contrast ratio of the element's text against what is painted behind it. */
function contrast(locator) {
  return locator.evaluate((element) => {
    const { rgba, over, behind, ratio } = window.__zqColourMath;
    const under = behind(element);
    return ratio(over(rgba(getComputedStyle(element).color), under), under);
  });
}

describe(
  'long labels and dark-theme contrast against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    let context;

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
      await daemon.setData('device.me', { peerId: 'local-device-0001', deviceName: 'Mesa' });
      shim.setCommands(shellCommands(daemon));
    });

    async function open(path, { language, theme, width = 1000 }) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', { ...settings, general: { ...settings.general, language, theme } });
      context = await browser.browser.newContext({
        viewport: { width, height: 720 },
        colorScheme: theme,
      });
      await context.addInitScript(
        shellWebviewInitScript({ localStorage: { 'morvessa.language': language } }),
      );
      await context.addInitScript(installColourMath);
      const page = await context.newPage();
      await page.goto(`${shim.origin}${path}`);
      return page;
    }

    test('the history action bar keeps "Enviar para" and its neighbours on one row', async () => {
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        standInEntry({ id: 'text-1', text: 'Notas da reunião', activeTime: now }),
      ]);
      // The narrowest window leaves the preview pane little room for the bar.
      const page = await open('/history', { language: 'pt-BR', theme: 'light', width: 900 });
      const bar = page.locator('[data-testid="clipboard-action-bar"]');
      await bar.getByRole('button', { name: /Enviar para/ }).waitFor({ timeout: 15_000 });
      await page.waitForFunction(() => document.getAnimations().length === 0);
      for (const button of await bar.getByRole('button').all())
        assert.equal(await lineCount(button), 1, await button.innerText());
      // At the window's first width the bar keeps one row: "Excluir" does not drop below.
      const tops = await bar
        .getByRole('button')
        .evaluateAll((buttons) => buttons.map((button) => Math.round(button.getBoundingClientRect().top)));
      assert.ok(
        tops.every((top) => Math.abs(top - tops[0]) <= 2),
        `the bar's buttons sit on more than one row: ${tops}`,
      );
      // Nothing of the bar is cut off by its pane.
      const [barBox, paneBox] = await Promise.all([
        bar.boundingBox(),
        page.locator('[data-testid="clipboard-preview"]').boundingBox(),
      ]);
      assert.ok(barBox.x >= paneBox.x && barBox.x + barBox.width <= paneBox.x + paneBox.width);
      await settledScreenshot(page, 'history-action-bar-pt-BR');
    });

    test('the delete confirmation keeps "Não perguntar novamente" and its buttons on one line each', async () => {
      await daemon.setData('clipboard.entries', [
        standInEntry({ id: 'text-1', text: 'Notas da reunião', activeTime: Date.now() }),
      ]);
      const page = await open('/history', { language: 'pt-BR', theme: 'light', width: 900 });
      const bar = page.locator('[data-testid="clipboard-action-bar"]');
      await bar.locator('button[data-action="delete"]').click({ timeout: 15_000 });
      const dialog = page.getByRole('alertdialog');
      await dialog.getByText('Não perguntar novamente').waitFor();
      await page.waitForFunction(() => document.getAnimations().length === 0);
      const label = dialog.locator('label');
      assert.equal(await lineCount(label), 1, await label.innerText());
      for (const button of await dialog.getByRole('button').all())
        assert.equal(await lineCount(button), 1, await button.innerText());
      // Every control stays inside the dialog.
      const box = await dialog.boundingBox();
      for (const control of [label, ...(await dialog.getByRole('button').all())]) {
        const inner = await control.boundingBox();
        assert.ok(
          inner.x >= box.x && inner.x + inner.width <= box.x + box.width,
          `${await control.innerText()} runs out of the dialog`,
        );
      }
      await settledScreenshot(page, 'history-delete-dialog-pt-BR');
    });

    test('text rows wrap between words, never inside one', async () => {
      const text =
        'Please review the quarterly summary before tomorrow morning and send corrections to everyone involved';
      await daemon.setData('clipboard.entries', [
        standInEntry({ id: 'text-1', text, activeTime: Date.now() }),
      ]);
      const page = await open('/history', { language: 'en-US', theme: 'light', width: 900 });
      const card = page.locator('[data-testid="history-card"][data-entry-id="text-1"]');
      await card.waitFor({ timeout: 15_000 });
      const summary = card.getByText(/^Please review/);
      assert.ok((await lineCount(summary)) >= 2, 'the text is long enough to wrap');
      const split = await summary.evaluate((element) => {
        const node = [...element.childNodes]
          .flatMap((child) => [child, ...child.childNodes])
          .find((child) => child.nodeType === 3 && child.textContent.startsWith('Please'));
        const words = [];
        for (const match of node.textContent.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, match.index);
          range.setEnd(node, match.index + match[0].length);
          const tops = new Set(
            [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)),
          );
          if (tops.size > 1) words.push(match[0]);
        }
        return words;
      });
      assert.deepEqual(split, [], 'words broken across lines');
    });

    test('switches that are off stand out in the dark theme', async () => {
      const page = await open('/settings', { language: 'en-US', theme: 'dark', width: 1000 });
      await page.locator('[role="switch"][aria-checked="false"]').first().waitFor({ timeout: 15_000 });
      await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
      await page.waitForFunction(() => document.getAnimations().length === 0);
      const ratios = await page
        .locator('[role="switch"][aria-checked="false"]:not([disabled])')
        .evaluateAll((switches) => {
          const { rgba, over, behind, ratio } = window.__zqColourMath;
          return switches.map((track) => {
            const surface = behind(track.parentElement);
            const trackColour = behind(track);
            const edge = over(rgba(getComputedStyle(track).borderTopColor), surface);
            const thumb = over(rgba(getComputedStyle(track.firstElementChild).backgroundColor), trackColour);
            return {
              name: track.getAttribute('aria-label') ?? track.id,
              edge: ratio(edge, surface),
              thumbOnSurface: ratio(thumb, surface),
              thumbOnTrack: ratio(thumb, trackColour),
            };
          });
        });
      assert.ok(ratios.length > 0);
      for (const switchRatios of ratios) {
        assert.ok(
          Math.max(switchRatios.edge, switchRatios.thumbOnSurface) >= 3 && switchRatios.thumbOnTrack >= 3,
          JSON.stringify(switchRatios),
        );
      }
      await settledScreenshot(page, 'settings-switches-dark');
    });

    test('the danger zone keeps "Recriar espaço" on one line and reads in the dark theme', async () => {
      const page = await open('/devices', { language: 'pt-BR', theme: 'dark', width: 900 });
      const zone = page.getByTestId('danger-zone');
      await zone.waitFor({ timeout: 15_000 });
      await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
      await page.waitForFunction(() => document.getAnimations().length === 0);
      const button = zone.getByRole('button', { name: 'Recriar espaço' });
      assert.equal(await lineCount(button), 1);
      for (const text of [zone.locator('h3'), zone.locator('p'), button]) {
        const ratio = await contrast(text);
        assert.ok(ratio >= 4.5, `${await text.innerText()}: contrast ${ratio.toFixed(2)} is below 4.5`);
      }
      await zone.scrollIntoViewIfNeeded();
      await settledScreenshot(page, 'devices-danger-zone-dark-pt-BR');
    });
  },
);
