import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, failure, startDaemonHarness, type SentRequest } from '@/test/daemon-harness';
import { setLogSink, type LogLevel } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import { createAppStore } from '@/store';
import type { DaemonWsEvent } from '@/lib/daemon-ws';
import { INITIAL_SEARCH_STATE } from '@/components/history/types';
import { loadClipboardPreview } from '@/components/clipboard/preview/preview-loader';
import { ClipboardPreviewCache } from './history-services';
import { searchStateToModel } from './liveSearchModel';
import { addsToTotal, canSeedFromSnapshot, useLiveSearch } from './useLiveSearch';
import { QUERY_DEBOUNCE_MS, useHistoryData, useSearchState } from './useHistoryData';
import { readHistorySessionSnapshot } from './history-session';
import { lacksEntryId } from './useClipboardEventStream';

type Harness = ReturnType<typeof startDaemonHarness>;
let harness: Harness;
let logs: { level: LogLevel; message: string }[];
let searchAnswer: (request: SentRequest) => Response | Promise<Response>;
let encryptionAnswer: () => Response | Promise<Response>;

const listRecord = (id: string, patch: Record<string, unknown> = {}) => ({
  id,
  preview: `text ${id}`,
  hasDetail: false,
  sizeBytes: 4,
  capturedAt: 1,
  contentType: 'text',
  thumbnailUrl: null,
  isEncrypted: false,
  isFavorited: false,
  updatedAt: 1,
  activeTime: 1,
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
let localList: unknown[] = [];

const hits = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    entryId: `h${i}`,
    contentType: 'text',
    activeTimeMs: 1,
    tags: [],
    textPreview: `hit ${i}`,
    charCount: 5,
    mimeType: null,
    fileExtensions: [],
    fileNames: [],
    filePaths: [],
    linkUrls: [],
    sourceDevice: null,
    payloadState: 'Available',
  }));

beforeEach(() => {
  searchAnswer = () => envelope({ items: hits(3), total: 3, hasMore: true, state: 'ready' });
  encryptionAnswer = () => envelope({ initialized: false, sessionReady: false });
  localList = [];
  harness = startDaemonHarness((request) => {
    const path = request.url.pathname;
    if (path === '/encryption/state') return encryptionAnswer();
    if (path === '/search/query') return searchAnswer(request);
    if (path === '/clipboard/entries') return envelope(localList);
    return envelope(null);
  });
  store = createAppStore();
  logs = [];
  setLogSink((level, message) => logs.push({ level, message }));
});
afterEach(() => {
  vi.useRealTimers();
  harness.stop();
});

const query = (request: SentRequest) => {
  const params = new URLSearchParams(request.url.search);
  params.delete('auth');
  return `?${params.toString()}`;
};
const searches = () => harness.sent.filter((r) => r.url.pathname === '/search/query');

let store: ReturnType<typeof createAppStore>;
function wrapper({ children }: { children: ReactNode }) {
  return <Provider store={store}>{children}</Provider>;
}

function captureClipboardTopic() {
  const callbacks: ((event: DaemonWsEvent) => void)[] = [];
  const ws = pageServices().daemonWs;
  const original = ws.subscribe.bind(ws);
  vi.spyOn(ws, 'subscribe').mockImplementation((topics, callback) => {
    if (topics.includes('clipboard')) callbacks.push(callback);
    return original(topics, callback);
  });
  return (eventType: string, payload: unknown) =>
    act(() => {
      for (const callback of callbacks)
        callback({ topic: 'clipboard', eventType, ts: 1, sessionId: null, payload });
    });
}

