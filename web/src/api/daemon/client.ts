import { commands } from '@/lib/commands';
import { serviceAccessor } from '@/services/registry';
import { createLogger } from '@/lib/logger';
import { client as generatedClient } from '../generated/client.gen';
import { REQUEST_DEADLINE_MS, withDeadline, type RequestResult } from '../generated/client';
import { MAX_BLOB_REPLY_BYTES, readBoundedBlob } from '../reply-limit';
import {
  DaemonApiError,
  DaemonErrorCode,
  mapStatusToErrorCode,
  normalizeError,
  SdkRequestError,
} from './errors';

const log = createLogger('daemon-client');

export interface DaemonConfig {
  baseUrl: string;
  wsUrl: string;
}

export interface SessionToken {
  token: string;
  /** Milliseconds since the epoch, by this page's clock at receipt. */
  expiresAt: number;
  encryptionReady: boolean;
}

export const PERIODIC_REFRESH_MS = 240_000;
export const WAKE_REFRESH_BUFFER_MS = 30_000;
export const SESSION_CALL_TIMEOUT_MS = 10_000;
export const DEFAULT_EXPIRY_BUFFER_MS = 5_000;

export function isSessionExpired(session: SessionToken | null, bufferMs = DEFAULT_EXPIRY_BUFFER_MS): boolean {
  return session === null || Date.now() >= session.expiresAt - bufferMs;
}

/**
 * The daemon URL of a resource path taken from a daemon record, or null when the path would lead
 * the request (and the session token in it) to another origin.
 */
export function resolveDaemonResource(baseUrl: string, path: string): URL | null {
  const base = new URL(baseUrl);
  let target: URL;
  try {
    target = new URL(path);
  } catch {
    if (!path.startsWith('/') || path.startsWith('//')) return null;
    target = new URL(`${baseUrl.replace(/\/+$/, '')}${path}`);
  }
  return target.origin === base.origin ? target : null;
}

export type SdkThunk<T> = () => Promise<{ data?: T }>;

let bridgeInstalled = false;
let bridgeSessionSource: () => SessionToken | null = () => null;

/** Points the route functions at the daemon and attaches the session to every request. */
export function installGeneratedClientBridge(
  baseUrl: string,
  sessionSource?: () => SessionToken | null,
): void {
  generatedClient.setConfig({ baseUrl });
  if (sessionSource) bridgeSessionSource = sessionSource;
  if (bridgeInstalled) return;
  bridgeInstalled = true;
  generatedClient.interceptors.request.use(async (request) => {
    const session = bridgeSessionSource();
    if (!session) return request;
    const url = new URL(request.url);
    url.searchParams.set('auth', `Session ${session.token}`);
    let body: ArrayBuffer | undefined;
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      // The webview's fetch cannot upload a streamed body, so it is read out in full.
      const bytes = await request.arrayBuffer();
      body = bytes.byteLength > 0 ? bytes : undefined;
    }
    return new Request(url.toString(), {
      method: request.method,
      headers: request.headers,
      redirect: request.redirect,
      signal: request.signal,
      body,
    });
  });
  generatedClient.interceptors.error.use((error, response) => new SdkRequestError(response, error));
}

export class DaemonClient {
  private config: DaemonConfig | null = null;
  private session: SessionToken | null = null;
  private refreshTimer: ReturnType<typeof setInterval> | null = null;
  private inFlight: Promise<SessionToken> | null = null;
  private removeWakeHandler: (() => void) | null = null;

  get initialized(): boolean {
    return this.config !== null;
  }

  get currentSession(): SessionToken | null {
    return this.session;
  }

  get baseUrl(): string | null {
    return this.config?.baseUrl ?? null;
  }

  initialize(config: DaemonConfig): void {
    this.config = { ...config };
    if (this.refreshTimer !== null) clearInterval(this.refreshTimer);
    this.refreshTimer = setInterval(() => {
      this.refreshSession().catch((error: unknown) =>
        log.error({ error: String(error) }, 'keep-alive refresh failed'),
      );
    }, PERIODIC_REFRESH_MS);
    this.installWakeHandler();
    installGeneratedClientBridge(config.baseUrl, () => this.session);
  }

  private installWakeHandler(): void {
    if (this.removeWakeHandler !== null || typeof window === 'undefined') return;
    const onWake = () => {
      if (document.visibilityState === 'hidden') return;
      if (!isSessionExpired(this.session, WAKE_REFRESH_BUFFER_MS)) return;
      this.refreshSession().catch((error: unknown) =>
        log.error({ error: String(error) }, 'wake refresh failed'),
      );
    };
    document.addEventListener('visibilitychange', onWake);
    window.addEventListener('focus', onWake);
    window.addEventListener('online', onWake);
    this.removeWakeHandler = () => {
      document.removeEventListener('visibilitychange', onWake);
      window.removeEventListener('focus', onWake);
      window.removeEventListener('online', onWake);
    };
  }

