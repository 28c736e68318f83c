import { describe, expect, it } from 'vitest';
import {
  buildAllCandidates,
  buildCandidates,
  buildChips,
  buildSyntaxSuggestions,
  defaultSearchTagOptions,
  matchRank,
  mergeSearchTagOptions,
  parseBuffer,
  type SearchModelContext,
} from './composite-search-model';
import {
  detectCodeLanguage,
  fileGlyphColour,
  fileGlyphExtension,
  fileNameFromPreview,
  isMaskedText,
  linkTitle,
  summaryLines,
} from './card-model';
import { resendErrorText, shortId, summarizeDelivery } from './delivery-model';
import { ResendInFlightStore } from '@/hooks/history/history-services';
import {
  composeOrderedItems,
  decideSelection,
  focusFollowsRemoval,
} from '@/pages/HistoryPage/useHistoryController';
import {
  noteNewContent,
  promotedEntryId,
  readDeleteConfirmationEnabled,
  setDeleteConfirmationEnabled,
  DELETE_CONFIRMATION_STORAGE_KEY,
  type Promotion,
} from './entry-actions';
import type { EntryDeliveryView } from '@/api/clipboard-delivery';
import type { DisplayClipboardItem } from './types';

const t = (key: string) => key.split('.').pop()!;
const context = (patch: Partial<SearchModelContext> = {}): SearchModelContext => ({
  t,
  sourceOptions: [{ id: 'peer-1', name: 'Work Laptop', kind: 'p2p' }],
  tagOptions: defaultSearchTagOptions,
  selection: { type: 'all', tag: null, source: null, time: 'all_time', extension: null },
  ...patch,
});

describe('composite search box model', () => {
  it.each([
    ['type:image ', { kind: 'token', dimension: 'type', partial: 'image', committed: true }],
    ['  TYPE:im', { kind: 'token', dimension: 'type', partial: 'im', committed: false }],
    ['#LINK ', { kind: 'token', dimension: 'tag', partial: 'LINK', committed: true }],
    ['from:', { kind: 'token', dimension: 'source', partial: '', committed: false }],
    ['ext:md', { kind: 'token', dimension: 'extension', partial: 'md', committed: false }],
    ['https://example.com', { kind: 'query', text: 'https://example.com' }],
    ['hello type:text', { kind: 'query', text: 'hello type:text' }],
    ['type: ', { kind: 'token', dimension: 'type', partial: '', committed: false }],
  ])('parses %j', (buffer, expected) => expect(parseBuffer(buffer)).toEqual(expected));

  it('ranks exact, prefix and substring matches and leaves the rest out', () => {
    expect(matchRank('', ['x'])).toBe(0);
    expect(matchRank('CODE', ['code'])).toBe(0);
    expect(matchRank('co', ['code'])).toBe(1);
    expect(matchRank('od', ['code'])).toBe(2);
    expect(matchRank('zz', ['code'])).toBeNull();
  });

  it('sorts tags by rank, then count, then their order', () => {
    const tagOptions = mergeSearchTagOptions([
      { tagId: 'code', count: 2, isBuiltin: true },
      { tagId: 'cocoa', count: 9, isBuiltin: false },
      { tagId: 'deco', count: 50, isBuiltin: false },
    ]);
    expect(tagOptions.map((o) => o.id)).toEqual([
      'link',
      'code',
      'favorited',
      'image',
      'directory',
      'cocoa',
      'deco',
    ]);
    const ids = buildCandidates('tag', 'c', context({ tagOptions })).map((c) => c.value);
    expect(ids).toEqual(['cocoa', 'code', 'deco', 'directory']);
    const empty = buildCandidates('tag', '', context({ tagOptions })).map((c) => c.value);
    expect(empty.slice(0, 3)).toEqual(['deco', 'cocoa', 'code']);
  });

  it('offers syntax hints for a typed prefix of a key', () => {
    expect(buildSyntaxSuggestions('t', t).map((s) => s.hint)).toEqual(['type:', 'time:']);
    expect(buildSyntaxSuggestions(' F', t).map((s) => s.hint)).toEqual(['from:']);
    expect(buildSyntaxSuggestions('', t)).toEqual([]);
  });

  it('builds chips in dimension order, with "Source" for a device that left', () => {
    const chips = buildChips(
      context({
        selection: { type: 'image', tag: 'link,code', source: 'gone', time: 'today', extension: 'md' },
      }),
    );
    expect(chips.map((c) => [c.dimension, c.label])).toEqual([
      ['type', 'image'],
      ['tag', '#link, #code'],
      ['source', 'label'],
      ['time', 'today'],
      ['extension', '.md'],
    ]);
    expect(
      buildChips(
        context({
          selection: { type: 'favorited', tag: null, source: null, time: 'all_time', extension: null },
        }),
      ),
    ).toEqual([]);
    expect(buildAllCandidates('work', context()).map((c) => c.id)).toEqual(['cand-source-peer-1']);
  });
});

