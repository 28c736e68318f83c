import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLogSink } from '@/lib/logger';
import { pageServices } from '@/services/registry';
import { contentUnlockErrorKey } from '@/lib/content-unlock-error';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';

type WsHandler = (event: { topic: string; eventType: string }) => void;
const ws = { subscribers: [] as { topics: string[]; handler: WsHandler }[] };
const encryption = vi.hoisted(() => ({ getEncryptionState: vi.fn() }));
vi.mock('@/api/daemon/encryption', () => encryption);

import { useContentUnlocked } from './useContentUnlocked';
import { useEncryptionSessionState } from './useEncryptionSessionState';
import { useProfileRecovery } from './useProfileRecovery';

function push(topic: string, eventType: string) {
  for (const { topics, handler } of [...ws.subscribers])
    if (topics.includes(topic)) handler({ topic, eventType });
}

/** A reply the test releases by hand, so the order of replies is the test's choice. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

let shell: ShellStub;
let logs: [string, string][];
const warned = (text: string) => logs.some(([level, message]) => level === 'warn' && message.endsWith(text));
const flush = () => act(async () => await vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  ws.subscribers.length = 0;
  // The daemon socket of this test's fresh services, with a subscription list the test drives.
  vi.spyOn(pageServices().daemonWs, 'subscribe').mockImplementation((topics, handler) => {
    const entry = { topics, handler: handler as unknown as WsHandler };
    ws.subscribers.push(entry);
    return () => void ws.subscribers.splice(ws.subscribers.indexOf(entry), 1);
  });
  logs = [];
  setLogSink((level, message) => logs.push([level, message]));
  shell = installShellStub({ get_content_unlocked: () => true });
});
afterEach(() => {
  setLogSink(null);
  delete window.__ZQ_IPC__;
  vi.useRealTimers();
});

describe('contentUnlockErrorKey', () => {
  it.each([
    [{ code: 'WRONG_PASSPHRASE' }, 'unlock.errors.wrongPassphrase'],
    [{ code: 'CORRUPTED_KEY_MATERIAL' }, 'profileRecovery.corrupt'],
    [{ code: 'PROFILE_RECOVERY_REQUIRED' }, 'profileRecovery.description'],
    [{ code: 'PROFILE_RECOVERY_PERSISTENCE_FAILED' }, 'profileRecovery.persistenceFailed'],
    [{ code: 'toString' }, 'unlock.errors.internal'],
    [{ code: '__proto__' }, 'unlock.errors.internal'],
    [{ code: 42 }, 'unlock.errors.internal'],
    ['invalid arguments', 'unlock.errors.internal'],
    [null, 'unlock.errors.internal'],
  ])('%j gives %s', (error, key) => expect(contentUnlockErrorKey(error)).toBe(key));
});

describe('useContentUnlocked', () => {
  it('answers null and asks nothing while disabled, then null until the first reply', async () => {
    const { result, rerender } = renderHook(({ enabled }) => useContentUnlocked(enabled), {
      initialProps: { enabled: false },
    });
    await flush();
    expect(result.current.unlocked).toBeNull();
    expect(shell.count('get_content_unlocked')).toBe(0);

    rerender({ enabled: true });
    expect(result.current.unlocked).toBeNull();
    await flush();
    expect(result.current.unlocked).toBe(true);
  });

  it('keeps content hidden when the shell rejects, and asks again on the next trigger', async () => {
    shell.answers.get_content_unlocked = () => new CommandRejection({ code: 'InternalError', message: 'x' });
    const { result } = renderHook(() => useContentUnlocked());
    await flush();
    expect(result.current).toMatchObject({ unlocked: false, failed: true });
    expect(warned('Could not verify content access; keeping content hidden')).toBe(true);

    shell.answers.get_content_unlocked = () => true;
    push('encryption', 'encryption.session_ready');
    await flush();
    expect(result.current).toMatchObject({ unlocked: true, failed: false });

    // A lock that is closed is an answer, not a failure.
    shell.answers.get_content_unlocked = () => false;
    push('encryption', 'encryption.session_ready');
    await flush();
    expect(result.current).toMatchObject({ unlocked: false, failed: false });
  });

  it('lets the newest check stand when an older reply arrives last', async () => {
    const replies: ReturnType<typeof deferred<boolean>>[] = [];
    shell.answers.get_content_unlocked = () => {
      const reply = deferred<boolean>();
      replies.push(reply);
      return reply.promise;
    };
    const { result } = renderHook(() => useContentUnlocked());
    await flush();
    const before = replies.length;
    act(() => window.dispatchEvent(new Event('focus')));
    await flush();
    expect(replies.length).toBe(before + 1);
    replies[replies.length - 1]!.resolve(true);
    await flush();
    for (const older of replies.slice(0, -1)) older.resolve(false);
    await flush();
    expect(result.current.unlocked).toBe(true);
  });

  it('turns unknown at once on refresh and follows the shell event and the 5 s poll', async () => {
    const { result } = renderHook(() => useContentUnlocked());
    await flush();
    expect(result.current.unlocked).toBe(true);

    shell.answers.get_content_unlocked = () => false;
    act(() => result.current.refresh());
    expect(result.current.unlocked).toBeNull();
    await flush();
    expect(result.current.unlocked).toBe(false);

    shell.answers.get_content_unlocked = () => true;
    shell.emit('content-lock-changed');
    await flush();
    expect(result.current.unlocked).toBe(true);

    const asked = shell.count('get_content_unlocked');
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(shell.count('get_content_unlocked')).toBe(asked + 1);
  });

  it('stops asking once unmounted', async () => {
    const { unmount } = renderHook(() => useContentUnlocked());
    await flush();
    unmount();
    const asked = shell.count('get_content_unlocked');
    await act(async () => await vi.advanceTimersByTimeAsync(20000));
    window.dispatchEvent(new Event('focus'));
    expect(shell.count('get_content_unlocked')).toBe(asked);
    expect(ws.subscribers).toHaveLength(0);
  });
});

describe('useProfileRecovery', () => {
  const status = { state: 'not_required', backgroundReady: true };

  it('reports the status, a failed query as failed, and refetches on system events', async () => {
    shell.answers.get_profile_recovery = () => status;
    const { result } = renderHook(() => useProfileRecovery(true));
    expect(result.current).toMatchObject({ status: null, failed: false });
    await flush();
    expect(result.current).toMatchObject({ status, failed: false });

    shell.answers.get_profile_recovery = () => new CommandRejection({ code: 'InternalError', message: 'x' });
    push('system', 'system.anything');
    await flush();
    expect(result.current).toMatchObject({ status: null, failed: true });
    expect(warned('Profile recovery query failed; keeping content hidden')).toBe(true);
  });

  it('is silent while disabled', async () => {
    shell.answers.get_profile_recovery = () => status;
    const { result } = renderHook(() => useProfileRecovery(false));
    await flush();
    expect(result.current).toMatchObject({ status: null, failed: false });
    expect(shell.count('get_profile_recovery')).toBe(0);
  });
});

describe('useEncryptionSessionState', () => {
  it('reads both flags false after a first failure and keeps the last state after a success', async () => {
    encryption.getEncryptionState.mockRejectedValueOnce(new Error('down'));
    const { result } = renderHook(() => useEncryptionSessionState());
    expect(result.current).toEqual({ encryptionReady: false, isLocked: false, known: false });
    await flush();
    expect(result.current).toEqual({ encryptionReady: false, isLocked: false, known: true });

    encryption.getEncryptionState.mockResolvedValueOnce({ initialized: true, sessionReady: false });
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(result.current).toEqual({ encryptionReady: false, isLocked: true, known: true });

    encryption.getEncryptionState.mockRejectedValueOnce(new Error('down'));
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(result.current).toEqual({ encryptionReady: false, isLocked: true, known: true });
  });

  it('takes a session-ready event before any poll succeeded, and a failed poll keeps it', async () => {
    encryption.getEncryptionState.mockRejectedValue(new Error('down'));
    const { result } = renderHook(() => useEncryptionSessionState());
    act(() => push('encryption', 'encryption.session_ready'));
    expect(result.current).toEqual({ encryptionReady: true, isLocked: false, known: true });
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(result.current).toEqual({ encryptionReady: true, isLocked: false, known: true });
  });

  it('polls once per page however many users read it, and stops with the last one', async () => {
    encryption.getEncryptionState.mockClear();
    encryption.getEncryptionState.mockResolvedValue({ initialized: true, sessionReady: false });
    const first = renderHook(() => useEncryptionSessionState());
    const second = renderHook(() => useEncryptionSessionState());
    const third = renderHook(() => useEncryptionSessionState());
    await flush();
    expect(encryption.getEncryptionState).toHaveBeenCalledTimes(1);
    for (const { result } of [first, second, third])
      expect(result.current).toEqual({ encryptionReady: false, isLocked: true, known: true });

    encryption.getEncryptionState.mockResolvedValue({ initialized: true, sessionReady: true });
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(encryption.getEncryptionState).toHaveBeenCalledTimes(2);
    for (const { result } of [first, second, third])
      expect(result.current).toEqual({ encryptionReady: true, isLocked: false, known: true });
    expect(ws.subscribers).toHaveLength(1);

    first.unmount();
    second.unmount();
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(encryption.getEncryptionState).toHaveBeenCalledTimes(3);
    third.unmount();
    await act(async () => await vi.advanceTimersByTimeAsync(20000));
    expect(encryption.getEncryptionState).toHaveBeenCalledTimes(3);
    expect(ws.subscribers).toHaveLength(0);
  });

  it('counts an uninitialised space as ready', async () => {
    encryption.getEncryptionState.mockResolvedValue({ initialized: false, sessionReady: false });
    const { result } = renderHook(() => useEncryptionSessionState());
    await flush();
    expect(result.current).toEqual({ encryptionReady: true, isLocked: false, known: true });
  });
});

describe('polls that find nothing changed', () => {
  // Each hook sits near the top of a window's tree; a new state object per poll would render the
  // whole window every few seconds while the app sits idle.
  it.each([
    ['useContentUnlocked', () => useContentUnlocked()],
    ['useProfileRecovery', () => useProfileRecovery(true)],
    ['useEncryptionSessionState', () => useEncryptionSessionState()],
  ])('%s renders no more after its first answer', async (_name, hook) => {
    shell.answers.get_profile_recovery = () => ({ state: 'not_required', backgroundReady: true, losses: [] });
    encryption.getEncryptionState.mockResolvedValue({ initialized: true, sessionReady: true });
    let renders = 0;
    renderHook(() => {
      renders += 1;
      return hook();
    });
    await flush();
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    const settled = renders;
    await act(async () => await vi.advanceTimersByTimeAsync(20000));
    expect(renders).toBe(settled);
  });
});

describe('polls of one page', () => {
  // Each poll woke the page, the shell and the daemon at its own moment; on one clock an idle page
  // wakes once a period for all of them.
  it('tick together, each still every 5 s, however far apart they started', async () => {
    // On the wall clock's 5 s grid: the polls of every page share the moments.
    vi.setSystemTime(Date.UTC(2026, 0, 1, 12, 0, 0));
    shell.answers.get_profile_recovery = () => ({ state: 'not_required', backgroundReady: true, losses: [] });
    encryption.getEncryptionState.mockClear();
    encryption.getEncryptionState.mockResolvedValue({ initialized: true, sessionReady: true });
    const calls = () => [
      shell.count('get_content_unlocked'),
      shell.count('get_profile_recovery'),
      encryption.getEncryptionState.mock.calls.length,
    ];
    renderHook(() => useContentUnlocked());
    await act(async () => await vi.advanceTimersByTimeAsync(1500));
    renderHook(() => useProfileRecovery(true));
    await act(async () => await vi.advanceTimersByTimeAsync(1500));
    renderHook(() => useEncryptionSessionState());
    await flush();
    const started = calls();

    // The first tick of the grid, here 5 s after the first poll started, carries all three.
    await act(async () => await vi.advanceTimersByTimeAsync(2000));
    expect(calls()).toEqual(started.map((n) => n + 1));
    // Nothing in between; then all three again.
    await act(async () => await vi.advanceTimersByTimeAsync(4999));
    expect(calls()).toEqual(started.map((n) => n + 1));
    await act(async () => await vi.advanceTimersByTimeAsync(1));
    expect(calls()).toEqual(started.map((n) => n + 2));
  });

  it("tick on the wall clock's 5 s grid, so the polls of every page fall together", async () => {
    vi.setSystemTime(Date.UTC(2026, 0, 1, 12, 0, 2, 500));
    renderHook(() => useContentUnlocked());
    await flush();
    const started = shell.count('get_content_unlocked');
    await act(async () => await vi.advanceTimersByTimeAsync(2499));
    expect(shell.count('get_content_unlocked')).toBe(started);
    await act(async () => await vi.advanceTimersByTimeAsync(1));
    expect(shell.count('get_content_unlocked')).toBe(started + 1);
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(shell.count('get_content_unlocked')).toBe(started + 2);
  });

  it('go on for the others when one stops, and all stop with the last', async () => {
    shell.answers.get_profile_recovery = () => ({ state: 'not_required', backgroundReady: true, losses: [] });
    const lock = renderHook(() => useContentUnlocked());
    const recovery = renderHook(() => useProfileRecovery(true));
    await flush();
    lock.unmount();
    const [unlocked, recovered] = [shell.count('get_content_unlocked'), shell.count('get_profile_recovery')];
    await act(async () => await vi.advanceTimersByTimeAsync(10000));
    expect(shell.count('get_content_unlocked')).toBe(unlocked);
    expect(shell.count('get_profile_recovery')).toBe(recovered + 2);
    recovery.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('polls of a hidden page', () => {
  // The quick panel's page stays loaded between shows; its polls would wake the page, the shell
  // and the daemon for answers nobody sees.
  let visibility: DocumentVisibilityState = 'visible';
  beforeEach(() => {
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  });
  const setVisibility = (next: DocumentVisibilityState) =>
    act(() => {
      visibility = next;
      document.dispatchEvent(new Event('visibilitychange'));
    });

  it.each([
    ['useContentUnlocked', () => useContentUnlocked(), () => shell.count('get_content_unlocked')],
    ['useProfileRecovery', () => useProfileRecovery(true), () => shell.count('get_profile_recovery')],
    [
      'useEncryptionSessionState',
      () => useEncryptionSessionState(),
      () => encryption.getEncryptionState.mock.calls.length,
    ],
  ])('%s sleeps while hidden and asks at once when shown', async (_name, hook, calls) => {
    shell.answers.get_profile_recovery = () => ({ state: 'not_required', backgroundReady: true, losses: [] });
    encryption.getEncryptionState.mockResolvedValue({ initialized: true, sessionReady: true });
    renderHook(() => {
      hook();
    });
    await flush();
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    const visible = calls();

    setVisibility('hidden');
    await act(async () => await vi.advanceTimersByTimeAsync(60000));
    expect(calls()).toBe(visible);

    setVisibility('visible');
    await flush();
    expect(calls()).toBe(visible + 1);
    await act(async () => await vi.advanceTimersByTimeAsync(5000));
    expect(calls()).toBe(visible + 2);
  });
});
