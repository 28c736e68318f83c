/* global document -- evaluated inside the page */
// The counts a page shows are the entries' own while entries come and go: a text captured while
// History is open shows its whole character count in its live row, the same as after a reload, and
// the quick panel's counter equals the rows it lists through live captures, a delete and a search.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { QUICK_PANEL_COMMANDS, newShellPage, showQuickPanel } from '../browser.mjs';
import { control, shellCommands, standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const MINUTE = 60_000;

/** About 2 MB of UTF-8 whose characters are not its bytes: a count by bytes would show. */
function bigText() {
  const line = 'Grüße aus Köln, 東京 und São Paulo: Übersetzung №';
  const parts = [];
  let bytes = 0;
  for (let i = 0; bytes < 2_000_000; i += 1) {
    const part = `${line}${i}\n`;
    parts.push(part);
    bytes += Buffer.byteLength(part);
  }
  const text = parts.join('');
  return { text, chars: [...text].length, bytes };
}

describe(
  'counts of live entries against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });

    after(async () => {
      await closePageRig({ shim, daemon, browser });
    });

    test('a 2 MB capture shows its whole count live and after a reload; the panel counts the rows it lists', async () => {
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        entry({ id: 'c-1', text: 'first entry: git status', activeTime: now - 1 * MINUTE }),
        entry({ id: 'c-2', text: 'second entry', activeTime: now - 2 * MINUTE }),
        entry({ id: 'c-3', text: 'third entry', activeTime: now - 3 * MINUTE }),
      ]);
      shim.setCommands({ ...shellCommands(daemon), ...QUICK_PANEL_COMMANDS });
      const history = await newShellPage(browser, { viewport: { width: 1100, height: 720 } });
      const panel = await newShellPage(browser, {
        label: 'quick-panel',
        viewport: { width: 800, height: 452 },
      });
      try {
        const card = (id) => history.page.locator(`[data-testid="history-card"][data-entry-id="${id}"]`);
        await history.page.goto(`${shim.origin}/history`);
        await card('c-3').waitFor({ timeout: 15_000 });

        await showQuickPanel(shim, panel.page);
        const rows = panel.page.locator('[data-testid="quick-panel-row"]');
        const counter = panel.page.getByText(/^\d+ items?$/);
        /** Waits until the panel lists `count` rows and its counter says as many. */
        const panelShows = async (count) => {
          await panel.page.waitForFunction(
            (want) => document.querySelectorAll('[data-testid="quick-panel-row"]').length === want,
            count,
            { timeout: 15_000 },
          );
          await counter.filter({ hasText: count === 1 ? '1 item' : `${count} items` }).waitFor();
          assert.equal(await rows.count(), count);
        };
        await panelShows(3);

        // A text longer than the preview, captured while both pages are open.
        const big = bigText();
        assert.notEqual(big.chars, big.bytes);
        await control(daemon, 'clipboard/capture', { id: 'big', text: big.text });
        const label = `${big.chars} chars`;
        await card('big').getByText(label, { exact: true }).waitFor({ timeout: 15_000 });
        await panelShows(4);

        await control(daemon, 'clipboard/capture', { id: 'small', text: 'a short capture' });
        await card('small').getByText('15 chars', { exact: true }).waitFor({ timeout: 15_000 });
        await panelShows(5);

        // A delete from the panel's own row menu.
        await rows.filter({ hasText: 'second entry' }).click({ button: 'right' });
        await panel.page.getByRole('menuitem', { name: 'Delete' }).click();
        await panelShows(4);
        assert.equal(await rows.filter({ hasText: 'second entry' }).count(), 0);

        // A search narrows the rows and the counter with them.
        await panel.page.getByRole('combobox', { name: 'Search and filter' }).fill('entry');
        await panelShows(2);

        // The live row's count is the one a fresh list shows.
        await history.page.reload();
        await card('big').getByText(label, { exact: true }).waitFor({ timeout: 15_000 });
      } finally {
        await history.context.close();
        await panel.context.close();
      }
    });
  },
);
