/* global document, getComputedStyle, Image, window -- evaluated inside the page */
// The quick panel's controls as they are drawn, in every language, with the preview column closed
// and open: no chip, button or field is cut by the card it sits in, or drawn over another.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  baseShellCommands,
  QUICK_PANEL_COMMANDS,
  quickPanelInitScript,
  settledScreenshot,
  showQuickPanel,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInEntry as entry } from '../history-fixtures.mjs';

const LANGUAGES = ['zh-CN', 'zh-TW', 'en-US', 'ja-JP', 'ru-RU', 'pt-BR'];
const MINUTE = 60_000;

/** The native window size for a layout at interface scale 100 %, as the shell computes it. */
function windowSize(expanded) {
  return { width: (expanded ? 728 : 360) + 32, height: 420 + 32 };
}

/**
 * Every control of the list card that is on screen, with what of it its clipping ancestors show,
 * and the controls that overlap one another. Rows of the list scroll and are left out.
 */
function controlLayout() {
  const card = document.querySelector('[data-testid="quick-panel-launcher"] > .quick-panel-card');
  const controls = [...card.querySelectorAll('button, input, [role="button"], [role="combobox"]')].filter(
    (element) => !element.closest('[role="listbox"]') && getComputedStyle(element).visibility !== 'hidden',
  );
  const name = (element) =>
    (element.getAttribute('aria-label') || element.textContent || element.tagName).trim().slice(0, 40);
  const clipOf = (element) => {
    let clip = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
    for (let node = element.parentElement; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const box = node.getBoundingClientRect();
      clip = {
        left: Math.max(clip.left, box.left),
        top: Math.max(clip.top, box.top),
        right: Math.min(clip.right, box.right),
        bottom: Math.min(clip.bottom, box.bottom),
      };
    }
    return clip;
  };
  const shown = [];
  const problems = [];
  for (const element of controls) {
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    const clip = clipOf(element);
    const visible =
      Math.min(box.right, clip.right) - Math.max(box.left, clip.left) > 0 &&
      Math.min(box.bottom, clip.bottom) - Math.max(box.top, clip.top) > 0;
    // Wrapped out of a collapsed bar entirely: not drawn at all, so not drawn cut.
    if (!visible) continue;
    const slack = 0.5;
    if (
      box.left < clip.left - slack ||
      box.top < clip.top - slack ||
      box.right > clip.right + slack ||
      box.bottom > clip.bottom + slack
    )
      problems.push(`"${name(element)}" is cut: ${JSON.stringify(box)} inside ${JSON.stringify(clip)}`);
    shown.push({ element, box });
  }
  for (let i = 0; i < shown.length; i++)
    for (let j = i + 1; j < shown.length; j++) {
      const a = shown[i];
      const b = shown[j];
      if (a.element.contains(b.element) || b.element.contains(a.element)) continue;
      const width = Math.min(a.box.right, b.box.right) - Math.max(a.box.left, b.box.left);
      const height = Math.min(a.box.bottom, b.box.bottom) - Math.max(a.box.top, b.box.top);
      if (width > 0.5 && height > 0.5) problems.push(`"${name(a.element)}" and "${name(b.element)}" overlap`);
    }
  return { count: shown.length, problems };
}