describe('the live list', () => {
  it('browses with an empty query and grows by a page with an unchanged model', async () => {
    const model = searchStateToModel(INITIAL_SEARCH_STATE);
    const { result, rerender } = renderHook(({ m }) => useLiveSearch(m, null, 100), {
      wrapper,
      initialProps: { m: model },
    });
    await waitFor(() => expect(result.current.items).toHaveLength(3));
    expect(query(searches()[0]!)).toBe('?query=&limit=100');
    act(() => result.current.growWindow());
    await waitFor(() => expect(searches().at(-1)!.url.searchParams.get('limit')).toBe('200'));
    act(() => result.current.growWindow());
    await waitFor(() => expect(searches().at(-1)!.url.searchParams.get('limit')).toBe('300'));
    rerender({ m: searchStateToModel({ ...INITIAL_SEARCH_STATE, activeFilter: 'text' }) });
    await waitFor(() => expect(query(searches().at(-1)!)).toBe('?query=&contentTypes=text&limit=100'));
    expect(searches().every((r) => !r.url.searchParams.has('offset'))).toBe(true);
  });

  it('leaves an empty list on 423 without an error and warns on 503', async () => {
    searchAnswer = () => failure(423, { code: 'ENCRYPTION_NOT_READY', message: 'locked' });
    const { result, unmount } = renderHook(
      () => useLiveSearch(searchStateToModel(INITIAL_SEARCH_STATE), null, 100),
      { wrapper },
    );
    await waitFor(() => expect(result.current.total).toBe(0));
    expect(result.current).toMatchObject({ items: [], total: 0, hasMore: false, state: 'ready' });
    expect(logs.filter((l) => l.level === 'error' || l.level === 'warn').map((l) => l.message)).not.toContain(
      'Live search query failed',
    );
    expect(logs.some((l) => l.level === 'error')).toBe(false);
    unmount();
    searchAnswer = () => failure(503, { code: 'SERVICE_UNAVAILABLE', message: 'rebuilding' });
    const second = renderHook(() => useLiveSearch(searchStateToModel(INITIAL_SEARCH_STATE), null, 100), {
      wrapper,
    });
    await waitFor(() => expect(second.result.current.total).toBe(0));
    expect(logs.map((l) => l.message)).toContain(
      'Live search unavailable: search index rebuilding or not ready',
    );
  });

  it('puts a local capture on top, refetches for a keyword, and drops an image under "text"', async () => {
    const push = captureClipboardTopic();
    const { result, rerender } = renderHook(({ m }) => useLiveSearch(m, null, 100), {
      wrapper,
      initialProps: { m: searchStateToModel(INITIAL_SEARCH_STATE) },
    });
    await waitFor(() => expect(result.current.items).toHaveLength(3));
    localList = [listRecord('new'), listRecord('h1', { preview: 'copied again' })];
    push('clipboard.new_content', { entryId: 'new', origin: 'local' });
    await waitFor(() => expect(result.current.items[0]!.id).toBe('new'));
    expect(result.current.items).toHaveLength(4);

    rerender({ m: searchStateToModel({ ...INITIAL_SEARCH_STATE, activeFilter: 'text' }) });
    await waitFor(() => expect(searches()).toHaveLength(2));
    localList = [listRecord('img', { contentType: 'image' })];
    await new Promise((resolve) => setTimeout(resolve, 320));
    push('clipboard.new_content', { entryId: 'img', origin: 'local' });
    await waitFor(() =>
      expect(harness.sent.filter((r) => r.url.pathname === '/clipboard/entries')).toHaveLength(2),
    );
    expect(result.current.items.map((i) => i.id)).not.toContain('img');

    rerender({ m: searchStateToModel({ ...INITIAL_SEARCH_STATE, submittedQuery: 'word' }) });
    await waitFor(() => expect(searches()).toHaveLength(3));
    localList = [listRecord('kw')];
    await new Promise((resolve) => setTimeout(resolve, 320));
    push('clipboard.new_content', { entryId: 'kw', origin: 'local' });
    await waitFor(() => expect(searches()).toHaveLength(4));
  });

  it('counts a long capture by the search figure, never by its preview, and by none when the search cannot say', async () => {
    const push = captureClipboardTopic();
    const { result } = renderHook(() => useLiveSearch(searchStateToModel(INITIAL_SEARCH_STATE), null, 100), {
      wrapper,
    });
    await waitFor(() => expect(result.current.items).toHaveLength(3));
    const cut = 'ü'.repeat(200);
    localList = [
      listRecord('long', { preview: cut, hasDetail: true, sizeBytes: 2_000_000 }),
      listRecord('longer', { preview: cut, hasDetail: true, sizeBytes: 3_000_000 }),
      listRecord('short', { preview: 'short words', sizeBytes: 11 }),
    ];
    const newest = { ...hits(1)[0]!, entryId: 'long', textPreview: cut, charCount: 1_000_000 };
    searchAnswer = (request) =>
      new URLSearchParams(request.url.search).get('limit') === '50'
        ? envelope({ items: [newest], total: 4, hasMore: false, state: 'ready' })
        : envelope({ items: hits(3), total: 3, hasMore: true, state: 'ready' });
    push('clipboard.new_content', { entryId: 'long', origin: 'local' });
    await waitFor(() => expect(result.current.items[0]!.id).toBe('long'));
    expect(result.current.items[0]!.content).toMatchObject({ char_count: 1_000_000, has_detail: true });

    // A short text is its own preview: the search is not asked.
    const asked = searches().length;
    await new Promise((resolve) => setTimeout(resolve, 320));
    push('clipboard.new_content', { entryId: 'short', origin: 'local' });
    await waitFor(() => expect(result.current.items[0]!.id).toBe('short'));
    expect(searches()).toHaveLength(asked);

    searchAnswer = () => failure(503, { code: 'SERVICE_UNAVAILABLE', message: 'rebuilding' });
    await new Promise((resolve) => setTimeout(resolve, 320));
    push('clipboard.new_content', { entryId: 'longer', origin: 'local' });
    await waitFor(() => expect(result.current.items[0]!.id).toBe('longer'));
    expect(result.current.items[0]!.content).not.toHaveProperty('char_count');
    expect(searches()).toHaveLength(asked + 1);
  });

  it('keeps its total with the rows it lists: captures, captures again and removals', async () => {
    const push = captureClipboardTopic();
    const model = searchStateToModel(INITIAL_SEARCH_STATE);
    const { result } = renderHook(() => useLiveSearch(model, null, 100), { wrapper });
    await waitFor(() => expect(result.current.total).toBe(3));
    localList = [
      listRecord('new', { capturedAt: 5, activeTime: 5 }),
      listRecord('h1', { capturedAt: 1, activeTime: 6 }),
      // An entry further down, beyond the rows asked for, copied again.
      listRecord('older', { capturedAt: 1, activeTime: 7 }),
    ];
    const pushed = async (entryId: string) => {
      await new Promise((resolve) => setTimeout(resolve, 320));
      push('clipboard.new_content', { entryId, origin: 'local' });
      await waitFor(() => expect(result.current.items[0]!.id).toBe(entryId));
    };
    await pushed('new');
    expect(result.current.total).toBe(4);
    await pushed('h1');
    expect(result.current.total).toBe(4);
    await pushed('older');
    expect(result.current.total).toBe(4);
    act(() => result.current.removeItem('new'));
    expect(result.current.total).toBe(3);
    act(() => result.current.removeItem('not-listed'));
    expect(result.current.total).toBe(3);

    // A list that holds every match counts any entry it did not list.
    searchAnswer = () => envelope({ items: hits(2), total: 2, hasMore: false, state: 'ready' });
    const whole = renderHook(() => useLiveSearch(model, null, 100), { wrapper });
    await waitFor(() => expect(whole.result.current.total).toBe(2));
    await new Promise((resolve) => setTimeout(resolve, 320));
    push('clipboard.new_content', { entryId: 'older', origin: 'local' });
    await waitFor(() => expect(whole.result.current.items[0]!.id).toBe('older'));
    expect(whole.result.current.total).toBe(3);
    expect(
      addsToTotal({ items: [], total: null, hasMore: false }, { id: 'x', createdAt: 1, activeTime: 1 }),
    ).toBe(false);
  });

  it('refetches for a remote arrival, also without an origin, and ignores an event without an id', async () => {
    const push = captureClipboardTopic();
    const { result } = renderHook(() => useLiveSearch(searchStateToModel(INITIAL_SEARCH_STATE), null, 100), {
      wrapper,
    });
    await waitFor(() => expect(result.current.items).toHaveLength(3));
    push('clipboard.new_content', { entryId: 'r1' });
    await waitFor(() => expect(searches()).toHaveLength(2));
    push('clipboard.new_content', { origin: 'local' });
    expect(
      logs.some(
        (l) => l.level === 'warn' && l.message.endsWith('clipboard event without an entry id ignored'),
      ),
    ).toBe(true);
    expect(searches()).toHaveLength(2);
    expect(lacksEntryId('clipboard.inbound_notice', {})).toBe(false);
    expect(lacksEntryId('clipboard.incoming_pending', { entryId: '' })).toBe(true);
  });
});

