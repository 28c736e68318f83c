/* global document, window, MutationObserver, getComputedStyle, requestAnimationFrame -- evaluated inside the page */
// What the History page draws around its list and preview: no empty state before the first
// answer, the Copy confirmation in the window's language, CJK text in the monospace preview and
// the last lines of long previews clear of the floating action bar.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript } from '../browser.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';
import { script, shellCommands, standInEntry } from '../history-fixtures.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

const entry = (id, text, extra = {}) => standInEntry({ id, text, activeTime: Date.now() - 60_000, ...extra });

describe(
  'history page details against the stand-in daemon',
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
      shim.setCommands(shellCommands(daemon));
    });

    async function open(language = 'en-US', initScript = '') {
      // The daemon's settings choose the language; the stored one only bridges the start.
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', { ...settings, general: { ...settings.general, language } });
      context = await browser.browser.newContext({ viewport: { width: 1100, height: 720 } });
      await context.addInitScript(
        shellWebviewInitScript({ localStorage: { 'morvessa.language': language } }),
      );
      if (initScript) await context.addInitScript(initScript);
      page = await context.newPage();
      await page.goto(`${shim.origin}/`);
      await page.locator('[data-testid="history-page"]').waitFor({ timeout: 15_000 });
    }

    const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
    const actionBar = () => page.locator('[data-testid="clipboard-action-bar"]');

    test('opening History shows loading until the list answers, never the empty state', async () => {
      await daemon.setData('clipboard.entries', [entry('one', 'the only entry')]);
      // The session state answers late, as it does on a busy machine.
      await script(daemon, { path: '/encryption/state', method: 'GET', delayMs: 1500 });
      await open('en-US', () => {
        window.__emptyStateSeen = false;
        new MutationObserver(() => {
          if (document.querySelector('[data-testid="history-empty"]')) window.__emptyStateSeen = true;
        }).observe(document, { childList: true, subtree: true });
      });
      await card('one').waitFor({ timeout: 15_000 });
      assert.equal(await page.evaluate(() => window.__emptyStateSeen), false);
    });

    for (const [language, copy, copied] of [
      ['en-US', 'Copy', 'Copied'],
      ['pt-BR', 'Copiar', 'Copiado'],
    ]) {
      test(`Copy confirms in ${language}`, async () => {
        await daemon.setData('clipboard.entries', [entry('one', 'Meeting notes\nBring the slides')]);
        await open(language);
        await card('one').click();
        await actionBar().getByRole('button', { name: copy }).click();
        await actionBar().getByRole('button', { name: copied }).waitFor();
        await settledScreenshot(page, `history-copy-confirmation-${language}`);
      });
    }

    test('a CJK text preview draws its characters with the bundled CJK faces', async () => {
      const text = '剪贴板同步\n日本語のテキスト\n한국어 텍스트\nmixed 中文 and ASCII';
      await daemon.setData('clipboard.entries', [entry('cjk', text)]);
      await open();
      await card('cjk').click();
      const preview = page.locator('[data-testid="text-preview"]');
      await preview.waitFor();
      assert.match(
        await preview.evaluate((element) => getComputedStyle(element).fontFamily),
        /Noto Sans SC Variable/,
      );
      await page.evaluate(() => document.fonts.ready);
      // Hangul is not in the Chinese face: the Korean face after it is fetched for it.
      assert.ok(
        await page.evaluate(() =>
          [...document.fonts].some(
            (face) => face.family.includes('Noto Sans KR') && face.status === 'loaded',
          ),
        ),
        'the bundled Korean face was not loaded for the Hangul line',
      );
      await settledScreenshot(page, 'history-preview-cjk');
    });

    test('the last lines of a code preview and of a windowed large text scroll clear of the action bar', async () => {
      const code = Array.from({ length: 120 }, (_, i) => `const line${i} = ${i};`).join('\n');
      await daemon.setData('clipboard.entries', [
        entry('code', code, { tags: ['code'] }),
        entry('long', 'y'.repeat(60_000), { activeTime: Date.now() - 120_000 }),
      ]);
      await open();

      // The bottom of the last drawn line against the top of the bar, once scrolled to the end.
      const clearance = async (scroller, lastLine) => {
        await page.locator(scroller).evaluate((element) => (element.scrollTop = element.scrollHeight));
        await page.evaluate(
          () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
        );
        // The text itself, not the element: its box includes the room left below.
        const line = await page.locator(lastLine).evaluate((element) => {
          const range = document.createRange();
          range.selectNodeContents(element);
          const rects = range.getClientRects();
          return rects[rects.length - 1].bottom;
        });
        const bar = await actionBar().evaluate((element) => element.getBoundingClientRect().top);
        return bar - line;
      };

      await card('code').click();
      await page.locator('[data-testid="code-preview"]').waitFor();
      await actionBar().waitFor();
      const codeClearance = await clearance(
        '[data-testid="code-preview"]',
        '[data-testid="code-preview"] pre',
      );
      assert.ok(codeClearance >= 0, `the code's last line is ${-codeClearance}px under the action bar`);
      await settledScreenshot(page, 'history-preview-code-end');

      await card('long').click();
      await page.locator('[data-testid="windowed-text"]').waitFor();
      await page.waitForFunction(
        () => document.querySelector('[data-testid="windowed-text"]').innerText.length > 0,
      );
      const textClearance = await clearance(
        '[data-testid="windowed-text"]',
        '[data-testid="windowed-text"] > div.whitespace-pre-wrap:not([aria-hidden])',
      );
      assert.ok(textClearance >= 0, `the text's last line is ${-textClearance}px under the action bar`);
      await settledScreenshot(page, 'history-preview-windowed-end');
    });
  },
);
