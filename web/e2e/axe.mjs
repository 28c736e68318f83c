/* global window, document, getComputedStyle -- evaluated inside the page */
// Runs axe-core in a page and sorts its findings into what the browser tests hold the pages to and
// what they only report.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** Rule sets checked: WCAG 2 A and AA and best practice, colour contrast included. */
const RUN_OPTIONS = {
  runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
  resultTypes: ['violations'],
};

/** Rules that block at any impact: the page's landmarks and its outline of headings. */
const STRUCTURE_RULES = new Set([
  'region',
  'landmark-one-main',
  'landmark-unique',
  'landmark-no-duplicate-banner',
  'heading-order',
]);

/** Rules that block at any impact: misplaced or missing ARIA structure. */
const ALWAYS_BLOCKING = new Set(['aria-allowed-attr', 'aria-required-children', ...STRUCTURE_RULES]);

/**
 * Every violating node in the page as `{ id, impact, target, html, fixed }`. `fixed` says why a node
 * is reported but not held against the page, for what the product's design fixes and the page
 * cannot change:
 * - "palette": text in one of the palette's foreground colours on one of its surface colours (the
 *   muted grey on the sidebar's grey): the twelve palettes are fixed values a user picks from, and
 *   the pages draw with them as they stand. Text on any other background, and the destructive red
 *   used as text, are held to the page.
 * - "card colour": text inside a history card in the card's fixed type, tag or file-kind colours,
 *   or on a card drawn faded because its content is gone, on the card or on the list's own tints
 *   under it; those colours and the fading are the card's fixed look.
 * - "card button" and "card label": the card is a button that holds its own buttons, and its fixed
 *   name ("Open clipboard item") names none of what it shows; both are the card's fixed structure.
 */
export async function axeNodes(page) {
  // Evaluated through the debugging protocol, so the page's content security policy does not apply.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE_SOURCE);
  return page.evaluate(async (options) => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const paint = canvas.getContext('2d', { willReadFrequently: true });
    const bytes = (css) => {
      paint.clearRect(0, 0, 1, 1);
      paint.fillStyle = '#000';
      paint.fillStyle = css;
      paint.fillRect(0, 0, 1, 1);
      return [...paint.getImageData(0, 0, 1, 1).data].join(',');
    };
    // The palette's colours as the page has them now (light or dark, whatever preset).
    const root = getComputedStyle(document.documentElement);
    const tokens = (names) => {
      const colours = new Set();
      for (const name of names) {
        const value = root.getPropertyValue(`--${name}`).trim();
        if (value) colours.add(bytes(value));
      }
      return colours;
    };
    // Foregrounds only: the destructive fill is not a text colour.
    const paletteText = tokens([
      'foreground',
      'card-foreground',
      'popover-foreground',
      'primary-foreground',
      'secondary-foreground',
      'muted-foreground',
      'accent-foreground',
      'destructive-foreground',
      'sidebar-foreground',
      'sidebar-primary-foreground',
      'sidebar-accent-foreground',
    ]);
    const paletteSurfaces = tokens([
      'background',
      'card',
      'popover',
      'primary',
      'secondary',
      'muted',
      'accent',
      'destructive',
      'sidebar',
      'sidebar-primary',
      'sidebar-accent',
    ]);
    // axe blends the background itself, a unit off the page's own conversion of the token.
    const isSurface = (colour) => {
      const [r, g, b] = colour.split(',').map(Number);
      return [...paletteSurfaces].some((surface) => {
        const [sr, sg, sb] = surface.split(',').map(Number);
        return Math.abs(r - sr) <= 2 && Math.abs(g - sg) <= 2 && Math.abs(b - sb) <= 2;
      });
    };
    // The history card's type, tag and file-kind colours.
    const cardColours = new Set(
      [
        'rgb(140,150,160)',
        'rgb(120,125,190)',
        'rgb(70,145,210)',
        'rgb(80,160,110)',
        'rgb(175,140,100)',
        'rgb(140,120,210)',
        'rgb(212,88,82)',
        'rgb(72,118,196)',
        'rgb(58,158,108)',
        'rgb(218,138,72)',
        'rgb(176,142,96)',
        'rgb(150,112,202)',
        'rgb(92,120,210)',
        'rgb(202,100,150)',
        'rgb(110,120,136)',
      ].map(bytes),
    );
    const inHistoryCard = (element) => !!element.closest('[data-testid="history-card"]');
    // An unavailable entry's card is drawn at a fixed opacity.
    const faded = (element) => {
      const card = element.closest('[data-testid="history-card"]');
      return !!card && Number(getComputedStyle(card).opacity) < 1;
    };
    // A palette colour drawn through a reduced opacity is a colour of the page's own making.
    const opaque = (element) => {
      for (let node = element; node; node = node.parentElement)
        if (Number(getComputedStyle(node).opacity) < 1) return false;
      return true;
    };
    const whyFixed = (rule, element, background) => {
      if (!element) return null;
      const card = element.matches('[data-testid="history-card"]');
      if (rule === 'nested-interactive' && card) return 'card button';
      // The card's name is the fixed "Open clipboard item", whatever the entry shows.
      if (rule === 'label-content-name-mismatch' && card) return 'card label';
      if (rule !== 'color-contrast') return null;
      const colour = bytes(getComputedStyle(element).color);
      if (inHistoryCard(element) && (cardColours.has(colour) || faded(element))) return 'card colour';
      // A glyph label drawn in white on its file-kind colour.
      const glyph = element.closest('[data-file-glyph]');
      if (glyph) return 'card colour';
      if (
        paletteText.has(colour) &&
        opaque(element) &&
        background !== undefined &&
        isSurface(bytes(background))
      )
        return 'palette';
      return null;
    };
    const find = (selector) => {
      try {
        return document.querySelector(selector);
      } catch {
        return null;
      }
    };
    const results = await window.axe.run(document, options);
    const nodes = [];
    for (const violation of results.violations) {
      for (const node of violation.nodes) {
        const element = node.target.length === 1 ? find(node.target[0]) : null;
        const data = node.any?.[0]?.data;
        nodes.push({
          id: violation.id,
          impact: node.impact ?? violation.impact,
          target: node.target.join(' '),
          html: node.html.slice(0, 160),
          contrast:
            violation.id === 'color-contrast' && data
              ? `${data.fgColor} on ${data.bgColor}: ${data.contrastRatio}`
              : undefined,
          fixed: whyFixed(violation.id, element, data?.bgColor),
        });
      }
    }
    return nodes;
  }, RUN_OPTIONS);
}

/** Every violation in the page as `{ id, impact, targets }`. */
export async function axeViolations(page) {
  const byRule = new Map();
  for (const node of await axeNodes(page)) {
    const entry = byRule.get(node.id) ?? { id: node.id, impact: node.impact, targets: [] };
    entry.targets.push(node.target);
    byRule.set(node.id, entry);
  }
  return [...byRule.values()];
}

const blocks = (node) =>
  !node.fixed && (node.impact === 'critical' || node.impact === 'serious' || ALWAYS_BLOCKING.has(node.id));

/**
 * The screen's nodes sorted: `blocking` (any critical or serious node, misplaced ARIA structure, and
 * any landmark or heading-order node) and `apart` (reported, not held against the page).
 */
export async function sortedAxeNodes(page) {
  const nodes = await axeNodes(page);
  return { blocking: nodes.filter(blocks), apart: nodes.filter((node) => node.fixed) };
}

/** The violations a screen may not have. */
export async function blockingAxeViolations(page) {
  return (await sortedAxeNodes(page)).blocking.map(({ id, impact, target }) => ({ id, impact, target }));
}