describe('before and between answers', () => {
  function deferred() {
    let resolve!: (response: Response) => void;
    const promise = new Promise<Response>((done) => (resolve = done));
    return { promise, resolve };
  }

  it.each([
    ['unlocked', { initialized: true, sessionReady: true }, 3],
    ['not set up', { initialized: false, sessionReady: false }, 3],
    ['locked', { initialized: true, sessionReady: false }, 0],
  ])(
    'stays loading until the session state is known (%s), never showing an empty finished list first',
    async (_name, state, shown) => {
      const pending = deferred();
      // The status poll ticks on the wall clock and may ask again while this answer is held:
      // each asker reads a body of its own, as each fetch would.
      encryptionAnswer = () => pending.promise.then((response) => response.clone());
      const renders: { items: number; loading: boolean }[] = [];
      const { result } = renderHook(
        () => {
          const live = useLiveSearch(searchStateToModel(INITIAL_SEARCH_STATE), null, 100);
          renders.push({ items: live.items.length, loading: live.isLoading });
          return live;
        },
        { wrapper },
      );
      await act(async () => await new Promise((resolve) => setTimeout(resolve, 20)));
      expect(searches()).toHaveLength(0);
      expect(renders.every((r) => r.loading)).toBe(true);

      pending.resolve(envelope(state));
      await waitFor(() => expect(result.current.isLoading).toBe(false));
      expect(result.current.items).toHaveLength(shown);
      const firstDone = renders.findIndex((r) => !r.loading);
      expect(renders[firstDone]!.items).toBe(shown);
    },
  );

  it('never stores one filter with the entries of another, also when its query fails', async () => {
    encryptionAnswer = () => envelope({ initialized: true, sessionReady: true });
    const { result, unmount } = renderHook(() => useHistoryData(), { wrapper });
    await waitFor(() => expect(result.current.baseItems).toHaveLength(3));
    expect(readHistorySessionSnapshot()?.live?.items).toHaveLength(3);

    const pending = deferred();
    searchAnswer = () => pending.promise;
    act(() => result.current.actions.setContentFilter('image'));
    await waitFor(() => expect(searches()).toHaveLength(2));
    const imageModel = searchStateToModel({ ...INITIAL_SEARCH_STATE, activeFilter: 'image' });
    // The text entries still shown may never be stored as the answer for "image".
    const storedUnderImage = () => canSeedFromSnapshot(readHistorySessionSnapshot()?.live, imageModel, true);
    expect(storedUnderImage()).toBe(false);
    expect(canSeedFromSnapshot(result.current.liveSnapshot, imageModel, true)).toBe(false);

    pending.resolve(failure(500, { code: 'INTERNAL', message: 'boom' }));
    await waitFor(() => expect(result.current.searchLoading).toBe(false));
    expect(storedUnderImage()).toBe(false);
    unmount();

    searchAnswer = () => envelope({ items: [], total: 0, hasMore: false, state: 'ready' });
    const again = renderHook(() => useHistoryData(), { wrapper });
    const shown = again.result.current;
    if (shown.filter.activeFilter === 'image') expect(shown.baseItems).toHaveLength(0);
    else expect(shown.baseItems.map((item) => item.id)).toEqual(['h0', 'h1', 'h2']);
  });
});

