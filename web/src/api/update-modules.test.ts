import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLogSink } from '@/lib/logger';
import { PRODUCT_LINKS } from '@/lib/product-links';
import { CommandRejection, installShellStub } from '@/test/shell-stub';

const system = vi.hoisted(() => ({ captureUiEvent: vi.fn() }));
vi.mock('./daemon/system', () => system);

import { fetchSponsors, parseSponsorsFeed, sponsorInitials, SPONSORS_TIMEOUT_MS } from './sponsors';
import {
  captureUpdateActionInvoked,
  captureUpdateDialogOpened,
  captureUpdateDismissed,
  toUiPhase,
} from './update-telemetry';
import { installProgressReporter, type DownloadEvent, type InstallProgress } from './updater';

let logs: Array<{ level: string; message: string; attributes?: Record<string, unknown> }>;
beforeEach(() => {
  logs = [];
  setLogSink((level, message, attributes) => logs.push({ level, message, attributes }));
  system.captureUiEvent.mockReset().mockResolvedValue(undefined);
});
afterEach(() => {
  setLogSink(null);
  delete window.__ZQ_IPC__;
  vi.useRealTimers();
});

const posted = () => system.captureUiEvent.mock.calls.map(([event]) => JSON.stringify(event));

describe('install progress from the install channel', () => {
  it('counts the bytes itself and reports installing once the body has ended', () => {
    const reports: InstallProgress[] = [];
    const report = installProgressReporter((progress) => reports.push(progress));
    const messages: DownloadEvent[] = [
      { event: 'Started', data: { contentLength: 100 } },
      { event: 'Progress', data: { chunkLength: 60 } },
      { event: 'Progress', data: { chunkLength: 40 } },
      { event: 'Finished' },
      { event: 'Failed', data: { error: 'installer failed' } },
    ];
    messages.forEach(report);
    expect(reports).toEqual([
      { phase: 'downloading', downloaded: 0, total: 100 },
      { phase: 'downloading', downloaded: 60, total: 100 },
      { phase: 'downloading', downloaded: 100, total: 100 },
      { phase: 'installing', downloaded: 100, total: 100 },
    ]);
  });

  it('keeps an unknown size unknown', () => {
    const reports: InstallProgress[] = [];
    const report = installProgressReporter((progress) => reports.push(progress));
    report({ event: 'Started', data: { contentLength: null } });
    report({ event: 'Progress', data: { chunkLength: 7 } });
    expect(reports.at(-1)).toEqual({ phase: 'downloading', downloaded: 7, total: null });
  });
});

describe('update telemetry', () => {
  it.each([
    ['available', 'available'],
    ['downloading', 'downloading'],
    ['ready', 'ready'],
    ['idle', null],
    ['installing', null],
  ])('the page phase %s is %s on the wire', (phase, wire) => {
    expect(toUiPhase(phase)).toBe(wire);
  });

  it('writes each record in the wire order, an absent error kind as null', async () => {
    installShellStub({ get_install_kind: () => 'deb' });
    captureUpdateActionInvoked('download_bg', 'started');
    captureUpdateActionInvoked('install', 'failed', 'install_failed');
    captureUpdateDismissed('ready', 'dialog_later');
    captureUpdateDialogOpened('sidebar_icon', 'available');
    await vi.waitFor(() => expect(system.captureUiEvent).toHaveBeenCalledTimes(4));
    expect(posted()).toEqual([
      '{"kind":"action_invoked","action":"download_bg","outcome":"started","error_kind":null}',
      '{"kind":"action_invoked","action":"install","outcome":"failed","error_kind":"install_failed"}',
      '{"kind":"dismissed","phase":"ready","source":"dialog_later"}',
      '{"kind":"dialog_opened","source":"sidebar_icon","phase":"available","install_kind":"deb"}',
    ]);
  });

  it('names the install kind "unknown" when the shell cannot tell, and only logs a failed post', async () => {
    installShellStub({ get_install_kind: () => new CommandRejection('detection panicked') });
    system.captureUiEvent.mockRejectedValue(new Error('daemon offline'));
    captureUpdateDialogOpened('sidebar_icon', 'downloading');
    await vi.waitFor(() =>
      expect(logs.some((line) => line.message.includes('capture ui event 失败'))).toBe(true),
    );
    expect(posted()).toEqual([
      '{"kind":"dialog_opened","source":"sidebar_icon","phase":"downloading","install_kind":"unknown"}',
    ]);
    const warning = logs.find((line) => line.message.includes('capture ui event 失败'));
    expect(warning?.level).toBe('warn');
    expect(warning?.attributes?.event).toBe('dialog_opened');
  });
});

