import { describe, expect, it } from 'vitest';
import type { ClipboardEntry as ClipboardEntryDto } from '@/api/daemon/clipboard';
import type { SearchItem } from '@/api/daemon/search';
import {
  formatRelativeTime,
  formatTransferSize,
  parseFileItemsFromUriList,
} from '@/components/clipboard/clipboard-utils';
import {
  clipboardEntryToDisplayItem,
  placeholderToDisplayItem,
  projectClipboardEntry,
  searchResultToDisplayItem,
} from '@/components/history/projections';
import {
  INITIAL_SEARCH_STATE,
  type DisplayClipboardItem,
  type SearchState,
} from '@/components/history/types';
import { capHistorySessionSnapshot } from './history-session';
import {
  canPatchLive,
  growQueryWindow,
  isSearchActive,
  matchesFilter,
  modelToSearchParams,
  prependLiveItem,
  removeLiveItem,
  resolveQueryWindowLimit,
  searchStateToModel,
  shouldRefetchOnSearchStatus,
  type QueryWindow,
} from './liveSearchModel';
import { buildSearchQuery } from '@/api/daemon/search';

const state = (patch: Partial<SearchState>): SearchState => ({ ...INITIAL_SEARCH_STATE, ...patch });
const wire = (patch: Partial<SearchState>, limit = 100) =>
  new URLSearchParams(
    Object.entries(buildSearchQuery(modelToSearchParams(searchStateToModel(state(patch)), limit))).flatMap(
      ([key, value]) => (Array.isArray(value) ? value : [value]).map((v) => [key, String(v)]),
    ),
  ).toString();

describe('search state to request', () => {
  it.each([
    [{}, 'query=&limit=100'],
    [{ submittedQuery: '  hello ' }, 'query=hello&limit=100'],
    [{ activeFilter: 'favorited', tagFilter: 'code' } as const, 'query=&tags=favorited%2Ccode&limit=100'],
    [{ activeFilter: 'richtext' } as const, 'query=&contentTypes=html&limit=100'],
    [{ activeFilter: 'image' } as const, 'query=&tags=image&limit=100'],
    [
      { activeFilter: 'file', extensionFilter: 'pdf' } as const,
      'query=&contentTypes=file&extensions=pdf&limit=100',
    ],
    [
      { sourceFilter: 'peer-1', timeRange: 'last_7d' } as const,
      'query=&sourceDevices=peer-1&timePreset=last_7d&limit=100',
    ],
    [{ timeRange: 'all_time' } as const, 'query=&limit=100'],
  ])('%o sends %s and never an offset', (patch, expected) => {
    expect(wire(patch)).toBe(expected);
  });

  it('counts a search active for any keyword or filter, not for "all" and all time', () => {
    expect(isSearchActive(state({}))).toBe(false);
    expect(isSearchActive(state({ searchQuery: 'typed but not submitted' }))).toBe(false);
    expect(isSearchActive(state({ activeFilter: 'favorited' }))).toBe(true);
    expect(isSearchActive(state({ timeRange: 'today' }))).toBe(true);
    expect(isSearchActive(state({ submittedQuery: ' x ' }))).toBe(true);
  });

  it('grows the window a page at a time and collapses it on any model change', () => {
    const browse = searchStateToModel(state({}));
    let window: QueryWindow | null = null;
    expect(resolveQueryWindowLimit(window, browse, 100)).toBe(100);
    window = growQueryWindow(window, browse, 100);
    expect(window.limit).toBe(200);
    window = growQueryWindow(window, browse, 100);
    expect(window.limit).toBe(300);
    const text = searchStateToModel(state({ activeFilter: 'text' }));
    expect(resolveQueryWindowLimit(window, text, 100)).toBe(100);
    expect(resolveQueryWindowLimit(window, browse, 50)).toBe(50);
  });
});

const item = (id: string, patch: Partial<DisplayClipboardItem> = {}): DisplayClipboardItem => ({
  id,
  type: 'text',
  content: { display_text: id, has_detail: false, size: 1 },
  activeTime: 1,
  ...patch,
});

