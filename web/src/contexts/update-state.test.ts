import { describe, expect, it } from 'vitest';
import type { DownloadEvent, UpdateMetadata } from '@/api/updater';
import {
  downloadPercent,
  handleDownloadEvent,
  INITIAL_UPDATE_STATE,
  mergeCheckResult,
  stateFromSnapshot,
  type UpdateState,
} from './update-state';

const release = (version: string, body: string | null = null): UpdateMetadata => ({
  version,
  currentVersion: '1.0.0',
  body,
  date: null,
});
const state = (
  phase: UpdateState['phase'],
  version: string | null,
  downloaded = 0,
  total: number | null = null,
) => ({
  phase,
  info: version ? release(version) : null,
  downloaded,
  total,
});

describe('merging a check result', () => {
  it.each([
    ['nothing found while idle', state('idle', null), null, state('idle', null)],
    ['nothing found drops a known release', state('available', '1.1.0'), null, INITIAL_UPDATE_STATE],
    ['nothing found drops a downloaded one', state('ready', '1.1.0', 9, 9), null, INITIAL_UPDATE_STATE],
    [
      'nothing found during a download changes nothing',
      state('downloading', '1.1.0', 4, 9),
      null,
      state('downloading', '1.1.0', 4, 9),
    ],
    [
      'nothing found during an install changes nothing',
      state('installing', '1.1.0', 9, 9),
      null,
      state('installing', '1.1.0', 9, 9),
    ],
    ['a release found while idle', state('idle', null), release('1.1.0'), state('available', '1.1.0')],
    [
      'the downloaded version found again stays ready',
      state('ready', '1.1.0', 9, 9),
      release('1.1.0'),
      state('ready', '1.1.0', 9, 9),
    ],
    [
      'the downloading version found again keeps its progress',
      state('downloading', '1.1.0', 4, 9),
      release('1.1.0'),
      state('downloading', '1.1.0', 4, 9),
    ],
    [
      'another version replaces a ready one',
      state('ready', '1.1.0', 9, 9),
      release('1.2.0'),
      state('available', '1.2.0'),
    ],
    [
      'another version replaces a download in progress',
      state('downloading', '1.1.0', 4, 9),
      release('1.2.0'),
      state('available', '1.2.0'),
    ],
  ] as const)('%s', (_name, before, result, after) => {
    expect(mergeCheckResult(before, result)).toEqual(after);
  });

  it('keeps the newest notes of a release it keeps', () => {
    const next = mergeCheckResult(state('ready', '1.1.0', 9, 9), release('1.1.0', 'fixed notes'));
    expect(next.info?.body).toBe('fixed notes');
  });
});

describe('download messages', () => {
  const started = (contentLength: number | null): DownloadEvent => ({
    event: 'Started',
    data: { contentLength },
  });
  const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });
  const finished: DownloadEvent = { event: 'Finished' };
  const failed: DownloadEvent = { event: 'Failed', data: { error: 'cancelled' } };

  it.each([
    [
      'Started begins a download',
      state('available', '1.1.0'),
      started(100),
      state('downloading', '1.1.0', 0, 100),
    ],
    [
      'Started without a size',
      state('available', '1.1.0'),
      started(null),
      state('downloading', '1.1.0', 0, null),
    ],
    [
      'Started during an install stays installing',
      state('installing', '1.1.0'),
      started(100),
      state('installing', '1.1.0', 0, 100),
    ],
    [
      'Progress adds its chunk',
      state('downloading', '1.1.0', 10, 100),
      chunk(30),
      state('downloading', '1.1.0', 40, 100),
    ],
    [
      'Progress seen first (a page opened late) means downloading',
      state('available', '1.1.0', 0, null),
      chunk(5),
      state('downloading', '1.1.0', 5, null),
    ],
    [
      'Finished with a size',
      state('downloading', '1.1.0', 100, 100),
      finished,
      state('ready', '1.1.0', 100, 100),
    ],
    [
      'Finished without a size takes the bytes counted',
      state('downloading', '1.1.0', 70, null),
      finished,
      state('ready', '1.1.0', 70, 70),
    ],
    [
      'Finished during an install stays installing',
      state('installing', '1.1.0', 9, 9),
      finished,
      state('installing', '1.1.0', 9, 9),
    ],
    [
      'Failed returns to the known release',
      state('downloading', '1.1.0', 40, 100),
      failed,
      state('available', '1.1.0', 0, null),
    ],
    [
      'Failed without a release is idle',
      state('downloading', null, 40, 100),
      failed,
      state('idle', null, 0, null),
    ],
  ] as const)('%s', (_name, before, message, after) => {
    expect(handleDownloadEvent(before, message)).toEqual(after);
  });
});

describe('snapshot and percent', () => {
  it('takes the release from a snapshot, or none without a version', () => {
    expect(
      stateFromSnapshot({
        phase: 'downloading',
        downloaded: 5,
        total: null,
        version: '1.1.0',
        currentVersion: '1.0.0',
        body: 'notes',
        date: null,
      }),
    ).toEqual({
      phase: 'downloading',
      info: { ...release('1.1.0'), body: 'notes' },
      downloaded: 5,
      total: null,
    });
    expect(
      stateFromSnapshot({
        phase: 'idle',
        downloaded: 0,
        total: null,
        version: null,
        currentVersion: '1.0.0',
        body: null,
        date: null,
      }).info,
    ).toBeNull();
  });

  it.each([
    [50, 200, 25],
    [2, 3, 67],
    [5, null, null],
    [5, 0, null],
  ] as const)('%s of %s is %s%%', (downloaded, total, percent) => {
    expect(downloadPercent(downloaded, total)).toBe(percent);
  });
});
