import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const invokeMock = vi.hoisted(() => vi.fn());
vi.mock('./bridge', () => ({ invoke: invokeMock }));

import { commands, isExpectedCommandError, reportError, toReportableError, traceManager } from './ipc';
import { setIpcDiagnosticsProvider, type IpcBreadcrumb, type IpcCaptureContext } from './ipc-diagnostics';

const HYPHENATED_UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

function recordingProvider(traceId?: string) {
  const breadcrumbs: IpcBreadcrumb[] = [];
  const captured: { error: unknown; context: IpcCaptureContext }[] = [];
  const finished: string[] = [];
  setIpcDiagnosticsProvider({
    startTrace: (operation) => ({
      traceId: traceId ?? crypto.randomUUID(),
      finish: () => finished.push(operation),
    }),
    addBreadcrumb: (b) => breadcrumbs.push(b),
    captureException: (error, context) => captured.push({ error, context }),
    isConfigured: () => true,
  });
  return { breadcrumbs, captured, finished };
}

function lastInvoke(): [string, Record<string, unknown> | undefined] {
  const call = invokeMock.mock.calls.at(-1);
  if (!call) throw new Error('invoke was not called');
  return call as [string, Record<string, unknown> | undefined];
}

beforeEach(() => {
  invokeMock.mockReset();
});

afterEach(() => {
  setIpcDiagnosticsProvider(null);
});

describe('commands', () => {
  it('resolves a declared-error command that succeeds with null to null, not the envelope', async () => {
    invokeMock.mockResolvedValue(null);
    await expect(commands.restartDaemon()).resolves.toBeNull();
    const [name, args] = lastInvoke();
    expect(name).toBe('restart_daemon');
    expect(Object.keys(args ?? {})).toEqual(['trace']);
  });

  it('sends the trace under the key `trace` with an inactive provider id and the start time', async () => {
    invokeMock.mockResolvedValue('device');
    const before = Date.now();
    await expect(commands.getDeviceId()).resolves.toBe('device');
    const trace = lastInvoke()[1]?.trace as { trace_id: string; timestamp: number };
    expect(trace.trace_id).toMatch(HYPHENATED_UUID);
    expect(trace.timestamp).toBeGreaterThanOrEqual(before);
  });

  it('uses the active provider trace id of 32 hexadecimal digits', async () => {
    recordingProvider('4bf92f3577b34da6a3ce929d0e0e4736');
    invokeMock.mockResolvedValue(null);
    await commands.takePendingNavigation();
    expect((lastInvoke()[1]?.trace as { trace_id: string }).trace_id).toBe(
      '4bf92f3577b34da6a3ce929d0e0e4736',
    );
  });

  it('calls getShellPid without any argument object', async () => {
    invokeMock.mockResolvedValue(4242);
    await expect(commands.getShellPid()).resolves.toBe(4242);
    expect(invokeMock.mock.calls.at(-1)).toEqual(['get_shell_pid']);
  });

  it('puts positional arguments under their names and leaves an omitted optional one out', async () => {
    invokeMock.mockResolvedValue(null);
    await commands.checkForUpdate(null);
    expect(lastInvoke()[1]).toMatchObject({ channel: null });
    await commands.reportVisualEffectsEnvironment('session-1', 'reduce');
    expect(lastInvoke()[1]).toMatchObject({ sessionId: 'session-1', systemMotion: 'reduce' });
  });

  it('gives no function for a name the bindings do not have', () => {
    const loose = commands as unknown as Record<string | symbol, unknown>;
    expect(loose['notACommand']).toBeUndefined();
    expect(loose[Symbol.iterator]).toBeUndefined();
  });
});

