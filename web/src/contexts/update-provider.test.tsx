import { act, render, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DownloadEvent, DownloadProgressSnapshot, UpdateMetadata } from '@/api/updater';
import { pageServices } from '@/services/registry';
import { baseSettings, createFakeSettingServices } from '@/test/setting-services';
import { quietFollowers } from '@/test/setting-harness';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { SettingProvider } from './SettingContext';
import { createSettingStore } from './setting-store';
import { UpdateProvider, useUpdate, type UpdateContextType } from './UpdateContext';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const release = (version: string): UpdateMetadata => ({
  version,
  currentVersion: '1.0.0',
  body: `notes of ${version}`,
  date: null,
});

const idleSnapshot: DownloadProgressSnapshot = {
  phase: 'idle',
  downloaded: 0,
  total: null,
  version: null,
  currentVersion: '1.0.0',
  body: null,
  date: null,
};

let shell: ShellStub;
let checks: Array<string | null>;
let current: UpdateContextType;

function Probe() {
  current = useUpdate();
  return null;
}

async function mount(updateChannel: string | null = null) {
  const record = baseSettings();
  record.general = { ...record.general, updateChannel };
  const store = createSettingStore(createFakeSettingServices(record));
  const view = render(
    <SettingProvider store={store} followers={quietFollowers()}>
      <UpdateProvider>
        <Probe />
      </UpdateProvider>
    </SettingProvider>,
  );
  await act(async () => {
    await store.reloadSetting();
  });
  return view;
}

const flush = () => act(async () => {});
const emit = (event: string, payload: unknown) => act(() => shell.emit(event, payload));

beforeEach(() => {
  checks = [];
  shell = installShellStub({
    get_install_kind: () => 'appimage',
    get_download_progress: () => idleSnapshot,
  });
});
afterEach(() => {
  delete window.__ZQ_IPC__;
});

