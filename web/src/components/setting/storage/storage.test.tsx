import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import i18n from '@/i18n';
import { ShortcutProvider } from '@/contexts/ShortcutContext';

const api = vi.hoisted(() => ({
  getStorageStats: vi.fn(),
  clearAllClipboardHistory: vi.fn(),
  clearCache: vi.fn(),
  openDataDirectory: vi.fn(),
}));
vi.mock('@/api/storage', async (original) => ({
  ...(await original<typeof import('@/api/storage')>()),
  ...api,
}));
const search = vi.hoisted(() => ({ getSearchStatus: vi.fn(), triggerSearchRebuild: vi.fn() }));
vi.mock('@/api/daemon/search', async (original) => ({
  ...(await original<typeof import('@/api/daemon/search')>()),
  ...search,
}));

import { ClearHistoryDialog } from './ClearHistoryDialog';
import { DELETE_CONFIRMATION_KEY, readDeleteConfirmationEnabled } from './delete-confirmation';
import { formatBytes } from './format-bytes';
import {
  clearByCountRule,
  maxItemsValue,
  readRetentionPolicy,
  resolveMaxItemsCount,
  retentionDaysValue,
  setByAgeRule,
  setByCountRule,
  type RetentionRule,
} from './retention-policy';
import { segmentWidth, StorageUsageGroup } from './StorageUsageGroup';
import { useSearchIndex } from './useSearchIndex';
import { useStorageStats } from './useStorageStats';

const flush = () => act(async () => await vi.advanceTimersByTimeAsync(0));

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  vi.useFakeTimers();
  Object.values(api).forEach((fn) => fn.mockReset());
  Object.values(search).forEach((fn) => fn.mockReset());
});
afterEach(() => vi.useRealTimers());