describe('live patching', () => {
  it.each([
    [{}, true],
    [{ activeFilter: 'text' }, true],
    [{ activeFilter: 'link' }, true],
    [{ activeFilter: 'favorited' }, true],
    [{ submittedQuery: 'word' }, false],
    [{ activeFilter: 'code' }, false],
    [{ activeFilter: 'image' }, false],
    [{ tagFilter: 'custom' }, false],
    [{ sourceFilter: 'peer' }, false],
    [{ extensionFilter: 'md' }, false],
    [{ timeRange: 'today' }, false],
  ] as const)('%o can be patched live: %s', (patch, expected) => {
    expect(canPatchLive(searchStateToModel(state(patch)))).toBe(expected);
  });

  it('keeps an item only when its type and one of the tags match', () => {
    const text = searchStateToModel(state({ activeFilter: 'text' }));
    expect(matchesFilter(item('a'), text)).toBe(true);
    expect(matchesFilter(item('b', { type: 'image', content: null }), text)).toBe(false);
    const links = { query: '', tags: 'link,favorited' };
    expect(matchesFilter(item('c', { contentTags: ['link'] }), links)).toBe(true);
    expect(matchesFilter(item('d', { isFavorited: true }), links)).toBe(true);
    expect(matchesFilter(item('e'), links)).toBe(false);
    expect(matchesFilter(item('f'), { query: '', tags: 'custom' })).toBe(false);
  });

  it('moves a re-copied entry to the top and keeps at most 200', () => {
    const list = Array.from({ length: 200 }, (_, i) => item(`e${i}`));
    const moved = prependLiveItem(list, item('e5', { activeTime: 9 }));
    expect(moved.map((i) => i.id).slice(0, 3)).toEqual(['e5', 'e0', 'e1']);
    expect(moved).toHaveLength(200);
    const grown = prependLiveItem(list, item('new'));
    expect(grown).toHaveLength(200);
    expect(grown[0]!.id).toBe('new');
    expect(grown.at(-1)!.id).toBe('e198');
  });

  it('returns the same list when removing an absent id', () => {
    const list = [item('a')];
    expect(removeLiveItem(list, 'zz')).toBe(list);
    expect(removeLiveItem(list, 'a')).toEqual([]);
  });

  it('refetches on a ready status only while degraded, reading state before status', () => {
    expect(shouldRefetchOnSearchStatus({ status: 'ready' }, 'degraded')).toBe(true);
    expect(shouldRefetchOnSearchStatus({ status: 'ready' }, 'ready')).toBe(false);
    expect(shouldRefetchOnSearchStatus({ state: 'rebuilding', status: 'ready' }, 'degraded')).toBe(false);
    expect(shouldRefetchOnSearchStatus(null, 'degraded')).toBe(false);
  });
});

const dto = (patch: Partial<ClipboardEntryDto>): ClipboardEntryDto => ({
  id: 'x',
  preview: 'p',
  hasDetail: false,
  sizeBytes: 3,
  capturedAt: 1,
  contentType: 'text',
  thumbnailUrl: null,
  isEncrypted: false,
  isFavorited: false,
  updatedAt: 2,
  activeTime: 3,
  fileTransferStatus: null,
  fileTransferReason: null,
  contentTags: [],
  linkUrls: [],
  linkDomains: [],
  fileSizes: [],
  isDirectory: false,
  imageWidth: null,
  imageHeight: null,
  payloadState: 'Available',
  ...patch,
});

const hit = (patch: Partial<SearchItem>): SearchItem => ({
  entryId: 'h',
  contentType: 'text',
  activeTimeMs: 5,
  tags: [],
  textPreview: 'abc',
  charCount: 3,
  mimeType: null,
  fileExtensions: [],
  fileNames: [],
  filePaths: [],
  linkUrls: [],
  sourceDevice: null,
  payloadState: 'Available',
  ...patch,
});

