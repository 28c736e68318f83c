import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ErrorEvent } from '@sentry/react';
import {
  beforeBreadcrumb,
  beforeSendEvent,
  beforeSendLog,
  gateTransport,
  redactStoreState,
  tracesSampler,
} from './diagnostics';
import { setTelemetryFlag, TELEMETRY_STORAGE_KEY, telemetryEnabled } from './telemetry-gate';
import { buildTransmittedRecord } from './logger';
import { traceManager } from './ipc';
import { freshPageServices } from '@/test/services';

beforeEach(() => {
  window.localStorage.clear();
  freshPageServices();
});
afterEach(() => vi.restoreAllMocks());

describe('telemetry gate', () => {
  it.each([
    [null, false],
    ['true', true],
    ['TRUE', false],
    ['1', false],
  ])('a mirror of %s starts the page with sending %s', (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(TELEMETRY_STORAGE_KEY, stored);
    freshPageServices();
    expect(telemetryEnabled()).toBe(expected);
  });

  it('reads storage errors as off and survives them on write', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    freshPageServices();
    expect(telemetryEnabled()).toBe(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    setTelemetryFlag(true);
    expect(telemetryEnabled()).toBe(true);
  });

  it('mirrors the setting for the next start', () => {
    setTelemetryFlag(true);
    setTelemetryFlag(false);
    expect(window.localStorage.getItem(TELEMETRY_STORAGE_KEY)).toBe('false');
    freshPageServices();
    expect(telemetryEnabled()).toBe(false);
  });

  it('drops envelopes before the transport while off, and sends them once on', async () => {
    const inner = { send: vi.fn(async () => ({ statusCode: 200 })), flush: vi.fn(async () => true) };
    let on = false;
    const transport = gateTransport(inner, () => on);
    await expect(transport.send([{}, []] as never)).resolves.toEqual({});
    expect(inner.send).not.toHaveBeenCalled();
    on = true;
    await transport.send([{}, []] as never);
    expect(inner.send).toHaveBeenCalledTimes(1);
  });

  it('samples no traces while off and inherits the parent otherwise', () => {
    expect(tracesSampler({}, () => false)).toBe(0);
    expect(tracesSampler({ parentSampled: true }, () => false)).toBe(0);
    expect(tracesSampler({ parentSampled: true }, () => true)).toBe(1);
    expect(tracesSampler({ parentSampled: false }, () => true)).toBe(0);
    expect(tracesSampler({}, () => true)).toBe(0.1);
  });
});

describe('outgoing filters', () => {
  const event = (type: string, extra?: Record<string, unknown>): ErrorEvent =>
    ({ type: undefined, exception: { values: [{ type }] }, extra }) as ErrorEvent;

  it('drops every error event while telemetry is off', () => {
    expect(beforeSendEvent(event('Error'), () => false)).toBeNull();
  });

  it('never sends a ResizeObserver loop error', () => {
    expect(beforeSendEvent(event('ResizeObserver loop limit exceeded'), () => true)).toBeNull();
  });

  it('redacts extra data and scrubs session tokens', () => {
    const out = beforeSendEvent(
      event('Error', { passphrase: 'p', url: 'http://h/x?auth=Session+t' }),
      () => true,
    );
    expect(out?.extra).toEqual({ passphrase: '[REDACTED]', url: 'http://h/x?auth=[REDACTED]' });
  });

  it('redacts breadcrumb data such as command arguments', () => {
    const crumb = beforeBreadcrumb(
      {
        category: 'ipc',
        message: 'unlock',
        data: { traceId: 't', args: { passphrase: 'p', apiKey: 'k', n: 1 } },
      },
      () => true,
    );
    expect(crumb?.data).toEqual({
      traceId: 't',
      args: { passphrase: '[REDACTED]', apiKey: '[REDACTED]', n: 1 },
    });
    expect(beforeBreadcrumb({ message: 'x' }, () => false)).toBeNull();
  });

  it('scrubs the session token from fetch breadcrumbs', () => {
    const crumb = beforeBreadcrumb(
      {
        category: 'fetch',
        data: { method: 'GET', url: 'http://127.0.0.1:9/settings?auth=Session%20abc', status_code: 200 },
      },
      () => true,
    );
    expect(crumb?.data?.url).toBe('http://127.0.0.1:9/settings?auth=[REDACTED]');
  });

  it('redacts log attributes and drops logs while off', () => {
    expect(
      beforeSendLog({ level: 'info', message: 'm', attributes: { token: 't' } }, () => true)?.attributes,
    ).toEqual({
      token: '[REDACTED]',
    });
    expect(beforeSendLog({ level: 'info', message: 'm' }, () => false)).toBeNull();
  });

  it('attaches store state without the clipboard and file-transfer slices', () => {
    expect(
      redactStoreState({
        clipboard: { items: ['secret'] },
        fileTransfer: { a: 1 },
        stats: { totalItems: 2 },
        appApi: {},
      }),
    ).toEqual({ stats: { totalItems: 2 }, appApi: {} });
  });
});

describe('forwarded log records', () => {
  it('joins redacted arguments into the message and merges plain objects into attributes', () => {
    const record = buildTransmittedRecord(
      [{ passphrase: 'p', n: 1 }, 'failed', new TypeError('bad'), 3, null, [1, 2]],
      [{ module: 'unlock' }],
    );
    expect(record.message).toBe('{"passphrase":"[REDACTED]","n":1} failed TypeError: bad 3 null [1,2]');
    expect(record.attributes).toEqual({ passphrase: '[REDACTED]', n: 1, module: 'unlock' });
  });

  it('carries no attributes when there are none', () => {
    expect(buildTransmittedRecord(['plain'], []).attributes).toBeUndefined();
  });

  it('adds the trace id only while exactly one traced command is in flight', () => {
    const first = traceManager.startTrace('getSettings');
    expect(buildTransmittedRecord(['x'], []).attributes).toEqual({ trace_id: first.traceId });
    const second = traceManager.startTrace('getDeviceMeta');
    expect(buildTransmittedRecord(['x'], []).attributes).toBeUndefined();
    traceManager.endTrace(first);
    expect(buildTransmittedRecord(['x'], []).attributes).toEqual({ trace_id: second.traceId });
    traceManager.endTrace(second);
  });

  it('never forwards a session token inside a message', () => {
    expect(buildTransmittedRecord(['GET /x?auth=Session+abc'], []).message).toBe('GET /x?auth=[REDACTED]');
  });
});

describe('logger transmission', () => {
  it('sends info and above from child loggers with their module, and drops debug', async () => {
    const { createLogger, setLogSink } = await import('./logger');
    const sink = vi.fn();
    setLogSink(sink);
    vi.spyOn(console, 'info').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'debug').mockImplementation(() => {});
    const log = createLogger('daemon-client');
    log.debug('noise');
    log.info({ token: 't' }, 'refreshed');
    log.error('keep-alive refresh failed');
    expect(sink.mock.calls).toEqual([
      ['info', '{"token":"[REDACTED]"} refreshed', { token: '[REDACTED]', module: 'daemon-client' }],
      ['error', 'keep-alive refresh failed', { module: 'daemon-client' }],
    ]);
  });
});
