import { describe, expect, it } from 'vitest';
import type { UpdateMetadata } from '@/api/updater';
import {
  applyAvailable,
  applyDownloadEvent,
  applySnapshot,
  INITIAL_WINDOW_STATE,
  type WindowState,
} from './updater-state';

const release = (version: string): UpdateMetadata => ({
  version,
  currentVersion: '1.0.0',
  body: null,
  date: null,
});
const at = (
  phase: WindowState['phase'],
  version: string | null,
  downloaded = 0,
  total: number | null = null,
) => ({
  ...INITIAL_WINDOW_STATE,
  phase,
  info: version ? release(version) : null,
  downloaded,
  total,
});

describe('updater window state', () => {
  it.each([
    ['a release while idle', at('idle', null), release('1.1.0'), at('available', '1.1.0')],
    ['nothing found is ignored', at('available', '1.1.0'), null, at('available', '1.1.0')],
    [
      'the same release keeps a download',
      at('downloading', '1.1.0', 5, 10),
      release('1.1.0'),
      at('downloading', '1.1.0', 5, 10),
    ],
    [
      'another release resets the progress',
      at('ready', '1.1.0', 10, 10),
      release('1.2.0'),
      at('available', '1.2.0'),
    ],
  ] as const)('update-available: %s', (_name, before, found, after) => {
    expect(applyAvailable(before, found)).toEqual(after);
  });

  it.each([
    [
      'Started',
      at('available', '1.1.0'),
      { event: 'Started', data: { contentLength: 10 } },
      at('downloading', '1.1.0', 0, 10),
    ],
    [
      'Progress',
      at('downloading', '1.1.0', 2, 10),
      { event: 'Progress', data: { chunkLength: 3 } },
      at('downloading', '1.1.0', 5, 10),
    ],
    [
      'Finished without a size',
      at('downloading', '1.1.0', 7, null),
      { event: 'Finished' },
      at('ready', '1.1.0', 7, 7),
    ],
    [
      'Finished of a cached install',
      at('installing', '1.1.0', 7, 7),
      { event: 'Finished' },
      at('installing', '1.1.0', 7, 7),
    ],
    [
      'Failed with a release',
      at('downloading', '1.1.0', 7, 10),
      { event: 'Failed', data: { error: 'x' } },
      at('available', '1.1.0'),
    ],
    [
      'Failed without one',
      at('downloading', null, 7, 10),
      { event: 'Failed', data: { error: 'x' } },
      at('idle', null),
    ],
  ] as const)('update-download-progress: %s', (_name, before, message, after) => {
    expect(applyDownloadEvent(before, message)).toEqual(after);
  });

  it('a snapshot without a version shows the up-to-date view over an older release', () => {
    const next = applySnapshot(at('available', '1.1.0'), {
      phase: 'idle',
      downloaded: 0,
      total: null,
      version: null,
      currentVersion: '1.0.0',
      body: null,
      date: null,
    });
    expect(next).toEqual(at('idle', null));
  });
});