describe('projections', () => {
  it.each([
    ['file', 'file'],
    ['text/uri-list', 'file'],
    ['image/png', 'image'],
    ['RICH_TEXT', 'richtext'],
    ['text/html; charset=utf-8', 'richtext'],
    ['Other', 'unknown'],
    ['text/plain', 'text'],
    ['something-new', 'text'],
  ])('a list record of %s is a %s entry', (contentType, type) => {
    expect(projectClipboardEntry(dto({ contentType })).type).toBe(type);
  });

  it('tags links only for text-like entries and leaves an empty tag list out', () => {
    expect(projectClipboardEntry(dto({ linkUrls: ['https://a.b/'] })).contentTags).toEqual(['link']);
    expect(
      projectClipboardEntry(dto({ contentType: 'image', linkUrls: ['https://a.b/'] })).contentTags,
    ).toBeUndefined();
    expect(
      projectClipboardEntry(dto({ contentType: 'file', contentTags: ['link', 'code'] })).contentTags,
    ).toEqual(['link', 'code']);
    const entry = projectClipboardEntry(dto({ payloadState: 'Lost', linkUrls: ['u'], linkDomains: ['d'] }));
    expect(entry.isUnavailable).toBe(true);
    expect(clipboardEntryToDisplayItem(entry).content).toEqual({
      display_text: 'p',
      has_detail: false,
      size: 3,
      link_urls: ['u'],
      link_domains: ['d'],
    });
  });

  it('parses a URI list: file paths, drive letters, other schemes and missing files', () => {
    const files = parseFileItemsFromUriList(
      ' file:///home/u/My%20Doc.pdf \n\nFILE:///C:/Users/u/a.txt\nhttps://host/dir/b%C3%A9.png/\nmorves-missing:///lost.bin?size=3&reason=cancelled\nplain/name',
    );
    expect(files).toEqual([
      { name: 'My Doc.pdf', path: '/home/u/My Doc.pdf', missing: false },
      { name: 'a.txt', path: 'C:/Users/u/a.txt', missing: false },
      { name: 'bé.png', path: null, missing: false },
      { name: 'lost.bin', path: null, missing: true },
      { name: 'name', path: null, missing: false },
    ]);
    const entry = projectClipboardEntry(
      dto({ contentType: 'file', preview: 'file:///a/x.md', fileSizes: null as never }),
    );
    expect(entry.content).toEqual({
      file_names: ['x.md'],
      file_sizes: [],
      file_paths: ['/a/x.md'],
      file_missing: [false],
    });
  });

  it.each([
    [hit({ charCount: 201, textPreview: 'a'.repeat(200) }), true],
    [hit({ charCount: 3, textPreview: 'abc' }), false],
    [hit({ charCount: 2, textPreview: '😀😀' }), false],
    [hit({ charCount: null }), false],
    [hit({ charCount: 500, payloadState: 'Lost' }), false],
  ])('a search hit needs its detail loaded: %#', (input, expected) => {
    const content = searchResultToDisplayItem(input).content as { has_detail: boolean };
    expect(content.has_detail).toBe(expected);
  });

  it('projects hits by type, tags and files', () => {
    const file = searchResultToDisplayItem(
      hit({
        contentType: 'file',
        fileNames: ['a', 'b'],
        filePaths: ['/a'],
        tags: ['directory', 'favorited'],
      }),
    );
    expect(file).toMatchObject({
      type: 'file',
      isDirectory: true,
      isFavorited: true,
      content: { file_names: ['a', 'b'], file_sizes: [-1, -1], file_paths: ['/a'] },
    });
    expect(searchResultToDisplayItem(hit({ contentType: 'image' })).content).toBeNull();
    expect(searchResultToDisplayItem(hit({ contentType: 'html', textPreview: null })).content).toBeNull();
    expect(
      searchResultToDisplayItem(hit({ contentType: 'image', linkUrls: ['u'], tags: ['code'] })).contentTags,
    ).toEqual(['link', 'code']);
    expect(searchResultToDisplayItem(hit({ contentType: 'weird' as never })).type).toBe('text');
  });

  it('shows a placeholder with its sender and size', () => {
    const t = (key: string, options?: Record<string, unknown>) =>
      `${key}${options ? JSON.stringify(options) : ''}`;
    const members = [{ peerId: 'p1', deviceName: 'Laptop' }] as never;
    const one = placeholderToDisplayItem(
      {
        entryId: 'e',
        attemptId: null,
        fromDevice: 'p1',
        totalBytes: 1536,
        filenames: ['a.zip'],
        createdAt: 7,
      },
      members,
      t,
    );
    expect(one).toMatchObject({
      id: 'e',
      type: 'file',
      activeTime: 7,
      device: 'Laptop',
      content: { file_names: ['a.zip'], file_sizes: [1536] },
    });
    expect(one.textPreview).toBe('clipboard.transfer.incomingWithSize{"size":"1.5 KB"}');
    const none = placeholderToDisplayItem(
      { entryId: 'f', attemptId: null, fromDevice: 'x', totalBytes: null, filenames: [], createdAt: 1 },
      members,
      t,
    );
    expect(none.content).toBeNull();
    expect(none.device).toBeUndefined();
    expect(none.textPreview).toBe('clipboard.transfer.incoming');
  });

  it.each([
    [0, '0 B'],
    [5, '5.0 B'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [5 * 1024 ** 4, '5120 GB'],
  ])('formats %d bytes as %s', (bytes, text) => expect(formatTransferSize(bytes)).toBe(text));

  it.each([
    [10_000, 'just now'],
    [5 * 60_000, '5m'],
    [3 * 3_600_000, '3h'],
    [49 * 3_600_000, '2d'],
  ])('the compact relative time of %d ms ago is %s', (ago, text) =>
    expect(formatRelativeTime(1e12 - ago, 1e12)).toBe(text),
  );
});

describe('session snapshot caps', () => {
  const live = (count: number) => ({
    model: { query: '' },
    items: Array.from({ length: count }, (_, i) => item(`e${i}`)),
    total: count,
    hasMore: false,
    state: 'ready' as const,
  });
  it('keeps 100 items and seen ids; a selection beyond them is stored without scroll state', () => {
    const snapshot = capHistorySessionSnapshot({
      searchState: INITIAL_SEARCH_STATE,
      live: live(150),
      selectedId: 'e120',
      seenIds: Array.from({ length: 150 }, (_, i) => `e${i}`),
      scrollState: { ranges: [], scrollTop: 900 },
    });
    expect(snapshot.live!.items).toHaveLength(100);
    expect(snapshot.seenIds).toHaveLength(100);
    expect(snapshot.selectedId).toBeNull();
    expect(snapshot.scrollState).toBeNull();
    const kept = capHistorySessionSnapshot({
      ...snapshot,
      live: live(150),
      selectedId: 'e3',
      scrollState: { ranges: [], scrollTop: 5 },
    });
    expect(kept.selectedId).toBe('e3');
    expect(kept.scrollState).toEqual({ ranges: [], scrollTop: 5 });
  });
});