describe('failure reporting', () => {
  const cases: { name: string; rejection: unknown; reported: boolean; reportedName?: string }[] = [
    { name: 'CommandError NotFound', rejection: { code: 'NotFound', message: 'gone' }, reported: false },
    {
      name: 'CommandError InternalError',
      rejection: { code: 'InternalError', message: 'boom' },
      reported: true,
      reportedName: 'ShellCommandError(InternalError)',
    },
    {
      name: 'CommandError Timeout',
      rejection: { code: 'Timeout', message: 'slow' },
      reported: true,
      reportedName: 'ShellCommandError(Timeout)',
    },
    { name: 'ContentUnlockError WRONG_PASSPHRASE', rejection: { code: 'WRONG_PASSPHRASE' }, reported: false },
    {
      name: 'ContentUnlockError CORRUPTED_KEY_MATERIAL',
      rejection: { code: 'CORRUPTED_KEY_MATERIAL' },
      reported: true,
      reportedName: 'ShellCommandError(CORRUPTED_KEY_MATERIAL)',
    },
    { name: 'ConfigCommandError cancelled', rejection: { kind: 'cancelled' }, reported: false },
    {
      name: 'ConfigCommandError wrong bundle passphrase',
      rejection: { kind: 'daemon', status: 400, code: 'INVALID_PASSWORD_OR_CORRUPT', message: 'bad' },
      reported: false,
    },
    {
      name: 'ConfigCommandError daemon failure',
      rejection: { kind: 'daemon', status: 500, code: 'INTERNAL', message: 'boom' },
      reported: true,
      reportedName: 'ShellCommandError(INTERNAL)',
    },
    {
      name: 'ConfigCommandError internal',
      rejection: { kind: 'internal', message: 'disk full' },
      reported: true,
    },
    {
      name: 'plain text',
      rejection: 'invalid args `trace` for command `get_device_id`: bad',
      reported: true,
    },
  ];

  it.each(cases)('$name', async ({ rejection, reported, reportedName }) => {
    const { captured, finished } = recordingProvider();
    invokeMock.mockRejectedValue(rejection);
    await expect(commands.getContentUnlocked()).rejects.toBe(rejection);
    expect(captured.length).toBe(reported ? 1 : 0);
    if (reported) {
      const [{ error, context }] = captured as [{ error: unknown; context: IpcCaptureContext }];
      if (reportedName) {
        expect(error).toBeInstanceOf(Error);
        expect((error as Error).name).toBe(reportedName);
        expect((error as Error).message).toContain('"getContentUnlocked"');
      } else {
        expect(error).toBe(rejection);
      }
      expect(context.tags.command).toBe('getContentUnlocked');
      expect(context.tags.traceId).toBeTruthy();
    }
    expect(finished).toEqual(['getContentUnlocked']);
  });

  it('passes an error of the page through unchanged and reports it as it is', async () => {
    const { captured } = recordingProvider();
    const failure = new TypeError('bridge down');
    invokeMock.mockRejectedValue(failure);
    await expect(commands.getDeviceMeta()).rejects.toBe(failure);
    expect(captured[0]?.error).toBe(failure);
  });

  it('wraps records with the redacted record as the cause', () => {
    const wrapped = toReportableError({ code: 'Timeout', token: 'secret' }, 'getDaemonSession') as Error;
    expect(wrapped.cause).toEqual({ code: 'Timeout', token: '[REDACTED]' });
    expect(toReportableError('text', 'x')).toBe('text');
    expect(toReportableError(null, 'x')).toBeNull();
  });

  it('reportError skips expected codes and unconfigured diagnostics', () => {
    reportError({ code: 'InternalError' }, { where: 'page' }); // inactive provider: nothing to check, no throw
    const { captured } = recordingProvider();
    reportError({ code: 'Conflict', message: 'x' });
    expect(captured).toHaveLength(0);
    reportError({ code: 'InternalError', message: 'x' }, { where: 'page' });
    expect(captured[0]?.context.extra).toEqual({ where: 'page' });
    expect(isExpectedCommandError({ code: 5 })).toBe(false);
    expect(isExpectedCommandError(null)).toBe(false);
  });
});

describe('breadcrumbs', () => {
  it('redacts secrets and every path, which carries the home folder', async () => {
    const { breadcrumbs } = recordingProvider();
    invokeMock.mockResolvedValue(null);
    await commands.unlockContent({ passphrase: 'hunter2' });
    await commands.previewConfigImport('pw', '/home/u/bundle.zqbundle');
    await commands.revealPath('/home/u/file.txt');
    await commands.typeFilePathsToPreviousApp({ filePaths: ['/a', '/b'] });
    await commands.reportVisualEffectsSample({
      sessionId: 's',
      sampleId: 1,
      revision: 1,
      frames: 60,
      durationMs: null,
      longFrames: 0,
      longestMs: null,
    });
    expect(breadcrumbs.map((b) => [b.category, b.message, b.level])).toEqual([
      ['shell_command', 'unlockContent', 'info'],
      ['shell_command', 'previewConfigImport', 'info'],
      ['shell_command', 'revealPath', 'info'],
      ['shell_command', 'typeFilePathsToPreviousApp', 'info'],
      ['shell_command', 'reportVisualEffectsSample', 'info'],
    ]);
    expect(breadcrumbs.map((b) => b.data.args)).toEqual([
      { request: { passphrase: '[REDACTED]' } },
      { password: '[REDACTED]', sourcePath: '[REDACTED]' },
      { path: '[REDACTED]' },
      { request: { filePaths: '[REDACTED]' } },
      {},
    ]);
    // The call itself still carries the real values.
    expect(lastInvoke()[1]).toHaveProperty('sample');
  });
});

describe('traceManager', () => {
  it('names the current trace only while exactly one call is in flight', async () => {
    expect(traceManager.getCurrentTrace()).toBeNull();
    let release: (value: unknown) => void = () => {};
    invokeMock.mockImplementationOnce(() => new Promise((resolve) => (release = resolve)));
    const first = commands.getDeviceId();
    expect(traceManager.getCurrentTrace()?.operation).toBe('getDeviceId');
    let releaseSecond: (value: unknown) => void = () => {};
    invokeMock.mockImplementationOnce(() => new Promise((resolve) => (releaseSecond = resolve)));
    const second = commands.getDeviceMeta();
    expect(traceManager.getCurrentTrace()).toBeNull();
    release('id');
    releaseSecond(null);
    await Promise.all([first, second]);
    expect(traceManager.getCurrentTrace()).toBeNull();
  });
});