describe(
  'quick panel controls in every language',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        entry({ id: 'e-1', text: 'Please review the release notes', activeTime: now - MINUTE }),
        entry({ id: 'e-2', text: 'second entry', activeTime: now - 2 * MINUTE }),
        entry({
          id: 'e-3',
          kind: 'file',
          text: 'file:///home/u/Report%202026.pdf',
          fileSizes: [482133],
          activeTime: now - 3 * MINUTE,
        }),
      ]);
    });
    after(() => closePageRig({ shim, daemon, browser }));

    /**
     * Opens the quick panel in `context` in `language`, the window following the layout the page
     * asks for at the size `size` gives, and shows it with its rows drawn.
     */
    async function showPanel(context, size, language, { opaque = false } = {}) {
      await context.addInitScript(
        quickPanelInitScript({ 'morvessa.language': language, 'morvessa.uiScale': '1' }),
      );
      if (opaque) await context.addInitScript('window.__ZQ_OPAQUE_WINDOW__ = true;');
      const page = await context.newPage();
      shim.setCommands({
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        ...QUICK_PANEL_COMMANDS,
        set_quick_panel_layout: async (args) => {
          await page.setViewportSize(size(args.previewExpanded));
          return null;
        },
      });
      await showQuickPanel(shim, page);
      await page.locator('[data-testid="quick-panel-row"]').first().waitFor({ timeout: 15_000 });
      return page;
    }

    for (const language of LANGUAGES)
      test(`nothing is cut or overlapped in ${language}, preview closed and open`, async () => {
        const context = await browser.browser.newContext({ viewport: windowSize(false) });
        try {
          const page = await showPanel(context, windowSize, language);
          await page.locator('[data-testid="quick-panel-tag-filters"] button').first().waitFor();
          await page.evaluate(() => document.fonts.ready);

          await page.waitForFunction(() => document.getAnimations().length === 0);
          const closed = await page.evaluate(controlLayout);
          assert.ok(closed.count >= 8, `only ${closed.count} controls found`);
          assert.deepEqual(closed.problems, [], `${language}, preview closed`);
          await settledScreenshot(page, `quick-panel-controls-${language}`);

          await page.keyboard.press('ArrowDown');
          await page.locator('[data-testid="quick-panel-launcher"][data-preview-mode="expanded"]').waitFor();
          await page.waitForFunction((width) => window.innerWidth === width, windowSize(true).width);
          await page.waitForFunction(() => document.getAnimations().length === 0);
          const open = await page.evaluate(controlLayout);
          assert.deepEqual(open.problems, [], `${language}, preview open`);
          await settledScreenshot(page, `quick-panel-controls-preview-${language}`);
        } finally {
          await context.close();
        }
      });

    test('an opaque dark panel fills the gap between list and preview with its own colour', async () => {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', { ...settings, general: { ...settings.general, theme: 'dark' } });
      // Without a compositing manager the window is exactly the cards' size and opaque.
      const size = (expanded) => ({ width: expanded ? 728 : 360, height: 420 });
      const context = await browser.browser.newContext({ viewport: size(false), colorScheme: 'dark' });
      try {
        const page = await showPanel(context, size, 'en-US', { opaque: true });
        await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
        await page.keyboard.press('ArrowDown');
        await page.locator('[data-testid="quick-panel-launcher"][data-preview-mode="expanded"]').waitFor();
        await page.waitForFunction(() => document.getAnimations().length === 0);
        await settledScreenshot(page, 'quick-panel-opaque-dark-preview');

        const [list, preview] = await Promise.all([
          page.locator('[data-testid="quick-panel-launcher"] > .quick-panel-card').first().boundingBox(),
          page.locator('[data-testid="quick-panel-preview-column"]').boundingBox(),
        ]);
        const gap = { x: list.x + list.width, width: preview.x - (list.x + list.width) };
        assert.ok(gap.width >= 4, `a gap of ${gap.width} px`);
        const shot = await page.screenshot();
        // The picture's pixels in the gap, and the card colour, read in the page's own canvas.
        const { gapPixels, card } = await page.evaluate(
          async ([png, x, width, height]) => {
            const image = new Image();
            image.src = `data:image/png;base64,${png}`;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            const paint = canvas.getContext('2d', { willReadFrequently: true });
            paint.drawImage(image, 0, 0);
            const pixels = [];
            for (let y = 40; y < height - 40; y += 40)
              pixels.push([...paint.getImageData(Math.round(x + width / 2), y, 1, 1).data.slice(0, 3)]);
            paint.fillStyle = getComputedStyle(document.documentElement).getPropertyValue('--card');
            paint.fillRect(0, 0, 1, 1);
            return { gapPixels: pixels, card: [...paint.getImageData(0, 0, 1, 1).data.slice(0, 3)] };
          },
          [shot.toString('base64'), gap.x, gap.width, 420],
        );
        for (const pixel of gapPixels)
          assert.ok(
            pixel.every((channel, i) => Math.abs(channel - card[i]) <= 2),
            `the gap shows ${pixel} where the panel is ${card}`,
          );
      } finally {
        await context.close();
        const current = await daemon.getData('settings');
        await daemon.setData('settings', { ...current, general: { ...current.general, theme: 'light' } });
      }
    });
  },
);