describe('update provider', () => {
  it('throws its own text outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useUpdate())).toThrow('useUpdate必须在UpdateProvider内部使用');
  });

  it('shows a download already running at mount and goes on with the broadcast progress', async () => {
    shell.answers.get_download_progress = () => ({
      ...idleSnapshot,
      phase: 'downloading',
      downloaded: 300,
      total: 1000,
      version: '1.1.0',
      body: 'notes',
    });
    shell.answers.get_install_kind = () => 'deb';
    await mount();
    expect(current.state).toEqual({
      phase: 'downloading',
      info: { version: '1.1.0', currentVersion: '1.0.0', body: 'notes', date: null },
      downloaded: 300,
      total: 1000,
    });
    expect(current.installKind).toBe('deb');
    expect(current.isSystemManaged).toBe(true);
    expect(current.isManualUpdate).toBe(true);
    await emit('update-download-progress', { event: 'Progress', data: { chunkLength: 200 } });
    expect(current.downloadProgress).toEqual({ downloaded: 500, total: 1000, phase: 'downloading' });
    // A scheduler check that found nothing does not stop a download.
    await emit('update-available', null);
    expect(current.state.phase).toBe('downloading');
  });

  it('an idle snapshot changes nothing; a broadcast release makes the update available', async () => {
    await mount();
    expect(current.state.phase).toBe('idle');
    await emit('update-available', release('1.1.0'));
    expect(current.state.phase).toBe('available');
    expect(current.updateInfo?.version).toBe('1.1.0');
  });

  it('detaches listeners whose attachment finishes after unmount', async () => {
    const detached: string[] = [];
    const events = pageServices().bridgeEvents;
    const listen = events.listen.bind(events);
    vi.spyOn(events, 'listen').mockImplementation((event, handler) =>
      listen(event, handler).then((stop) => () => {
        detached.push(event);
        stop();
      }),
    );
    const record = baseSettings();
    const store = createSettingStore(createFakeSettingServices(record));
    const view = render(
      <SettingProvider store={store} followers={quietFollowers()}>
        <UpdateProvider>
          <Probe />
        </UpdateProvider>
      </SettingProvider>,
    );
    // Gone before the attachments have resolved.
    view.unmount();
    await flush();
    expect(detached.sort()).toEqual(['update-available', 'update-download-progress']);
  });

  it('runs one check for two requests of one channel, and makes another channel wait', async () => {
    const replies: Array<ReturnType<typeof deferred<UpdateMetadata | null>>> = [];
    shell.answers.check_for_update = (args) => {
      checks.push(args.channel as string | null);
      const reply = deferred<UpdateMetadata | null>();
      replies.push(reply);
      return reply.promise;
    };
    await mount('beta');
    let first!: Promise<UpdateMetadata | null>;
    let second!: Promise<UpdateMetadata | null>;
    let other!: Promise<UpdateMetadata | null>;
    act(() => {
      first = current.checkForUpdates();
      second = current.checkForUpdates('beta');
      other = current.checkForUpdates('alpha');
    });
    expect(second).toBe(first);
    await flush();
    expect(checks).toEqual(['beta']);
    expect(current.isCheckingUpdate).toBe(true);

    await act(async () => replies[0]!.resolve(release('1.1.0-beta.1')));
    await expect(first).resolves.toEqual(release('1.1.0-beta.1'));
    await flush();
    expect(checks).toEqual(['beta', 'alpha']);
    expect(current.isCheckingUpdate).toBe(true);

    await act(async () => replies[1]!.resolve(null));
    await expect(other).resolves.toBeNull();
    expect(current.isCheckingUpdate).toBe(false);
    expect(current.state.phase).toBe('idle');
  });

  it('a failed check rejects and leaves the state as it was', async () => {
    shell.answers.check_for_update = () => new CommandRejection('network unreachable');
    await mount();
    await emit('update-available', release('1.1.0'));
    await act(async () => {
      await expect(current.checkForUpdates(null)).rejects.toBe('network unreachable');
    });
    expect(current.state.phase).toBe('available');
    expect(current.isCheckingUpdate).toBe(false);
  });

  it('downloads only from "available", and a failed download returns there', async () => {
    const download = deferred<null>();
    shell.answers.download_update = () => download.promise;
    await mount();
    await act(() => current.downloadUpdate());
    expect(shell.count('download_update')).toBe(0);

    await emit('update-available', release('1.1.0'));
    let pending!: Promise<void>;
    act(() => {
      pending = current.downloadUpdate();
    });
    expect(current.state.phase).toBe('downloading');
    await emit('update-download-progress', { event: 'Started', data: { contentLength: 10 } });
    await emit('update-download-progress', { event: 'Progress', data: { chunkLength: 4 } });
    expect(current.downloadProgress.downloaded).toBe(4);
    // A second press meanwhile starts nothing.
    await act(() => current.downloadUpdate());
    await act(async () => {
      download.reject('updater: download cancelled');
      await expect(pending).rejects.toBe('updater: download cancelled');
    });
    expect(current.state).toEqual({ phase: 'available', info: release('1.1.0'), downloaded: 0, total: null });
    expect(shell.count('download_update')).toBe(1);

    shell.answers.download_update = () => null;
    await act(() => current.downloadUpdate());
    expect(current.state.phase).toBe('ready');
    expect(current.updateInfo).toEqual(release('1.1.0'));
  });

  it('installs with progress from its own channel and restores the phase when it fails', async () => {
    shell.answers.get_download_progress = () => ({
      ...idleSnapshot,
      phase: 'ready',
      downloaded: 1000,
      total: 1000,
      version: '1.1.0',
    });
    const install = deferred<null>();
    let channel = '';
    shell.answers.install_update = (args) => {
      channel = String(args.onEvent);
      return install.promise;
    };
    await mount();
    expect(current.state.phase).toBe('ready');
    let pending!: Promise<void>;
    act(() => {
      pending = current.installUpdate();
    });
    expect(current.state.phase).toBe('installing');
    await flush();
    expect(channel).toMatch(/^__CHANNEL__:\d+$/);
    const id = channel.split(':')[1];
    const send = (message: DownloadEvent) => emit(`channel://${id}`, message);
    await send({ event: 'Started', data: { contentLength: 1000 } });
    expect(current.downloadProgress).toEqual({ downloaded: 0, total: 1000, phase: 'downloading' });
    await send({ event: 'Progress', data: { chunkLength: 1000 } });
    expect(current.downloadProgress).toEqual({ downloaded: 1000, total: 1000, phase: 'downloading' });
    await send({ event: 'Finished' });
    expect(current.state.phase).toBe('installing');
    // The shell's broadcast Finished of a cached install does not end the install either.
    await emit('update-download-progress', { event: 'Finished' });
    expect(current.state.phase).toBe('installing');
    await send({ event: 'Failed', data: { error: 'installer exited with 1' } });
    await act(async () => {
      install.reject('installer exited with 1');
      await expect(pending).rejects.toBe('installer exited with 1');
    });
    expect(current.state).toMatchObject({ phase: 'ready', downloaded: 1000, total: 1000 });
  });
});
