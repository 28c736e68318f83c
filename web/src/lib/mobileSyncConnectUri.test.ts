import { describe, expect, it } from 'vitest';
import { buildConnectUri, ConnectUriError, parseConnectUri } from './mobileSyncConnectUri';

const LINK = 'morvessa://connect?v=1&svc=mobile-sync&p=';
// Golden links: written by an independent JSON/base64url encoder, so a change of field order, key
// order or escaping here breaks the phones and the daemon too.
const ONE =
  LINK +
  'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vMTkyLjE2OC4xLjIwOjQyNzIwIiwidXNlciI6InBob25lX2FiMTJjZCIsInB3ZCI6InMzY3JldC1QYXNzIn0';
const TWO =
  LINK +
  'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vMTkyLjE2OC4xLjIwOjQyNzIwIiwidXJscyI6WyJodHRwOi8vMTkyLjE2OC4xLjIwOjQyNzIwIiwiaHR0cDovLzEwLjAuMC41OjQyNzIwIl0sInVzZXIiOiJwaG9uZV9hYjEyY2QiLCJwd2QiOiJzM2NyZXQtUGFzcyIsIm8iOnsiZGlkIjoiZGV2LTQyIiwibGFiZWwiOiJBbm5h4oCZcyBpUGhvbmUiLCJwcm90byI6InN5bmNjbGlwYm9hcmQifX0';
const PADDED =
  LINK +
  'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vMTAuMC4wLjU6NDI3MjAiLCJ1c2VyIjoidTEiLCJwd2QiOiIgIHBhZCBcInFcIiBcXCBcbiAiLCJvIjp7ImxhYmVsIjoi5omL5py6IPCfk7EifX0';

const code = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(ConnectUriError);
    return { code: (error as ConnectUriError).code, message: (error as ConnectUriError).message };
  }
  throw new Error('expected a ConnectUriError');
};

describe('building the connect link', () => {
  it.each([
    [
      'one candidate: no urls key, no o',
      () => buildConnectUri('http://192.168.1.20:42720', 'phone_ab12cd', 's3cret-Pass'),
      ONE,
    ],
    [
      'two candidates and metadata given out of order',
      () =>
        buildConnectUri(
          ['http://192.168.1.20:42720', 'http://10.0.0.5:42720'],
          'phone_ab12cd',
          's3cret-Pass',
          {
            proto: 'syncclipboard',
            label: 'Anna’s iPhone',
            did: 'dev-42',
          },
        ),
      TWO,
    ],
    [
      'a padded password with quotes and a line feed; a raw UTF-8 label',
      () => buildConnectUri(['http://10.0.0.5:42720'], 'u1', '  pad "q" \\ \n ', { label: '手机 📱' }),
      PADDED,
    ],
  ])('%s', (_name, build, golden) => {
    expect(build()).toBe(golden);
  });

  it.each([
    [[], 'u', 'p', 'MISSING_FIELD', 'required field missing or empty: url'],
    [[''], 'u', 'p', 'MISSING_FIELD', 'required field missing or empty: url'],
    [['http://a'], '', 'p', 'MISSING_FIELD', 'required field missing or empty: user'],
    [['http://a'], 'u', '', 'MISSING_FIELD', 'required field missing or empty: pwd'],
    [['http://a', 'ftp://b'], 'u', 'p', 'INVALID_URL', 'invalid url: must start with http:// or https://'],
  ])('refuses %j / %j / %j with %s', (urls, user, pwd, expected, message) => {
    expect(code(() => buildConnectUri(urls, user, pwd))).toEqual({ code: expected, message });
  });

  it('counts the whole link against the 2000-character limit', () => {
    const urls = Array.from({ length: 60 }, (_, i) => `http://10.0.0.${i}:42720`);
    expect(buildConnectUri(urls.slice(0, 56), 'u', 'p')).toHaveLength(1984);
    expect(code(() => buildConnectUri(urls.slice(0, 57), 'u', 'p'))).toEqual({
      code: 'URI_TOO_LONG',
      message: 'uri too long (2017 chars, max 2000)',
    });
    expect(code(() => buildConnectUri(urls, 'u', 'p')).message).toBe('uri too long (2117 chars, max 2000)');
  });
});

