/* global document, history, dispatchEvent, PopStateEvent -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript } from '../browser.mjs';
import { startShimServer } from '../shim-server.mjs';
import { standInDaemonAvailable, startStandInDaemon } from '../stand-in-daemon.mjs';
import {
  control,
  pngBase64,
  requests,
  script,
  shellCommands,
  standInEntry,
  waitForRequest,
} from '../history-fixtures.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));
const MINUTE = 60_000;

describe(
  'history page against the stand-in daemon',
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
      // The last test's daemon too: its pipes would keep the runner alive.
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

    async function open({ width = 1100, height = 720 } = {}) {
      context = await browser.browser.newContext({ viewport: { width, height } });
      await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
      page = await context.newPage();
      errors = [];
      page.on('pageerror', (error) => errors.push(error));
      // Chromium's own line for an HTTP error answer is not a page error: the page's handling of
      // those answers is what the tests look at.
      page.on('console', (message) => {
        if (message.type() === 'error' && !message.text().startsWith('Failed to load resource'))
          errors.push(new Error(message.text()));
      });
      await page.goto(`${shim.origin}/`);
      await page.locator('[data-testid="history-page"]').waitFor({ timeout: 15_000 });
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-page"]').length === 1,
      );
    }

    const cards = () => page.locator('[data-testid="history-card"]');
    const card = (id) => page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
    const preview = () => page.locator('[data-testid="clipboard-preview"]');

    async function seedBasics() {
      const now = Date.now();
      const entries = [
        {
          id: 'code-1',
          text: '{\n  "name": "morvessa",\n  "ok": true\n}\n',
          tags: ['code'],
          activeTime: now - 1 * MINUTE,
        },
        {
          id: 'link-1',
          text: 'https://example.com/docs/start',
          linkUrls: ['https://example.com/docs/start'],
          linkDomains: ['example.com'],
          tags: ['link'],
          activeTime: now - 2 * MINUTE,
        },
        { id: 'text-1', text: 'Meeting notes\nBring the slides\nCall Ana', activeTime: now - 3 * MINUTE },
        {
          id: 'file-1',
          kind: 'file',
          text: 'file:///home/u/Report%202026.pdf',
          fileSizes: [482133],
          activeTime: now - 4 * MINUTE,
        },
        { id: 'fav-1', text: 'A favourite snippet', isFavorited: true, activeTime: now - 5 * MINUTE },
        { id: 'lost-1', text: 'gone bytes', payloadState: 'Lost', activeTime: now - 6 * MINUTE },
      ];
      await daemon.setData('clipboard.entries', entries.map(standInEntry));
    }

    test('browses, selects the first entry, filters with chips and searches', async () => {
      await seedBasics();
      await open();
      await cards().first().waitFor();
      assert.equal(await cards().count(), 6);
      await preview().and(page.locator('[data-entry-id="code-1"]')).waitFor();
      assert.match(
        await page.locator('[data-testid="preview-info"]').innerText(),
        /Text · 39 chars · 4 lines/,
      );
      await page.locator('[data-testid="code-preview"]').waitFor();
      await settledScreenshot(page, 'history-browse');

      // The strip's Favorites button filters by tag.
      await page.getByRole('button', { name: 'Favorites' }).first().click();
      await page.locator('[data-testid="history-card"][data-entry-id="fav-1"]').waitFor();
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 1,
      );
      let sent = (await requests(daemon)).filter((r) => r.path === '/search/query').at(-1);
      assert.match(sent.query, /tags=favorited/);
      assert.doesNotMatch(sent.query, /offset/);
      await page.getByRole('button', { name: 'Clear all' }).first().click();
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 6,
      );

      // Typed tokens become chips; "/" opens the popover.
      await page.locator('[data-testid="history-scroller"]').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('/');
      const input = page.locator(
        '[data-testid="history-search-popover"] [data-testid="composite-search-input"]',
      );
      await input.waitFor();
      await input.pressSequentially('type:fi ');
      await page.locator('[data-testid="filter-chip"]').filter({ hasText: 'File' }).first().waitFor();
      assert.equal(await input.inputValue(), '');
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 1,
      );
      await settledScreenshot(page, 'history-search-chips');
      await page.keyboard.press('Backspace');
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 6,
      );
      await input.fill('slides');
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 1,
      );
      sent = (await requests(daemon)).filter((r) => r.path === '/search/query').at(-1);
      assert.match(sent.query, /query=slides/);
      await input.fill('nothing-like-this');
      await page
        .locator('[data-testid="history-empty"]')
        .filter({ hasText: 'No results for "nothing-like-this"' })
        .waitFor();
      await settledScreenshot(page, 'history-no-results');
      assert.deepEqual(errors, []);
    });

    test('shows a captured address as a link card and under the Link filter', async () => {
      await open();
      await page.locator('[data-testid="history-empty"]').waitFor();
      // Captured as the daemon records a copy: the text alone, no link fields given.
      const { id: linkId } = await control(daemon, 'clipboard/capture', {
        text: 'https://example.com/docs/start',
      });
      const { id: sentenceId } = await control(daemon, 'clipboard/capture', {
        text: 'Read this: https://example.com/docs/start for the steps',
      });
      const { id: textId } = await control(daemon, 'clipboard/capture', { text: 'plain words, no address' });
      await card(linkId).waitFor();
      await card(sentenceId).waitFor();
      await card(textId).waitFor();
      // A link card shows the address's host and path and its domain.
      const shown = await card(linkId).innerText();
      assert.match(shown, /example\.com\/docs\/start/);
      assert.match(shown, /Link/);
      // A sentence that mentions an address is a text: its words are shown.
      const sentence = await card(sentenceId).innerText();
      assert.match(sentence, /Read this: https:\/\/example\.com\/docs\/start for the steps/);
      assert.doesNotMatch(sentence, /\bLink\b/);
      await settledScreenshot(page, 'history-captured-link');

      // The strip's Link button filters by the tag.
      await page.getByRole('button', { name: 'Link', exact: true }).first().click();
      await page.waitForFunction(
        () => document.querySelectorAll('[data-testid="history-card"]').length === 1,
      );
      await card(linkId).waitFor();
      const sent = (await requests(daemon)).filter((r) => r.path === '/search/query').at(-1);
      assert.match(sent.query, /tags=link/);
      assert.deepEqual(errors, []);
    });

    test('grows the list as it scrolls, keeps it live and follows a capture on top', async () => {
      await control(daemon, 'clipboard/seed', { count: 250 });
      await open();
      await card('seed-0').waitFor();
      const scroller = page.locator('[data-testid="history-scroller"]');
      for (const limit of ['200', '300']) {
        await scroller.evaluate((element) => element.scrollTo(0, element.scrollHeight));
        const deadline = Date.now() + 8000;
        for (;;) {
          const all = (await requests(daemon)).filter((r) => r.path === '/search/query');
          if (all.some((r) => new URLSearchParams(r.query).get('limit') === limit)) break;
          assert.ok(Date.now() < deadline, `no request with limit ${limit}`);
          await scroller.evaluate((element) => element.scrollTo(0, element.scrollHeight));
          await page.waitForTimeout(100);
        }
      }
      await scroller.evaluate((element) => element.scrollTo(0, 0));
      await card('seed-0').waitFor();
      // Selected first entry: a capture on top takes the selection with it.
      await preview().and(page.locator('[data-entry-id="seed-0"]')).waitFor();
      await control(daemon, 'clipboard/capture', { id: 'captured-1', text: 'Freshly captured text' });
      await card('captured-1').waitFor();
      assert.equal(await cards().first().getAttribute('data-entry-id'), 'captured-1');
      await preview().and(page.locator('[data-entry-id="captured-1"]')).waitFor();
      // A remote arrival asks the daemon again.
      const before = (await requests(daemon)).filter((r) => r.path === '/search/query').length;
      await control(daemon, 'clipboard/arrive', {
        id: 'remote-1',
        text: 'From the phone',
        sourceDevice: 'peer-9',
      });
      await card('remote-1').waitFor();
      const afterCount = (await requests(daemon)).filter((r) => r.path === '/search/query').length;
      assert.ok(afterCount > before);
      // An incoming entry shows as a placeholder until it arrives.
      await control(daemon, 'clipboard/incoming', {
        entryId: 'incoming-1',
        attemptId: 'att-1',
        fromDevice: 'peer-9',
        totalBytes: 1536,
        filenames: ['photo.zip'],
      });
      await card('incoming-1').filter({ hasText: 'photo.zip' }).waitFor();
      await settledScreenshot(page, 'history-incoming-placeholder');
      await control(daemon, 'clipboard/arrive', {
        id: 'incoming-1',
        attemptId: 'att-1',
        sourceDevice: 'peer-9',
        kind: 'file',
        text: 'file:///home/u/Downloads/photo.zip',
        fileSizes: [1536],
      });
      await page.waitForFunction(
        () =>
          document.querySelectorAll('[data-testid="history-card"][data-entry-id="incoming-1"]').length === 1,
      );
      await card('incoming-1').filter({ hasText: 'photo.zip' }).waitFor();
      assert.deepEqual(errors, []);
    });

    test('copies, deletes with and without the dialog, and flips back a failed favourite', async () => {
      await seedBasics();
      await open();
      await card('text-1').waitFor();
      await card('text-1').hover();
      await page.keyboard.press('c');
      await page.locator('[data-testid="history-card"]').first().and(card('text-1')).waitFor();
      const restored = await daemon.getData('clipboard.restored');
      assert.deepEqual(restored, ['text-1']);
      // A lost payload explains itself.
      await card('lost-1').click({ button: 'right' });
      await page.getByRole('menuitem', { name: 'Copy' }).first().waitFor();
      assert.equal(
        await page.getByRole('menuitem', { name: /^Copy/ }).first().getAttribute('aria-disabled'),
        'true',
      );
      await page.keyboard.press('Escape');

      // Delete through the dialog.
      await card('link-1').hover();
      await page.keyboard.press('d');
      const dialog = page.getByRole('alertdialog');
      await dialog.waitFor();
      await settledScreenshot(page, 'history-delete-dialog');
      await dialog.getByRole('checkbox').click();
      await dialog.getByRole('button', { name: /^Delete/ }).click();
      await card('link-1').waitFor({ state: 'detached' });
      assert.equal(
        await page.evaluate(() => localStorage.getItem('morvessa.confirmBeforeDeletingHistoryItem')),
        'false',
      );
      // Without it the next delete goes at once.
      await card('fav-1').hover();
      await page.keyboard.press('d');
      await card('fav-1').waitFor({ state: 'detached' });
      assert.equal(await page.getByRole('alertdialog').count(), 0);

      // A favourite that fails flips back.
      await script(daemon, {
        path: '/clipboard/entries/text-1/favorite',
        method: 'POST',
        status: 500,
        body: { code: 'INTERNAL', message: 'no' },
        times: 1,
      });
      await card('text-1').click();
      await page
        .locator('[data-testid="clipboard-action-bar"]')
        .getByRole('button', { name: /Favorite/ })
        .click();
      await page.getByText('Failed to update favorite status').waitFor();
      await page
        .locator('[data-testid="clipboard-action-bar"]')
        .getByRole('button', { name: /^Favorite/ })
        .waitFor();
      assert.deepEqual(
        errors.filter((e) => !/500|Failed to load resource/.test(e.message)),
        [],
      );
    });

    test('a capture after a Copy is listed above the copied entry; copy and delete are announced', async () => {
      await open();
      await page.locator('[data-testid="history-empty"]').waitFor();
      // The live region is in the page before anything is said in it.
      const region = page.getByTestId('live-announcer');
      assert.equal(await region.getAttribute('aria-live'), 'polite');
      assert.equal((await region.textContent()).trim(), '');
      const order = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('[data-testid="history-card"]')].map((card) =>
            card.getAttribute('data-entry-id'),
          ),
        );
      const listedFirst = (id) =>
        page.waitForFunction(
          (want) =>
            document.querySelector('[data-testid="history-card"]')?.getAttribute('data-entry-id') === want,
          id,
        );
      const said = (text) =>
        page.waitForFunction(
          (want) => document.querySelector('[data-testid="live-announcer"]')?.textContent?.trim() === want,
          text,
        );

      await control(daemon, 'clipboard/capture', { id: 'copy-a', text: 'Copied first' });
      await card('copy-a').waitFor();
      await control(daemon, 'clipboard/capture', { id: 'copy-b', text: 'Copied second' });
      await listedFirst('copy-b');

      // Copy on A: A goes on top.
      await card('copy-a').click();
      await page
        .locator('[data-testid="clipboard-action-bar"]')
        .getByRole('button', { name: /^Copy/ })
        .click();
      await listedFirst('copy-a');
      await said('Copied');
      assert.deepEqual(await order(), ['copy-a', 'copy-b']);

      // A newer copy from outside is listed above it, as in the quick panel.
      await control(daemon, 'clipboard/capture', { id: 'copy-c', text: 'Copied third' });
      await listedFirst('copy-c');
      assert.deepEqual(await order(), ['copy-c', 'copy-b', 'copy-a']);

      // A delete is announced once the entry is gone.
      await page.evaluate(() => localStorage.setItem('morvessa.confirmBeforeDeletingHistoryItem', 'false'));
      await card('copy-b').hover();
      await page.keyboard.press('d');
      await card('copy-b').waitFor({ state: 'detached' });
      await said('Deleted');
      assert.deepEqual(errors, []);
    });

    test('previews long texts, large images and a cancelled transfer', async () => {
      await open();
      const small = await pngBase64(page, 320, 200);
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        {
          id: 'long-1',
          kind: 'text',
          text: 'x'.repeat(60_000),
          origin: 'local',
          activeTime: now,
          capturedAt: now,
          isFavorited: false,
          tags: [],
          linkUrls: [],
          linkDomains: [],
          fileSizes: [],
          isDirectory: false,
          imageWidth: null,
          imageHeight: null,
          payloadState: 'Available',
          sourceDevice: null,
        },
        {
          id: 'big-image',
          kind: 'image',
          imageData: small,
          sizeBytes: 9 * 1024 * 1024,
          imageWidth: 320,
          imageHeight: 200,
          text: '',
          origin: 'local',
          activeTime: now - 1000,
          capturedAt: now,
          isFavorited: false,
          tags: [],
          linkUrls: [],
          linkDomains: [],
          fileSizes: [],
          isDirectory: false,
          payloadState: 'Available',
          sourceDevice: null,
        },
        {
          id: 'cancelled-file',
          kind: 'file',
          text: 'morves-missing:///archive.zip?size=10&reason=cancelled',
          fileSizes: [10],
          origin: 'remote',
          sourceDevice: 'peer-2',
          activeTime: now - 2000,
          capturedAt: now,
          isFavorited: false,
          tags: [],
          linkUrls: [],
          linkDomains: [],
          isDirectory: false,
          imageWidth: null,
          imageHeight: null,
          payloadState: 'Available',
        },
      ]);
      await page.reload();
      await card('long-1').waitFor();
      await page.locator('[data-testid="windowed-text"]').waitFor();
      await page.waitForFunction(
        () => document.querySelector('[data-testid="windowed-text"]').innerText.length > 0,
      );
      const shown = await page
        .locator('[data-testid="windowed-text"]')
        .evaluate((element) => element.innerText.length);
      assert.ok(shown > 0 && shown < 60_000, `the window shows ${shown} characters`);
      await settledScreenshot(page, 'history-preview-long-text');

      await card('big-image').click();
      await page.locator('[data-testid="large-image"]').waitFor();
      assert.ok(!(await requests(daemon)).some((r) => r.path === '/clipboard/blobs/big-image'));
      await settledScreenshot(page, 'history-preview-large-image');
      await page.getByRole('button', { name: 'Load image' }).click();
      await page.locator('[data-testid="clipboard-preview"] img[alt="Clipboard Image"]').waitFor();
      assert.ok((await requests(daemon)).some((r) => r.path === '/clipboard/blobs/big-image'));
      await settledScreenshot(page, 'history-preview-image-loaded');

      // A cancelled transfer's reason, with the legacy prefix.
      await card('cancelled-file').click();
      await page.evaluate(() => undefined);
      await daemon.pushEvent('file-transfer', 'file-transfer.status_changed', {
        transferId: 't-1',
        entryId: 'cancelled-file',
        status: 'cancelled',
        reason: 'cancelled:remote_peer',
      });
      await page
        .locator('[data-testid="cancel-reason"]')
        .filter({ hasText: 'The other side cancelled this transfer' })
        .waitFor();
      await settledScreenshot(page, 'history-preview-cancelled');
      assert.deepEqual(errors, []);
    });

    test('shows delivery and resends, and the degraded notice until the index is ready', async () => {
      await daemon.setData('pairedDevices', [
        {
          peerId: 'peer-1',
          deviceName: 'Office PC',
          pairingState: 'paired',
          lastSeenAtMs: null,
          connected: true,
          channel: 'direct',
          connectionAddress: null,
        },
      ]);
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        {
          id: 'sent-1',
          kind: 'text',
          text: 'Shared with the office',
          origin: 'local',
          activeTime: now,
          capturedAt: now,
          isFavorited: false,
          tags: [],
          linkUrls: [],
          linkDomains: [],
          fileSizes: [],
          isDirectory: false,
          imageWidth: null,
          imageHeight: null,
          payloadState: 'Available',
          sourceDevice: null,
          delivery: {
            source: { tag: 'local' },
            deliveries: [
              {
                targetDeviceId: 'peer-1',
                targetDeviceName: 'Office PC',
                status: { tag: 'delivered' },
                reasonDetail: null,
                updatedAtMs: now,
              },
              {
                targetDeviceId: 'peer-2-long-identifier',
                targetDeviceName: null,
                status: { tag: 'unreachable' },
                reasonDetail: null,
                updatedAtMs: now,
              },
            ],
          },
        },
      ]);
      await daemon.setData('search.state', 'degraded');
      await open();
      await card('sent-1').waitFor();
      await page.locator('[data-testid="index-degraded"]').waitFor();
      await page.getByText('Partially synced').waitFor();
      await page.getByRole('button', { name: 'View per-device sync details' }).click();
      await page.getByText('peer offline').first().waitFor();
      await settledScreenshot(page, 'history-delivery-popover');
      await page.getByRole('button', { name: 'Resend to all eligible peers' }).click();
      await page.getByText('Resend dispatched · 1/1 accepted').waitFor();
      const resent = await daemon.getData('clipboard.resent');
      assert.deepEqual(resent, [{ entryId: 'sent-1', peers: null }]);
      // A delivery event refreshes the badge.
      await control(daemon, 'clipboard/delivery', {
        entryId: 'sent-1',
        delivery: {
          source: { tag: 'local' },
          deliveries: [
            {
              targetDeviceId: 'peer-1',
              targetDeviceName: 'Office PC',
              status: { tag: 'delivered' },
              reasonDetail: null,
              updatedAtMs: now,
            },
          ],
        },
      });
      await page.getByText('Synced', { exact: true }).waitFor();
      await control(daemon, 'search/ready');
      await page.locator('[data-testid="index-degraded"]').waitFor({ state: 'detached' });
      assert.deepEqual(errors, []);
    });

    test('an empty answer while locked shows the empty list without an error', async () => {
      await script(daemon, {
        path: '/search/query',
        status: 423,
        body: { code: 'ENCRYPTION_NOT_READY', message: 'locked' },
      });
      await open();
      await page.locator('[data-testid="history-empty"]').filter({ hasText: 'No clipboard items' }).waitFor();
      await settledScreenshot(page, 'history-empty-locked');
      assert.deepEqual(
        errors.filter((e) => !/423|Failed to load resource/.test(e.message)),
        [],
      );
    });

    test('Settings and back restore filters, list, selection and scroll', async () => {
      await control(daemon, 'clipboard/seed', { count: 80 });
      await open();
      await card('seed-0').waitFor();
      await page.getByRole('button', { name: 'Favorites' }).first().click();
      await page.locator('[data-testid="history-empty"]').waitFor();
      await page.getByRole('button', { name: 'Clear all' }).first().click();
      await card('seed-0').waitFor();
      // A keyword every entry matches: the list stays whole, the filter must come back.
      const scroller = page.locator('[data-testid="history-scroller"]');
      await page.getByRole('button', { name: 'Search and filter' }).click();
      const input = page.locator(
        '[data-testid="history-search-popover"] [data-testid="composite-search-input"]',
      );
      await input.fill('entry');
      await input.press('Enter');
      await waitForRequest(
        daemon,
        (r) => r.path === '/search/query' && new URLSearchParams(r.query).get('query') === 'entry',
      );
      // A press outside closes the popover and keeps the keyword (Escape in the box would clear it).
      await preview().click({ position: { x: 12, y: 240 } });
      await input.waitFor({ state: 'detached' });
      await card('seed-0').waitFor();
      await scroller.evaluate((element) => element.scrollTo(0, 1500));
      await page.waitForFunction(
        () => document.querySelector('[data-testid="history-scroller"]').scrollTop >= 1400,
      );
      // Pick a card that lies inside the scrolled view, by its id: the virtual list keeps a few
      // rows above and below the view mounted only until the scroll settles, so a card chosen by
      // its place among the mounted ones can be gone, or another row, by the time it is clicked.
      // The rows of the new place are drawn a frame or more after the scroll: wait for them.
      const id = await (
        await page.waitForFunction(() => {
          const view = document.querySelector('[data-testid="history-scroller"]').getBoundingClientRect();
          const inView = [...document.querySelectorAll('[data-testid="history-card"]')].filter((card) => {
            const box = card.getBoundingClientRect();
            return box.top >= view.top && box.bottom <= view.bottom;
          });
          return inView[1]?.getAttribute('data-entry-id') ?? null;
        })
      ).jsonValue();
      assert.ok(id, 'a card lies inside the scrolled view');
      await card(id).click();
      await preview()
        .and(page.locator(`[data-entry-id="${id}"]`))
        .waitFor();
      const top = await scroller.evaluate((element) => element.scrollTop);
      await page.evaluate(() => {
        history.pushState({}, '', '/settings');
        dispatchEvent(new PopStateEvent('popstate'));
      });
      await page.locator('[data-testid="history-page"]').waitFor({ state: 'detached' });
      await page.evaluate(() => {
        history.pushState({}, '', '/history');
        dispatchEvent(new PopStateEvent('popstate'));
      });
      await page.locator('[data-testid="history-page"]').waitFor();
      await preview()
        .and(page.locator(`[data-entry-id="${id}"]`))
        .waitFor();
      await page
        .waitForFunction(
          (wanted) =>
            Math.abs(document.querySelector('[data-testid="history-scroller"]').scrollTop - wanted) < 40,
          top,
          { timeout: 5000 },
        )
        .catch(async () => {
          const now = await page.locator('[data-testid="history-scroller"]').evaluate((element) => ({
            top: element.scrollTop,
            height: element.scrollHeight,
            view: element.clientHeight,
            rows: element.querySelectorAll('[data-testid="history-card"]').length,
          }));
          assert.fail(
            `scroll ${now.top}, left at ${top} (list ${now.height} px high in a ${now.view} px view, ${now.rows} rows drawn)`,
          );
        });
      // Rows seen before the visit do not play their entrance again.
      assert.equal(
        await page.locator(`[data-entering] [data-testid="history-card"][data-entry-id="${id}"]`).count(),
        0,
      );
      const restoredQueries = (await requests(daemon)).filter((r) => r.path === '/search/query');
      assert.match(restoredQueries.at(-1).query, /query=entry/);
      await page.getByRole('button', { name: 'Search and filter' }).click();
      assert.equal(await input.inputValue(), 'entry');
      await preview().click({ position: { x: 12, y: 240 } });
      await input.waitFor({ state: 'detached' });
      await settledScreenshot(page, 'history-restored');
      assert.deepEqual(errors, []);
    });
  },
);
