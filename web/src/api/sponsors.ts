/** The public sponsors feed of the product's web site, shown in the About section. */
import { createLogger } from '@/lib/logger';
import { PRODUCT_LINKS } from '@/lib/product-links';

export interface Sponsor {
  id: string;
  name: string;
  url?: string;
  /** Month the sponsorship began, such as 2026-01; not shown. */
  since?: string;
  note?: string;
  avatar?: string;
  tier?: 'gold' | 'regular';
}

export const SPONSORS_TIMEOUT_MS = 8000;

const log = createLogger('sponsors');

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value.length > 0 ? value : undefined;
}

// Only addresses the browser can show or open are kept: the feed is outside our control.
function webAddress(value: unknown): string | undefined {
  const address = text(value);
  if (!address) return undefined;
  try {
    const { protocol } = new URL(address);
    return protocol === 'https:' || protocol === 'http:' ? address : undefined;
  } catch {
    return undefined;
  }
}

function toSponsor(item: unknown): Sponsor | null {
  if (typeof item !== 'object' || item === null) return null;
  const record = item as Record<string, unknown>;
  const id = text(record.id);
  if (!id || typeof record.name !== 'string') return null;
  const sponsor: Sponsor = { id, name: record.name };
  const url = webAddress(record.url);
  if (url) sponsor.url = url;
  const since = text(record.since);
  if (since) sponsor.since = since;
  const note = text(record.note);
  if (note) sponsor.note = note;
  const avatar = webAddress(record.avatar);
  if (avatar) sponsor.avatar = avatar;
  if (record.tier === 'gold' || record.tier === 'regular') sponsor.tier = record.tier;
  return sponsor;
}

/** Parses the feed's reply; anything that is not the feed's shape is an error. */
export function parseSponsorsFeed(body: unknown): Sponsor[] {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    throw new Error('sponsors feed malformed: not an object');
  }
  const items = (body as { items?: unknown }).items;
  if (items === undefined || items === null) return [];
  if (!Array.isArray(items)) throw new Error('sponsors feed malformed: items is not a list');
  return items.map(toSponsor).filter((sponsor): sponsor is Sponsor => sponsor !== null);
}

/**
 * Fetches the sponsors; gives up after 8 s or when `signal` fires. Rejects on a non-success
 * status ("sponsors fetch failed: <status>") and on a malformed reply.
 */
export async function fetchSponsors(
  signal?: AbortSignal,
  fetcher: typeof fetch = (...args) => fetch(...args),
): Promise<Sponsor[]> {
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new Error('sponsors fetch timed out')),
    SPONSORS_TIMEOUT_MS,
  );
  const forward = () => controller.abort(signal?.reason);
  if (signal?.aborted) forward();
  else signal?.addEventListener('abort', forward, { once: true });
  try {
    const response = await fetcher(PRODUCT_LINKS.sponsorsFeed, {
      headers: { Accept: 'application/json' },
      signal: controller.signal,
    });
    if (!response.ok) throw new Error(`sponsors fetch failed: ${response.status}`);
    const items = parseSponsorsFeed(await response.json());
    log.debug({ count: items.length }, 'fetched sponsors');
    return items;
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', forward);
  }
}

/**
 * A sponsor's initials: "?" for a blank name; for a name in plain ASCII the first letters of its
 * first two words, or the first two letters of a single word; otherwise the first character.
 */
export function sponsorInitials(name: string): string {
  const trimmed = name.trim();
  if (trimmed.length === 0) return '?';
  // eslint-disable-next-line no-control-regex
  if (/^[\x00-\x7f]*$/.test(trimmed)) {
    const words = trimmed.split(/\s+/);
    const [first = '', second] = words;
    return (second ? `${first.charAt(0)}${second.charAt(0)}` : first.slice(0, 2)).toUpperCase();
  }
  return Array.from(trimmed)[0] ?? '?';
}