describe('reading the connect link', () => {
  it('reads back what was built, password untouched', () => {
    expect(parseConnectUri(`  ${PADDED}\n`)).toEqual({
      v: 1,
      url: 'http://10.0.0.5:42720',
      urls: [],
      user: 'u1',
      pwd: '  pad "q" \\ \n ',
      o: { label: '手机 📱' },
    });
    expect(parseConnectUri(TWO).urls).toEqual(['http://192.168.1.20:42720', 'http://10.0.0.5:42720']);
  });

  it.each([
    ['length 0 mod 4', 'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vYSIsInVzZXIiOiJ1IiwicHdkIjoicCJ9', 'http://a'],
    ['length 2 mod 4', 'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vYWIiLCJ1c2VyIjoidSIsInB3ZCI6InAifQ', 'http://ab'],
    ['length 3 mod 4', 'eyJ2IjoxLCJ1cmwiOiJodHRwOi8vYWJjIiwidXNlciI6InUiLCJwd2QiOiJwIn0', 'http://abc'],
  ])('p of %s decodes without padding', (_name, p, url) => {
    expect(parseConnectUri(LINK + p).url).toBe(url);
  });

  it('a numeric urls list reads as empty; non-string o values are dropped', () => {
    const p = btoa(
      JSON.stringify({ v: 1, url: 'http://a:1', urls: [1, 2], user: 'u', pwd: 'p', o: { a: 1, b: 'x' } }),
    ).replace(/=+$/, '');
    expect(parseConnectUri(LINK + p)).toMatchObject({ urls: [], o: { b: 'x' } });
  });

  const p64 = (value: unknown) =>
    btoa(typeof value === 'string' ? value : JSON.stringify(value))
      .replace(/\+/g, '-')
      .replace(/\//g, '_')
      .replace(/=+$/, '');

  it.each([
    ['not a URL', 'hello', 'INVALID_SCHEME'],
    ['another scheme', 'https://connect?v=1&svc=mobile-sync&p=x', 'INVALID_SCHEME'],
    ['another host', 'morvessa://pair?v=1&svc=mobile-sync&p=x', 'INVALID_SCHEME'],
    ['version 2', 'morvessa://connect?v=2&svc=mobile-sync&p=x', 'UNSUPPORTED_VERSION'],
    ['another service', 'morvessa://connect?v=1&svc=relay&p=x', 'UNSUPPORTED_SERVICE'],
    ['no p', 'morvessa://connect?v=1&svc=mobile-sync', 'PAYLOAD_DECODE_FAILED'],
    [
      'payload without v',
      LINK + 'eyJ1cmwiOiJodHRwOi8vYToxIiwidXNlciI6InUiLCJwd2QiOiJwIn0',
      'UNSUPPORTED_VERSION',
    ],
    ['payload v 1.5', LINK + p64({ v: 1.5, url: 'http://a', user: 'u', pwd: 'p' }), 'UNSUPPORTED_VERSION'],
    ['payload v 2', LINK + p64({ v: 2, url: 'http://a', user: 'u', pwd: 'p' }), 'UNSUPPORTED_VERSION'],
    ['an array payload', LINK + p64([1]), 'PAYLOAD_DECODE_FAILED'],
    ['not JSON', LINK + p64('{nope'), 'PAYLOAD_DECODE_FAILED'],
    ['invalid UTF-8', LINK + 'gA', 'PAYLOAD_DECODE_FAILED'],
    ['bad base64', LINK + 'a', 'PAYLOAD_DECODE_FAILED'],
    ['empty user', LINK + p64({ v: 1, url: 'http://a', user: '', pwd: 'p' }), 'MISSING_FIELD'],
    ['ftp url', LINK + p64({ v: 1, url: 'ftp://a', user: 'u', pwd: 'p' }), 'INVALID_URL'],
  ])('%s fails with %s', (_name, text, expected) => {
    expect(code(() => parseConnectUri(text)).code).toBe(expected);
  });

  it('names what failed in the message', () => {
    expect(code(() => parseConnectUri('morvessa://connect?v=1&svc=mobile-sync&p=')).message).toBe(
      'payload decode failed: p missing or empty',
    );
    expect(code(() => parseConnectUri(LINK + p64([1]))).message).toBe(
      'payload decode failed: json: payload is not an object',
    );
    expect(code(() => parseConnectUri(LINK + 'gA')).message).toMatch(/^payload decode failed: base64url: /);
    expect(code(() => parseConnectUri(LINK + p64({ v: 1, url: 'http://a', user: 'u' }))).message).toBe(
      'required field missing or empty: pwd',
    );
  });
});