describe('the search register', () => {
  it('submits typing 800 ms after the last change and an emptied box at once', () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useSearchState(INITIAL_SEARCH_STATE));
    act(() => result.current.actions.setQuery(' he'));
    act(() => vi.advanceTimersByTime(500));
    act(() => result.current.actions.setQuery(' hello '));
    act(() => vi.advanceTimersByTime(QUERY_DEBOUNCE_MS - 1));
    expect(result.current.filter.submittedQuery).toBe('');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.filter.submittedQuery).toBe('hello');
    act(() => result.current.actions.setQuery('   '));
    expect(result.current.filter.submittedQuery).toBe('');
    act(() => result.current.actions.setQuery('x'));
    act(() => result.current.actions.submitQuery('x'));
    act(() => vi.advanceTimersByTime(QUERY_DEBOUNCE_MS));
    expect(result.current.filter.submittedQuery).toBe('x');
  });
});

describe('preview loading', () => {
  const resource = (patch: Record<string, unknown>) =>
    envelope({ blobId: 'b', mimeType: 'text/plain', sizeBytes: 0, url: null, inlineData: null, ...patch });

  it('reads empty inline data as an empty text and fails without data or url', async () => {
    harness.answerWith(() => resource({ inlineData: '' }));
    await expect(loadClipboardPreview('e')).resolves.toMatchObject({ contentType: 'text', textContent: '' });
    harness.answerWith(() => resource({}));
    await expect(loadClipboardPreview('e')).rejects.toThrow('Resource has neither inlineData nor url');
  });

  it('asks for nothing but the resource of a large image and marks it for an explicit load', async () => {
    harness.answerWith(() =>
      resource({ mimeType: 'image/png', sizeBytes: 9 * 1024 * 1024, url: '/clipboard/blobs/e' }),
    );
    await expect(loadClipboardPreview('e')).resolves.toEqual({
      entryId: 'e',
      contentType: 'image',
      sizeBytes: 9 * 1024 * 1024,
      imageBlobPath: '/clipboard/blobs/e',
      requiresExplicitLoad: true,
    });
    expect(harness.sent.map((r) => r.url.pathname)).toEqual(['/clipboard/entries/e/resource']);
  });

  it('parses a file entry from its detail', async () => {
    harness.answerWith((request) =>
      request.url.pathname.endsWith('/resource')
        ? resource({ mimeType: 'text/uri-list', inlineData: 'eA==' })
        : envelope({
            id: 'e',
            content: 'file:///a/b%20c.txt\n',
            sizeBytes: 1,
            createdAtMs: 1,
            activeTimeMs: 1,
            mimeType: 'text/uri-list',
          }),
    );
    await expect(loadClipboardPreview('e')).resolves.toMatchObject({
      contentType: 'file',
      fileNames: ['b c.txt'],
    });
  });

  it('shares a load in flight, keeps a result 30 s and asks again for a null one', async () => {
    let now = 0;
    let calls = 0;
    let answer: { entryId: string; contentType: 'text'; sizeBytes: number } | null = null;
    const cache = new ClipboardPreviewCache(
      async (id) => {
        calls++;
        return answer && { ...answer, entryId: id };
      },
      () => now,
    );
    await Promise.all([cache.get('a'), cache.get('a')]);
    expect(calls).toBe(1);
    await cache.get('a');
    expect(calls).toBe(2);
    answer = { entryId: 'a', contentType: 'text', sizeBytes: 1 };
    await cache.get('a');
    now = 29_999;
    await cache.get('a');
    expect(calls).toBe(3);
    now = 30_000;
    await cache.get('a');
    expect(calls).toBe(4);
  });
});