describe('sponsors feed', () => {
  const reply = (status: number, body: unknown) =>
    vi.fn(async () => new Response(JSON.stringify(body), { status }));

  it('asks the feed for JSON and keeps the entries it can show', async () => {
    const fetcher = reply(200, {
      items: [
        {
          id: 'a',
          name: 'Blue Harbor',
          tier: 'gold',
          url: 'https://blue.example',
          avatar: 'javascript:alert(1)',
        },
        { id: 'b', name: 'delta', note: 'Thanks!', since: '2026-01', tier: 'platinum' },
        { name: 'no id' },
      ],
      count: 3,
    });
    const items = await fetchSponsors(undefined, fetcher as unknown as typeof fetch);
    expect(items).toEqual([
      { id: 'a', name: 'Blue Harbor', tier: 'gold', url: 'https://blue.example' },
      { id: 'b', name: 'delta', note: 'Thanks!', since: '2026-01' },
    ]);
    const [address, init] = fetcher.mock.calls[0] as unknown as [string, RequestInit];
    expect(address).toBe(PRODUCT_LINKS.sponsorsFeed);
    expect(init.headers).toEqual({ Accept: 'application/json' });
  });

  it('fails with the status of an unsuccessful reply', async () => {
    await expect(fetchSponsors(undefined, reply(503, {}) as unknown as typeof fetch)).rejects.toThrow(
      'sponsors fetch failed: 503',
    );
  });

  it.each([
    ['a missing list is empty', { count: 0 }, []],
    ['a list that is not a list is malformed', { items: 'x' }, 'malformed'],
    ['a reply that is not an object is malformed', [], 'malformed'],
  ])('%s', (_name, body, expected) => {
    if (expected === 'malformed') expect(() => parseSponsorsFeed(body)).toThrow(/malformed/);
    else expect(parseSponsorsFeed(body)).toEqual(expected);
  });

  it('gives up after 8 seconds', async () => {
    vi.useFakeTimers();
    const fetcher = vi.fn(
      (_url: string, init: RequestInit) =>
        new Promise<Response>((_resolve, reject) =>
          init.signal?.addEventListener('abort', () => reject(init.signal?.reason)),
        ),
    );
    const outcome = fetchSponsors(undefined, fetcher as unknown as typeof fetch);
    const settled = vi.fn();
    outcome.catch(settled);
    await vi.advanceTimersByTimeAsync(SPONSORS_TIMEOUT_MS - 1);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await expect(outcome).rejects.toThrow('timed out');
  });

  it("follows the caller's abort", async () => {
    const controller = new AbortController();
    const fetcher = vi.fn(
      (_url: string, init: RequestInit) =>
        new Promise<Response>((_resolve, reject) =>
          init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
        ),
    );
    const outcome = fetchSponsors(controller.signal, fetcher as unknown as typeof fetch);
    controller.abort();
    await expect(outcome).rejects.toThrow('aborted');
  });

  it.each([
    ['Blue Harbor', 'BH'],
    ['delta', 'DE'],
    ['  ada lovelace king  ', 'AL'],
    ['蓝港工作室', '蓝'],
    ['Zoë Chen', 'Z'],
    ['', '?'],
    ['   ', '?'],
  ])('the initials of "%s" are %s', (name, initials) => {
    expect(sponsorInitials(name)).toBe(initials);
  });
});