describe('cards', () => {
  it.each([
    ['<?php echo 1;', 'PHP'],
    ['#!/bin/bash\necho hi', 'Shell'],
    ['fn main() -> i32 { 0 }', 'Rust'],
    ['package main\nfunc main() {}', 'Go'],
    ['def run(x):\n  pass', 'Python'],
    ['const a: string = "x"', 'TypeScript'],
    ['public static void main', 'Java'],
    ['#include <stdio.h>', 'C++'],
    ['select * from t', 'SQL'],
    ['{ "a": 1 }', 'JSON'],
    ['<div>x</div>', 'HTML'],
    ['.a { color: red; }', 'CSS'],
    ['[1, 2].map((x) => x * 2)', 'JavaScript'],
    ['plain words', null],
  ])('detects the language of %j', (code, name) => expect(detectCodeLanguage(code)).toBe(name));

  it('labels and colours file glyphs by extension', () => {
    expect(['a.pdf', 'README', '.bashrc', 'trail.', 'x.jpeg'].map(fileGlyphExtension)).toEqual([
      'PDF',
      'FILE',
      'FILE',
      'FILE',
      'JPEG',
    ]);
    expect(fileGlyphColour('PDF')).toBe('rgb(212,88,82)');
    expect(fileGlyphColour('XYZ')).toBe('rgb(140,150,160)');
  });

  it('summarises texts, links and preview names', () => {
    expect(summaryLines(' a \r\n\n b\u2028c ')).toEqual(['a', 'b', 'c']);
    expect(isMaskedText(' ••••·* ')).toBe(true);
    expect(isMaskedText('•••••')).toBe(false);
    expect(linkTitle('https://example.com/')).toBe('example.com');
    expect(linkTitle('https://example.com/a/b')).toBe('example.com/a/b');
    expect(linkTitle('not a url')).toBe('not a url');
    expect(fileNameFromPreview(' C:\\dir\\My%20File.txt\\ ')).toBe('My File.txt');
  });

  it('reads the delete preference as on unless it says "false"', () => {
    const store = new Map<string, string>();
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
    };
    expect(readDeleteConfirmationEnabled(storage)).toBe(true);
    setDeleteConfirmationEnabled(false, storage);
    expect(store.get(DELETE_CONFIRMATION_STORAGE_KEY)).toBe('false');
    expect(readDeleteConfirmationEnabled(storage)).toBe(false);
    store.set(DELETE_CONFIRMATION_STORAGE_KEY, 'no');
    expect(readDeleteConfirmationEnabled(storage)).toBe(true);
    const broken = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    };
    expect(readDeleteConfirmationEnabled(broken)).toBe(true);
    expect(() => setDeleteConfirmationEnabled(false, broken)).not.toThrow();
  });
});

const view = (...tags: string[]): EntryDeliveryView => ({
  entryId: 'e',
  source: { tag: 'local' },
  deliveries: tags.map((tag, i) => ({
    targetDeviceId: `d${i}`,
    targetDeviceName: null,
    status: (tag === 'failed' ? { tag, reason: 'io' } : { tag }) as never,
    reasonDetail: null,
    updatedAtMs: null,
  })),
});

describe('delivery', () => {
  it.each([
    [['delivered', 'duplicate'], 'synced'],
    [['failed', 'failed'], 'failed'],
    [['failed', 'delivered'], 'partial'],
    [['superseded'], 'superseded'],
    [['superseded', 'pending'], 'partial'],
    [['unreachable', 'delivered'], 'partial'],
    [['unreachable', 'unreachable'], 'waiting'],
    [['delivered', 'pending'], 'syncing'],
    [['unreachable', 'pending'], 'waiting'],
    [['pending'], 'pending'],
    [[], null],
  ])('%j summarises as %s', (tags, summary) => expect(summarizeDelivery(view(...tags))).toBe(summary));

  it('has no summary for a legacy entry', () => {
    expect(summarizeDelivery({ ...view('delivered'), source: { tag: 'historical' } })).toBeNull();
  });

  it('translates resend errors by code', () => {
    const tr = (key: string, options?: Record<string, unknown>) => `${key}|${JSON.stringify(options ?? {})}`;
    expect(
      resendErrorText(
        { code: 'ENTRY_NOT_RESENDABLE', reason: 'payloadLost', entryId: 'abcdefghijkl' },
        'x',
        tr,
      ),
    ).toBe('delivery.resend.error.notResendable.payloadLost|{"entryIdShort":"abcdefgh…"}');
    expect(resendErrorText({ code: 'TARGET_NOT_TRUSTED', deviceId: 'dev-1' }, 'x', tr)).toBe(
      'delivery.resend.error.targetNotTrusted|{"device":"dev-1"}',
    );
    expect(resendErrorText({ code: 'DISPATCH', message: 'boom' }, 'x', tr)).toBe(
      'delivery.resend.error.internal|{"message":"boom"}',
    );
    expect(resendErrorText(new Error('odd'), 'x', tr)).toBe(
      'delivery.resend.error.internal|{"message":"odd"}',
    );
    expect(shortId('0123456789')).toBe('0123456789');
  });

  it('keeps whole-entry and single-device resends of one entry apart', () => {
    const store = new ResendInFlightStore();
    expect(store.beginEntry('e')).toBe(true);
    expect(store.beginEntry('e')).toBe(false);
    expect(store.beginPeer('e', 'd1')).toBe(false);
    expect(store.beginPeer('other', 'd1')).toBe(true);
    store.endEntry('e');
    expect(store.beginPeer('e', 'd1')).toBe(true);
    expect(store.beginPeer('e', 'd2')).toBe(true);
    expect(store.beginPeer('e', 'd1')).toBe(false);
    expect(store.beginEntry('e')).toBe(false);
    store.endPeer('e', 'd1');
    store.endPeer('e', 'd2');
    expect(store.beginEntry('e')).toBe(true);
  });
});

