/**
 * A small fetch runtime for the daemon's route functions: path templates, query writing, JSON
 * bodies, reply parsing by content type, and request/error interceptors.
 */
import { MAX_BLOB_REPLY_BYTES, MAX_JSON_REPLY_BYTES, readBoundedBlob, readBoundedText } from '../reply-limit';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE' | 'HEAD';
export type QueryValue =
  string | number | boolean | null | undefined | QueryValue[] | { [key: string]: QueryValue };

export interface RequestOptions<TBody = unknown> {
  path?: Record<string, string | number | undefined>;
  query?: Record<string, QueryValue>;
  body?: TBody;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  throwOnError?: boolean;
}

export interface RouteCall extends RequestOptions {
  method: HttpMethod;
  url: string;
  jsonBody: boolean;
  /** The route's work may take long by nature (a bundle, a key derivation, the network): no deadline. */
  unbounded?: boolean;
}

/**
 * How long any other request may wait for its whole answer. The page reaches the daemon over a
 * handful of pooled connections: a request that is never answered keeps one for good, and a few of
 * them leave every later request waiting for a connection, even once the daemon answers again.
 */
export const REQUEST_DEADLINE_MS = 30_000;

/** The caller's signal, or one that also aborts when the deadline passes. */
export function withDeadline(
  signal: AbortSignal | undefined,
  ms: number,
): { signal: AbortSignal; clear: () => void } {
  const controller = new AbortController();
  const timer = setTimeout(
    () => controller.abort(new DOMException(`No answer within ${ms} ms`, 'TimeoutError')),
    ms,
  );
  const follow = () => controller.abort(signal?.reason);
  if (signal?.aborted) follow();
  else signal?.addEventListener('abort', follow, { once: true });
  return {
    signal: controller.signal,
    clear: () => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', follow);
    },
  };
}

export interface RequestResult<TData> {
  data: TData | undefined;
  error?: unknown;
  response: Response | undefined;
}

export type RequestInterceptor = (request: Request) => Request | Promise<Request>;
export type ErrorInterceptor = (error: unknown, response: Response | undefined) => unknown;

/** Thrown before sending when a path value would change which route a request reaches. */
export class RefusedPathValueError extends Error {
  constructor(name: string, value: string) {
    super(`Refused path value ${JSON.stringify(value)} for {${name}}`);
    this.name = 'RefusedPathValueError';
  }
}

export function buildPath(
  template: string,
  values: Record<string, string | number | undefined> = {},
): string {
  return template.replace(/\{([^}]+)\}/g, (whole, name: string) => {
    const value = values[name];
    if (value === undefined || value === null) return whole;
    const text = String(value);
    // Percent-encoding leaves these as they are and the URL parser would collapse them into
    // another route, so ids from the daemon or from peers are refused here.
    if (text === '.' || text === '..') throw new RefusedPathValueError(name, text);
    return encodeURIComponent(text);
  });
}

function appendQuery(params: URLSearchParams, key: string, value: QueryValue): void {
  if (value === undefined) return;
  if (Array.isArray(value)) {
    for (const item of value) appendQuery(params, key, item);
    return;
  }
  if (value !== null && typeof value === 'object') {
    for (const [sub, item] of Object.entries(value)) appendQuery(params, `${key}[${sub}]`, item);
    return;
  }
  params.append(key, value === null ? '' : String(value));
}

export function buildQuery(query: Record<string, QueryValue> = {}): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) appendQuery(params, key, value);
  return params.toString();
}

async function parseBody(response: Response, path: string): Promise<unknown> {
  const type = response.headers.get('Content-Type') ?? '';
  if (type.includes('json')) {
    const text = await readBoundedText(response, MAX_JSON_REPLY_BYTES, path);
    return text.length === 0 ? {} : (JSON.parse(text) as unknown);
  }
  if (type.startsWith('text/')) return readBoundedText(response, MAX_JSON_REPLY_BYTES, path);
  if (response.status === 204) return {};
  return readBoundedBlob(response, MAX_BLOB_REPLY_BYTES, path);
}

async function parseErrorBody(response: Response, path: string): Promise<unknown> {
  const text = await readBoundedText(response, MAX_JSON_REPLY_BYTES, path);
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

export class HttpClient {
  private baseUrl = '';
  private readonly requestInterceptors: RequestInterceptor[] = [];
  private readonly errorInterceptors: ErrorInterceptor[] = [];

  readonly interceptors = {
    request: { use: (fn: RequestInterceptor) => void this.requestInterceptors.push(fn) },
    error: { use: (fn: ErrorInterceptor) => void this.errorInterceptors.push(fn) },
  };

  setConfig(config: { baseUrl: string }): void {
    this.baseUrl = config.baseUrl.replace(/\/+$/, '');
  }

  getConfig(): { baseUrl: string } {
    return { baseUrl: this.baseUrl };
  }

  async request<TData>(call: RouteCall): Promise<RequestResult<TData>> {
    const path = buildPath(call.url, call.path);
    const query = buildQuery(call.query);
    const url = `${this.baseUrl}${path}${query ? `?${query}` : ''}`;
    const headers = new Headers();
    const hasBody = call.jsonBody && call.body !== undefined;
    if (hasBody) headers.set('Content-Type', 'application/json');
    for (const [name, value] of Object.entries(call.headers ?? {})) headers.set(name, value);

    const deadline = call.unbounded ? null : withDeadline(call.signal, REQUEST_DEADLINE_MS);
    let request = new Request(url, {
      method: call.method,
      headers,
      body: hasBody ? JSON.stringify(call.body) : undefined,
      signal: deadline?.signal ?? call.signal,
    });
    let response: Response | undefined;
    let failure: unknown;
    try {
      for (const interceptor of this.requestInterceptors) request = await interceptor(request);
      response = await fetch(request);
      if (response.ok) {
        return { data: (await parseBody(response, path)) as TData, response };
      }
      failure = await parseErrorBody(response, path);
    } catch (error) {
      failure = error;
    } finally {
      deadline?.clear();
    }
    for (const interceptor of this.errorInterceptors) failure = interceptor(failure, response);
    if (call.throwOnError) throw failure;
    return { data: undefined, error: failure, response };
  }
}

export function createClient(): HttpClient {
  return new HttpClient();
}