  private requireInitialized(): void {
    if (!this.config) {
      throw new DaemonApiError(
        DaemonErrorCode.INTERNAL_ERROR,
        'DaemonClient not initialized — call initialize() first',
      );
    }
  }

  refreshSession(): Promise<SessionToken> {
    try {
      this.requireInitialized();
    } catch (error) {
      return Promise.reject(error);
    }
    if (this.inFlight) return this.inFlight;
    const attempt = this.fetchSession().finally(() => {
      if (this.inFlight === attempt) this.inFlight = null;
    });
    this.inFlight = attempt;
    return attempt;
  }

  private async fetchSession(): Promise<SessionToken> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const timeout = new Promise<never>((_, reject) => {
      timer = setTimeout(
        () =>
          reject(
            new DaemonApiError(
              DaemonErrorCode.INTERNAL_ERROR,
              `Daemon session request timed out after ${SESSION_CALL_TIMEOUT_MS}ms`,
            ),
          ),
        SESSION_CALL_TIMEOUT_MS,
      );
    });
    try {
      const payload = await Promise.race([commands.getDaemonSession(), timeout]);
      if (payload === null || payload === undefined) {
        throw new DaemonApiError(DaemonErrorCode.UNAUTHORIZED, 'Daemon session is not available yet');
      }
      const session: SessionToken = {
        token: payload.sessionToken,
        expiresAt: Date.now() + payload.expiresInSecs * 1000,
        encryptionReady: false,
      };
      this.session = session;
      return session;
    } finally {
      clearTimeout(timer);
    }
  }

  async callSdk<T>(thunk: SdkThunk<T>): Promise<T> {
    this.requireInitialized();
    if (isSessionExpired(this.session)) await this.refreshSession();
    try {
      return (await thunk()).data as T;
    } catch (error) {
      if (!(error instanceof SdkRequestError) || error.response?.status !== 401) throw normalizeError(error);
    }
    this.session = null;
    await this.refreshSession();
    try {
      return (await thunk()).data as T;
    } catch (error) {
      throw normalizeError(error);
    }
  }

  async callEnveloped<T>(thunk: SdkThunk<{ data: T; ts?: unknown }>): Promise<T> {
    const envelope = await this.callSdk(thunk);
    return (envelope as { data: T }).data;
  }

  async fetchBlob(path: string, signal?: AbortSignal): Promise<Blob> {
    this.requireInitialized();
    const target = resolveDaemonResource(this.config!.baseUrl, path);
    if (!target) {
      throw new DaemonApiError(DaemonErrorCode.INTERNAL_ERROR, 'Refused a resource path outside the daemon');
    }
    if (isSessionExpired(this.session)) await this.refreshSession();
    const send = async () => {
      const url = new URL(target);
      if (this.session) url.searchParams.set('auth', `Session ${this.session.token}`);
      const deadline = withDeadline(signal, REQUEST_DEADLINE_MS);
      try {
        const response = await fetch(url.toString(), { signal: deadline.signal });
        if (!response.ok) {
          // Only the status counts; the body is dropped so the connection is free again.
          await response.body?.cancel().catch(() => undefined);
          return { response, blob: null };
        }
        return { response, blob: await readBoundedBlob(response, MAX_BLOB_REPLY_BYTES, path) };
      } catch (error) {
        throw normalizeError(error);
      } finally {
        deadline.clear();
      }
    };
    let { response, blob } = await send();
    if (response.status === 401) {
      this.session = null;
      await this.refreshSession();
      ({ response, blob } = await send());
    }
    if (!response.ok || blob === null) {
      throw new DaemonApiError(mapStatusToErrorCode(response.status), `${response.status} on ${path}`);
    }
    return blob;
  }

  /** Stops the keep-alive and the wake handler; the client is not used afterwards. */
  dispose(): void {
    if (this.refreshTimer !== null) clearInterval(this.refreshTimer);
    this.refreshTimer = null;
    this.removeWakeHandler?.();
    this.removeWakeHandler = null;
    this.config = null;
    this.session = null;
    this.inFlight = null;
  }
}

/** The page's daemon client, owned by its services. */
export const daemonClient: DaemonClient = serviceAccessor((services) => services.daemonClient);

export type { RequestResult };
