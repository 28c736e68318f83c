/* global window -- evaluated inside the page */
// Runs axe-core in a page and keeps the failures the browser tests hold the pages to.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** Rule sets checked: WCAG 2 A and AA and best practice. Contrast is judged by eye, not here. */
const RUN_OPTIONS = {
  runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
  rules: { 'color-contrast': { enabled: false } },
  resultTypes: ['violations'],
};

/** Every violation in the page as `{ id, impact, targets }`. */
export async function axeViolations(page) {
  // Evaluated through the debugging protocol, so the page's content security policy does not apply.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE_SOURCE);
  return page.evaluate(async (options) => {
    const results = await window.axe.run(window.document, options);
    return results.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact,
      targets: violation.nodes.map((node) => node.target.join(' ')),
    }));
  }, RUN_OPTIONS);
}

const ALWAYS_BLOCKING = new Set(['aria-allowed-attr', 'aria-required-children']);

/** The violations a screen may not have: any critical one, and misplaced or missing ARIA structure. */
export async function blockingAxeViolations(page) {
  return (await axeViolations(page)).filter(
    (violation) => violation.impact === 'critical' || ALWAYS_BLOCKING.has(violation.id),
  );
}
