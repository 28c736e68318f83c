import { describe, expect, it } from 'vitest';
import { redactSensitiveArgs, scrubAuthDeep, scrubAuthFromText } from './redact';

describe('redactSensitiveArgs', () => {
  it.each([
    ['passphrase'],
    ['apiKey'],
    ['api_key'],
    ['sessionToken'],
    ['Authorization'],
    ['pass1'],
    ['clientSecret'],
    ['filePaths'],
    ['file_path'],
    ['sourcePath'],
    ['path'],
    ['paths'],
  ])('hides %s', (key) => {
    expect(redactSensitiveArgs({ [key]: 'x', keep: 1 })).toEqual({ [key]: '[REDACTED]', keep: 1 });
  });

  it('walks nested objects and arrays without touching the input', () => {
    const input = { a: [{ password: 'p', n: 1 }], b: { deep: { token: 't' } } };
    const out = redactSensitiveArgs(input);
    expect(out).toEqual({ a: [{ password: '[REDACTED]', n: 1 }], b: { deep: { token: '[REDACTED]' } } });
    expect(input.a[0]!.password).toBe('p');
  });

  it('passes class instances, errors and scalars unchanged', () => {
    const error = new Error('boom');
    const date = new Date(0);
    expect(redactSensitiveArgs(error)).toBe(error);
    expect(redactSensitiveArgs({ when: date }).when).toBe(date);
    expect(redactSensitiveArgs('token')).toBe('token');
  });

  it('copies shared and cyclic references once', () => {
    const shared = { v: 1 };
    const cyclic: Record<string, unknown> = { shared, again: shared };
    cyclic.self = cyclic;
    const out = redactSensitiveArgs(cyclic) as Record<string, unknown>;
    expect(out.self).toBe(out);
    expect(out.shared).toBe(out.again);
  });
});

describe('auth scrubbing', () => {
  it('removes the session token from URLs in text', () => {
    expect(scrubAuthFromText('GET http://127.0.0.1:1/settings?auth=Session+abc&x=1 failed')).toBe(
      'GET http://127.0.0.1:1/settings?auth=[REDACTED]&x=1 failed',
    );
  });

  it('scrubs every text inside an event', () => {
    const event = {
      request: { url: 'http://h/a?auth=Session%20t' },
      crumbs: [{ message: '/b?x=1&auth=zzz' }],
    };
    expect(scrubAuthDeep(event)).toEqual({
      request: { url: 'http://h/a?auth=[REDACTED]' },
      crumbs: [{ message: '/b?x=1&auth=[REDACTED]' }],
    });
  });
});