const row = (id: string, isFavorited = false): DisplayClipboardItem => ({
  id,
  type: 'text',
  content: null,
  activeTime: 0,
  isFavorited,
});

describe('list order and selection', () => {
  it('applies favourite overrides and floats the copied entry to the front', () => {
    const base = ['a', 'b', 'c', 'd', 'e'].map((id) => row(id));
    const ordered = composeOrderedItems(base, new Map([['c', true]]), 'e');
    expect(ordered.map((i) => i.id)).toEqual(['e', 'a', 'b', 'c', 'd']);
    expect(ordered[3]!.isFavorited).toBe(true);
    expect(composeOrderedItems(base, new Map(), 'a')).toBe(base);
  });

  it.each([
    ['selects the first entry when nothing is selected', null, null, ['a', 'b'], 'a'],
    ['keeps a selection still in the list', 'b', ['a', 'b'], ['a', 'b', 'c'], 'b'],
    ['falls to the first when the selection left', 'b', ['a', 'b'], ['a', 'c'], 'a'],
    ['follows a new entry on top of a selected first', 'a', ['a', 'b'], ['n', 'a', 'b'], 'n'],
    ['stays on the third when a new entry arrives', 'c', ['a', 'b', 'c'], ['n', 'a', 'b', 'c'], 'c'],
    ['does not follow an old entry moved to the top', 'a', ['a', 'b'], ['b', 'a'], 'a'],
    ['selects nothing in an empty list', 'a', ['a'], [], null],
  ])('%s', (_name, current, previous, next, expected) => {
    expect(
      decideSelection(
        current,
        previous ? previous.map((id) => row(id)) : null,
        next.map((id) => row(id)),
      ),
    ).toBe(expected);
  });
});

describe('the copied entry on top', () => {
  const ids = (...list: string[]) => list.map((id) => ({ id }));
  it.each<[string, Promotion | null, string[], string[], string | null]>([
    ['nothing copied, nothing promoted', null, ['c'], ['a', 'b'], null],
    ['a copy of the promoted entry itself keeps it', { id: 'a', newer: [] }, ['a'], ['a', 'b'], 'a'],
    ['a newer capture not listed yet keeps it for now', { id: 'a', newer: [] }, ['c'], ['b', 'a'], 'a'],
    ['a newer capture once listed ends it', { id: 'a', newer: [] }, ['c'], ['c', 'b', 'a'], null],
    [
      'a peer entry, then the promoted one again, keeps it',
      { id: 'a', newer: [] },
      ['p', 'a'],
      ['p', 'a'],
      'a',
    ],
    ['any newer capture listed ends it', { id: 'a', newer: [] }, ['c', 'd'], ['c', 'a'], null],
  ])('%s', (_name, promotion, captured, listed, expected) => {
    const after = captured.reduce<Promotion | null>((current, id) => noteNewContent(current, id), promotion);
    expect(promotedEntryId(after, ids(...listed))).toBe(expected);
  });

  it('keeps the same promotion object when nothing changes', () => {
    const promotion: Promotion = { id: 'a', newer: [] };
    expect(noteNewContent(promotion, 'a')).toBe(promotion);
  });
});

describe('where the focus is when an entry is removed', () => {
  function page() {
    document.body.innerHTML = `
      <div data-testid="history-card" data-entry-id="gone"><button data-action="copy"></button></div>
      <div data-testid="history-card" data-entry-id="kept"><button data-action="copy"></button></div>
      <div data-testid="clipboard-action-bar"><button data-action="delete"></button></div>
      <div role="alertdialog"><button>Delete</button></div>
      <input data-testid="composite-search-input" />`;
    return (selector: string) => document.querySelector(selector);
  }

  it.each([
    ['nowhere (the page body)', 'body', true],
    ['the removed card', '[data-entry-id="gone"]', true],
    ['a button of the removed card', '[data-entry-id="gone"] button', true],
    ['the action bar, rebuilt for the next selection', '[data-testid="clipboard-action-bar"] button', true],
    ['the closing delete dialog', '[role="alertdialog"] button', true],
    ['another card', '[data-entry-id="kept"]', false],
    ["another card's button", '[data-entry-id="kept"] button', false],
    ['the search box', 'input', false],
  ])('on %s: follows the selection = %s', (_where, selector, follows) => {
    const find = page();
    expect(focusFollowsRemoval('gone', find(selector))).toBe(follows);
  });
});
