/**
 * The `morvessa://connect` link a phone scans to join the LAN mobile-sync service. The daemon and
 * the phone clients build and read the same link, so for equal input every implementation must
 * produce the same characters: the field order, the key order of `o` and the encoding below are
 * part of the format.
 */

export const URI_MAX_LEN = 2000;
/** The most candidate URLs the shared link format carries; hosts cut their lists, the builder does not. */
export const URI_MAX_CANDIDATES = 20;
const PREFIX = 'morvessa://connect?v=1&svc=mobile-sync&p=';

export type ConnectUriErrorCode =
  | 'INVALID_SCHEME'
  | 'UNSUPPORTED_VERSION'
  | 'UNSUPPORTED_SERVICE'
  | 'PAYLOAD_DECODE_FAILED'
  | 'MISSING_FIELD'
  | 'INVALID_URL'
  | 'URI_TOO_LONG';

export type ConnectUriField = 'url' | 'user' | 'pwd';

export class ConnectUriError extends Error {
  readonly code: ConnectUriErrorCode;
  readonly field?: ConnectUriField;
  readonly len?: number;
  readonly max?: number;
  readonly detail?: string;

  constructor(
    code: ConnectUriErrorCode,
    extra: { field?: ConnectUriField; len?: number; max?: number; detail?: string } = {},
  ) {
    super(messageOf(code, extra));
    this.name = 'ConnectUriError';
    this.code = code;
    Object.assign(this, extra);
  }
}

function messageOf(
  code: ConnectUriErrorCode,
  extra: { field?: string; len?: number; max?: number; detail?: string },
): string {
  switch (code) {
    case 'INVALID_SCHEME':
      return 'invalid scheme or host (must be morvessa://connect)';
    case 'UNSUPPORTED_VERSION':
      return 'unsupported version (only v=1 is supported)';
    case 'UNSUPPORTED_SERVICE':
      return 'unsupported service (only svc=mobile-sync is supported)';
    case 'PAYLOAD_DECODE_FAILED':
      return `payload decode failed: ${extra.detail ?? 'unknown'}`;
    case 'MISSING_FIELD':
      return `required field missing or empty: ${extra.field ?? ''}`;
    case 'INVALID_URL':
      return 'invalid url: must start with http:// or https://';
    case 'URI_TOO_LONG':
      return `uri too long (${extra.len} chars, max ${extra.max})`;
  }
}

/** Metadata the builder can write; keys go out in ascending order. */
export interface ConnectUriOther {
  did?: string;
  install?: string;
  label?: string;
  proto?: string;
}

export interface ConnectPayload {
  v: number;
  url: string;
  urls: string[];
  user: string;
  pwd: string;
  o: Record<string, string>;
}

const OTHER_KEYS = ['did', 'install', 'label', 'proto'] as const;

const isBaseUrl = (url: string) => url.startsWith('http://') || url.startsWith('https://');

function base64UrlOfUtf8(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function buildConnectUri(
  urls: string | readonly string[],
  user: string,
  pwd: string,
  other?: ConnectUriOther,
): string {
  const list = typeof urls === 'string' ? [urls] : [...urls];
  if (list.length === 0 || !list[0]) throw new ConnectUriError('MISSING_FIELD', { field: 'url' });
  if (!user) throw new ConnectUriError('MISSING_FIELD', { field: 'user' });
  if (!pwd) throw new ConnectUriError('MISSING_FIELD', { field: 'pwd' });
  if (list.some((url) => !isBaseUrl(url))) throw new ConnectUriError('INVALID_URL');

  // Insertion order is the wire order; JSON.stringify escapes only what JSON requires.
  const payload: Record<string, unknown> = { v: 1, url: list[0] };
  if (list.length > 1) payload.urls = list;
  payload.user = user;
  payload.pwd = pwd;
  const o: Record<string, string> = {};
  for (const key of OTHER_KEYS) {
    const value = other?.[key];
    if (value !== undefined && value !== null) o[key] = value;
  }
  if (Object.keys(o).length > 0) payload.o = o;

  const uri = PREFIX + base64UrlOfUtf8(JSON.stringify(payload));
  if (uri.length > URI_MAX_LEN)
    throw new ConnectUriError('URI_TOO_LONG', { len: uri.length, max: URI_MAX_LEN });
  return uri;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function decodePayload(p: string): unknown {
  let bytes: Uint8Array;
  try {
    let standard = p.replace(/-/g, '+').replace(/_/g, '/');
    while (standard.length % 4 !== 0) standard += '=';
    const binary = atob(standard);
    bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch (error) {
    throw new ConnectUriError('PAYLOAD_DECODE_FAILED', { detail: `base64url: ${errorText(error)}` });
  }
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (error) {
    throw new ConnectUriError('PAYLOAD_DECODE_FAILED', { detail: `base64url: ${errorText(error)}` });
  }
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new ConnectUriError('PAYLOAD_DECODE_FAILED', { detail: `json: ${errorText(error)}` });
  }
}

const stringOr = (value: unknown) => (typeof value === 'string' ? value : '');

export function parseConnectUri(scanned: string): ConnectPayload {
  let url: URL;
  try {
    url = new URL(scanned.trim());
  } catch {
    throw new ConnectUriError('INVALID_SCHEME');
  }
  if (url.protocol !== 'morvessa:' || url.hostname !== 'connect') throw new ConnectUriError('INVALID_SCHEME');
  if (url.searchParams.get('v') !== '1') throw new ConnectUriError('UNSUPPORTED_VERSION');
  if (url.searchParams.get('svc') !== 'mobile-sync') throw new ConnectUriError('UNSUPPORTED_SERVICE');
  const p = url.searchParams.get('p');
  if (!p) throw new ConnectUriError('PAYLOAD_DECODE_FAILED', { detail: 'p missing or empty' });

  const value = decodePayload(p);
  if (typeof value !== 'object' || value === null || Array.isArray(value))
    throw new ConnectUriError('PAYLOAD_DECODE_FAILED', { detail: 'json: payload is not an object' });
  const record = value as Record<string, unknown>;

  if (typeof record.v !== 'number' || !Number.isInteger(record.v))
    throw new ConnectUriError('UNSUPPORTED_VERSION');
  const o: Record<string, string> = {};
  if (typeof record.o === 'object' && record.o !== null && !Array.isArray(record.o))
    for (const [key, item] of Object.entries(record.o)) if (typeof item === 'string') o[key] = item;
  const urls =
    Array.isArray(record.urls) && record.urls.every((item) => typeof item === 'string')
      ? (record.urls as string[])
      : [];
  const payload: ConnectPayload = {
    v: record.v,
    url: stringOr(record.url),
    urls,
    user: stringOr(record.user),
    pwd: stringOr(record.pwd),
    o,
  };
  if (payload.v !== 1) throw new ConnectUriError('UNSUPPORTED_VERSION');
  for (const field of ['url', 'user', 'pwd'] as const)
    if (!payload[field]) throw new ConnectUriError('MISSING_FIELD', { field });
  if (!isBaseUrl(payload.url)) throw new ConnectUriError('INVALID_URL');
  return payload;
}
