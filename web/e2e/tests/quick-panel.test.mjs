/* global document, getComputedStyle, window -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  baseShellCommands,
  launchBrowser,
  loadQuickPanel,
  QUICK_PANEL_COMMANDS,
  quickPanelInitScript,
  settledScreenshot,
  SMOOTH_EFFECTS,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';
import { pngBase64, requests, script, standInEntry as entry } from '../history-fixtures.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const MINUTE = 60_000;

/** The native window size for a layout, as the shell computes it (logical pixels). */
function windowSize(scale, expanded) {
  const s = Number.isFinite(scale) ? Math.min(1.5, Math.max(0.8, scale)) : 1;
  return { width: Math.round((expanded ? 728 : 360) * s + 32), height: Math.round(420 * s + 32) };
}

describe(
  'quick panel page against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    let context;
    let page;
    let errors;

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
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        entry({ id: 'e-1', text: 'first entry: git status', activeTime: now - 1 * MINUTE }),
        entry({ id: 'e-2', text: 'second entry pasted by Enter', activeTime: now - 2 * MINUTE }),
        entry({
          id: 'e-3',
          text: 'https://example.com/docs/start',
          linkUrls: ['https://example.com/docs/start'],
          linkDomains: ['example.com'],
          tags: ['link'],
          activeTime: now - 3 * MINUTE,
        }),
        entry({ id: 'e-4', text: 'A favourite snippet', isFavorited: true, activeTime: now - 4 * MINUTE }),
        entry({
          id: 'e-5',
          kind: 'file',
          text: 'file:///home/u/Report%202026.pdf',
          fileSizes: [482133],
          activeTime: now - 5 * MINUTE,
        }),
      ]);
    });

    /** Opens the hidden panel page; the shim stands in for the shell's window calls. */
    async function open() {
      context = await browser.browser.newContext({ viewport: windowSize(1, false) });
      await context.addInitScript(quickPanelInitScript());
      page = await context.newPage();
      errors = [];
      page.on('pageerror', (error) => errors.push(error));
      shim.setCommands({
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        ...QUICK_PANEL_COMMANDS,
        // A capable machine: effects and motion on.
        get_visual_effects: SMOOTH_EFFECTS,
        report_visual_effects_environment: SMOOTH_EFFECTS,
        set_quick_panel_layout: async (args) => {
          await page.setViewportSize(windowSize(args.scale, args.previewExpanded));
          return null;
        },
      });
      await loadQuickPanel(shim, page);
    }

    const rows = () => page.locator('[data-testid="quick-panel-row"]');
    const finalizes = () => shim.calls.filter((call) => call.cmd === 'finalize_quick_panel_show').length;

    /** What the shell does on a toggle: prepare-show, then wait for the page to finalize. */
    async function show() {
      const before = finalizes();
      shim.emitEvent('quick-panel://prepare-show', null);
      await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'combobox');
      await shim.waitForCall(() => finalizes() > before);
      await rows().first().waitFor();
    }

    test('shows the entries, pastes the second with ArrowDown and Enter, and Escape dismisses', async () => {
      await open();
      await show();
      assert.equal(await rows().count(), 5);
      assert.equal(await rows().first().getAttribute('aria-selected'), 'true');
      await settledScreenshot(page, 'quick-panel-list');

      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await shim.waitForCall((call) => call.cmd === 'paste_to_previous_app');
      const restored = (await requests(daemon)).filter((r) => r.path.startsWith('/clipboard/restore/'));
      assert.deepEqual(
        restored.map((r) => r.path),
        ['/clipboard/restore/e-2'],
      );

      await page.keyboard.press('Escape');
      await shim.waitForCall((call) => call.cmd === 'dismiss_quick_panel');
      assert.deepEqual(errors, []);
    });

    test('every show starts afresh: query, filter and selection of the last one are gone', async () => {
      await open();
      await show();
      await page.keyboard.type('favourite');
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 1,
      );
      await page.keyboard.press('Tab');
      assert.equal(
        await page.locator('[data-testid="quick-panel-type-filters"] [aria-pressed="true"]').innerText(),
        'Text',
      );
      await show();
      assert.equal(await page.locator('[data-testid="composite-search-input"]').inputValue(), '');
      assert.equal(
        await page.locator('[data-testid="quick-panel-type-filters"] [aria-pressed="true"]').innerText(),
        'All',
      );
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="quick-panel-row"]').length === 5,
      );
    });

    test('a failed copy toasts and the panel stays', async () => {
      await open();
      await show();
      await script(daemon, { path: '/clipboard/restore/e-1', method: 'POST', status: 500 });
      await page.keyboard.press('Control+c');
      await page.getByText('Failed to copy to clipboard').waitFor();
      assert.equal(shim.calls.filter((call) => call.cmd === 'dismiss_quick_panel').length, 0);
      // The toast springs in; the picture waits until it has arrived.
      await page.waitForFunction(() =>
        [...document.querySelectorAll('ol[aria-live] > li')].some(
          (toast) => getComputedStyle(toast).opacity === '1',
        ),
      );
      await settledScreenshot(page, 'quick-panel-copy-failed');
    });

    test('resting on an entry widens the window for its preview', async () => {
      await open();
      await show();
      await page.keyboard.press('ArrowDown');
      await page.locator('[data-testid="quick-panel-launcher"][data-preview-mode="expanded"]').waitFor();
      await page.locator('[data-testid="clipboard-preview"][data-entry-id="e-2"]').waitFor();
      assert.equal(page.viewportSize().width, windowSize(1, true).width);
      await settledScreenshot(page, 'quick-panel-preview');

      // A search without results collapses the window again.
      await page.keyboard.type('nothing matches this');
      await page.getByText('No results found').waitFor();
      await page.locator('[data-testid="quick-panel-launcher"][data-preview-mode="closed"]').waitFor();
      await page.waitForFunction((width) => window.innerWidth === width, windowSize(1, false).width);
    });

    test('the Image filter shows the wall, balanced by the measured ratios', async () => {
      await open();
      const now = Date.now();
      const shapes = [
        [320, 200],
        [200, 400],
        [400, 120],
        [240, 240],
        [300, 500],
      ];
      const images = [];
      for (const [index, [w, h]] of shapes.entries())
        images.push(
          entry({
            id: `img-${index}`,
            kind: 'image',
            text: '',
            imageData: await pngBase64(page, w, h),
            sizeBytes: 4096,
            imageWidth: w,
            imageHeight: h,
            activeTime: now - index * MINUTE,
          }),
        );
      await daemon.setData('clipboard.entries', images);
      await show();
      for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
      await page.locator('[data-testid="quick-panel-image-wall"]').waitFor();
      // Every tile measured: none is still square by default.
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll('[data-testid="quick-panel-tile"]')].filter(
            (tile) => tile.getAttribute('data-ratio') !== '1',
          ).length === 4,
      );
      const columns = await page.$$eval('[data-testid="quick-panel-image-wall"] > div', (nodes) =>
        nodes.map((node) =>
          [...node.querySelectorAll('[data-testid="quick-panel-tile"]')].map((tile) =>
            tile.getAttribute('data-entry-id'),
          ),
        ),
      );
      assert.equal(columns.flat().length, 5);
      assert.equal(columns.length, 3);
      const sent = (await requests(daemon)).filter((r) => r.path === '/search/query').at(-1);
      assert.match(sent.query, /tags=image/);
      await settledScreenshot(page, 'quick-panel-image-wall');
    });
  },
);
