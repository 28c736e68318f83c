// @vitest-environment node
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { buildConnectUri, ConnectUriError, parseConnectUri, URI_MAX_LEN } from './mobileSyncConnectUri';

// Each property runs a hundred cases: on a machine busy with other builds that can take longer
// than a single example's limit.
vi.setConfig({ testTimeout: 60_000 });

const LINK = 'morvessa://connect?v=1&svc=mobile-sync&p=';

// A scanned text can be anything; reading it either gives a payload that holds the link's
// promises or fails with the link's own error, never with something else.
function readOrCode(scanned: string) {
  try {
    return { payload: parseConnectUri(scanned) };
  } catch (error) {
    expect(error).toBeInstanceOf(ConnectUriError);
    return { code: (error as ConnectUriError).code };
  }
}

function expectSoundPayload(scanned: string) {
  const read = readOrCode(scanned);
  if (!read.payload) return;
  const { payload } = read;
  expect(payload.v).toBe(1);
  expect(payload.url.startsWith('http://') || payload.url.startsWith('https://')).toBe(true);
  expect(payload.user).not.toBe('');
  expect(payload.pwd).not.toBe('');
  for (const value of Object.values(payload.o)) expect(typeof value).toBe('string');
  for (const url of payload.urls) expect(typeof url).toBe('string');
}

const base64Url = (text: string) =>
  btoa(String.fromCharCode(...new TextEncoder().encode(text)))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');

const baseUrl = fc
  .tuple(fc.constantFrom('http://', 'https://'), fc.string({ unit: 'grapheme', maxLength: 40 }))
  .map(([scheme, rest]) => scheme + rest);
const nonEmpty = fc.string({ unit: 'grapheme', minLength: 1, maxLength: 40 });
const other = fc.record(
  {
    did: fc.string({ unit: 'grapheme', maxLength: 20 }),
    install: fc.string({ unit: 'grapheme', maxLength: 20 }),
    label: fc.string({ unit: 'grapheme', maxLength: 20 }),
    proto: fc.string({ unit: 'grapheme', maxLength: 20 }),
  },
  { requiredKeys: [] },
);

describe('reading a scanned connect link', () => {
  it('gives back what the builder wrote, for any addresses, user, password and metadata', () => {
    fc.assert(
      fc.property(
        fc.array(baseUrl, { minLength: 1, maxLength: 4 }),
        nonEmpty,
        nonEmpty,
        other,
        (urls, user, pwd, o) => {
          let uri: string;
          try {
            uri = buildConnectUri(urls, user, pwd, o);
          } catch (error) {
            // The only refusal left for valid fields is the length limit.
            expect((error as ConnectUriError).code).toBe('URI_TOO_LONG');
            return;
          }
          expect(uri.length).toBeLessThanOrEqual(URI_MAX_LEN);
          const payload = parseConnectUri(uri);
          expect(payload.url).toBe(urls[0]);
          expect(payload.urls).toEqual(urls.length > 1 ? urls : []);
          expect(payload.user).toBe(user);
          expect(payload.pwd).toBe(pwd);
          expect(payload.o).toEqual(
            Object.fromEntries(Object.entries(o).sort(([a], [b]) => a.localeCompare(b))),
          );
          // Building again from what was read gives the same characters.
          expect(
            buildConnectUri(
              payload.urls.length > 0 ? payload.urls : payload.url,
              payload.user,
              payload.pwd,
              payload.o,
            ),
          ).toBe(uri);
        },
      ),
    );
  });

  it('fails only with its own errors on any text', () => {
    fc.assert(fc.property(fc.string({ unit: 'binary', maxLength: 200 }), expectSoundPayload));
    fc.assert(
      fc.property(fc.string({ unit: 'binary', maxLength: 200 }), (tail) => expectSoundPayload(LINK + tail)),
    );
  });

  it('fails only with its own errors on any JSON payload', () => {
    fc.assert(
      fc.property(fc.jsonValue({ maxDepth: 3 }), (value) =>
        expectSoundPayload(LINK + base64Url(JSON.stringify(value))),
      ),
    );
    const fields = fc.record(
      {
        v: fc.oneof(fc.constant(1), fc.jsonValue({ maxDepth: 1 })),
        url: fc.oneof(baseUrl, fc.jsonValue({ maxDepth: 1 })),
        urls: fc.oneof(fc.array(baseUrl), fc.jsonValue({ maxDepth: 2 })),
        user: fc.oneof(nonEmpty, fc.jsonValue({ maxDepth: 1 })),
        pwd: fc.oneof(nonEmpty, fc.jsonValue({ maxDepth: 1 })),
        o: fc.oneof(other, fc.jsonValue({ maxDepth: 2 })),
      },
      { requiredKeys: [] },
    );
    fc.assert(fc.property(fields, (record) => expectSoundPayload(LINK + base64Url(JSON.stringify(record)))));
  });
});