describe('storage figures', () => {
  it.each([
    [0, '0 B'],
    [5, '5.0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [10 * 1024 * 1024, '10 MB'],
    [5 * 1024 ** 4, '5120 GB'],
  ])('formats %d bytes as %s', (bytes, text) => expect(formatBytes(bytes)).toBe(text));

  it('gives a 1 % category a 2 % segment and an empty one none', () => {
    expect(segmentWidth(1, 100)).toBe(2);
    expect(segmentWidth(50, 100)).toBe(50);
    expect(segmentWidth(0, 0)).toBe(0);
  });

  it('shows an all-zero total with an empty bar and four zero legend rows', () => {
    const zero = { totalBytes: 0, databaseBytes: 0, vaultBytes: 0, cacheBytes: 0, logsBytes: 0 };
    const { container } = render(
      <StorageUsageGroup stats={zero} loading={false} error={null} onRefresh={() => {}} />,
    );
    expect(screen.getByTestId('storage-total')).toHaveTextContent('0 B');
    expect(container.querySelectorAll('[data-segment]')).toHaveLength(0);
    expect([...container.querySelectorAll('[data-legend]')].map((row) => row.textContent)).toEqual([
      'Database0 B',
      'Blob vault0 B',
      'Cache0 B',
      'Logs0 B',
    ]);
  });

  it('lets the newest refresh win, and calls malformed figures an error', async () => {
    let resolveFirst!: (value: unknown) => void;
    api.getStorageStats.mockReturnValueOnce(new Promise((resolve) => (resolveFirst = resolve)));
    const { result } = renderHook(() => useStorageStats());
    api.getStorageStats.mockResolvedValueOnce({
      totalBytes: 2,
      databaseBytes: 2,
      vaultBytes: 0,
      cacheBytes: 0,
      logsBytes: 0,
    });
    act(() => result.current.refresh());
    await flush();
    resolveFirst({ totalBytes: 1, databaseBytes: 1, vaultBytes: 0, cacheBytes: 0, logsBytes: 0 });
    await flush();
    expect(result.current.stats?.totalBytes).toBe(2);

    api.getStorageStats.mockResolvedValueOnce({ totalBytes: 'lots' });
    act(() => result.current.refresh());
    await flush();
    expect(result.current.error).toBe('malformed storage stats');
    expect(result.current.stats?.totalBytes).toBe(2);
  });
});

describe('retention rules', () => {
  const fortyFive: RetentionRule[] = [{ byAge: { maxAge: 45 * 86400 } }, { byTag: { tag: 'x' } }];

  it('shows 30 for 45 days and replaces the age rule in front when 60 is chosen', () => {
    expect(retentionDaysValue(fortyFive)).toBe('30');
    expect(setByAgeRule(fortyFive, 60)).toEqual([{ byAge: { maxAge: 60 * 86400 } }, { byTag: { tag: 'x' } }]);
  });

  it('shows 500 for an unlisted count, unlimited without one, and keeps other kinds in order', () => {
    const rules: RetentionRule[] = [
      { byTag: { tag: 'a' } },
      { byCount: { maxItems: 750 } },
      { byTag: { tag: 'b' } },
    ];
    expect(maxItemsValue(rules)).toBe('500');
    expect(clearByCountRule(rules)).toEqual([{ byTag: { tag: 'a' } }, { byTag: { tag: 'b' } }]);
    expect(maxItemsValue(clearByCountRule(rules))).toBe('unlimited');
    expect(setByCountRule(rules, 1000).at(-1)).toEqual({ byCount: { maxItems: 1000 } });
    expect(resolveMaxItemsCount('unlimited')).toBeNull();
    expect(resolveMaxItemsCount('bogus')).toBe(500);
  });

  it('fills a record without a policy with the defaults', () => {
    const policy = readRetentionPolicy(undefined);
    expect(policy).toMatchObject({ enabled: true, skipPinned: true, evaluation: 'anyMatch' });
    expect(retentionDaysValue(policy.rules)).toBe('30');
    expect(maxItemsValue(policy.rules)).toBe('unlimited');
  });

  it.each([
    [null, true],
    ['false', false],
    ['FALSE', true],
    ['no', true],
  ])('reads a stored confirmation preference %j as %s', (stored, enabled) => {
    if (stored === null) window.localStorage.removeItem(DELETE_CONFIRMATION_KEY);
    else window.localStorage.setItem(DELETE_CONFIRMATION_KEY, stored);
    expect(readDeleteConfirmationEnabled()).toBe(enabled);
  });
});

describe('search index', () => {
  it('asks once for a ready index and never polls', async () => {
    search.getSearchStatus.mockResolvedValue({ data: { state: 'ready', lastRebuildCompletedAtMs: 1 } });
    const { result } = renderHook(() => useSearchIndex());
    await flush();
    await act(async () => await vi.advanceTimersByTimeAsync(10_000));
    expect(search.getSearchStatus).toHaveBeenCalledTimes(1);
    expect(result.current.status?.state).toBe('ready');
  });

  it('sends one rebuild for a double click and polls until the index is ready', async () => {
    search.getSearchStatus.mockResolvedValue({ data: { state: 'ready' } });
    search.triggerSearchRebuild.mockResolvedValue(undefined);
    const { result } = renderHook(() => useSearchIndex());
    await flush();
    act(() => {
      result.current.rebuild();
      result.current.rebuild();
    });
    expect(search.triggerSearchRebuild).toHaveBeenCalledTimes(1);
    expect(result.current.rebuilding).toBe(true);
    search.getSearchStatus.mockResolvedValue({ data: { state: 'rebuilding' } });
    await flush();
    await act(async () => await vi.advanceTimersByTimeAsync(2000));
    search.getSearchStatus.mockResolvedValue({ data: { state: 'ready' } });
    await act(async () => await vi.advanceTimersByTimeAsync(2000));
    expect(result.current.rebuilding).toBe(false);
  });

  it('shows an unknown state or a locked session as unavailable', async () => {
    search.getSearchStatus.mockResolvedValue({ data: { state: 'melting' } });
    const { result } = renderHook(() => useSearchIndex());
    await flush();
    expect(result.current.status?.state).toBe('unavailable');
    search.getSearchStatus.mockRejectedValue(Object.assign(new Error('locked'), { status: 423 }));
    const locked = renderHook(() => useSearchIndex());
    await flush();
    expect(locked.result.current.status).toBeNull();
  });
});

describe('clear-history dialog', () => {
  it('clears on D, ignores D while clearing, and stays open after a failure', async () => {
    let finish!: (ok: boolean) => void;
    const onConfirm = vi.fn(
      () =>
        new Promise<void>((resolve, reject) => (finish = (ok) => (ok ? resolve() : reject(new Error('x'))))),
    );
    const onOpenChange = vi.fn();
    render(
      <ShortcutProvider>
        <ClearHistoryDialog open onOpenChange={onOpenChange} onConfirm={onConfirm} />
      </ShortcutProvider>,
    );
    await flush();
    fireEvent.keyDown(document.body, { key: 'd', code: 'KeyD' });
    await flush();
    fireEvent.keyDown(document.body, { key: 'd', code: 'KeyD' });
    await flush();
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await act(async () => finish(false));
    await flush();
    expect(onOpenChange).not.toHaveBeenCalledWith(false);
    fireEvent.keyDown(document.body, { key: 'y', code: 'KeyY' });
    await flush();
    await act(async () => finish(true));
    await flush();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
