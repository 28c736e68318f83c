/**
 * The page's own WebSocket to the daemon. Pages cannot set headers on a WebSocket, so the session
 * travels in the `auth` query parameter; events go synchronously to per-topic callbacks, and a
 * dropped socket is reopened with capped exponential back-off until ten attempts are used up.
 */
import { daemonClient } from '@/api/daemon/client';
import { createLogger } from '@/lib/logger';
import { serviceAccessor } from '@/services/registry';

const log = createLogger('daemon-ws');

export const RECONNECT_BASE_DELAY_MS = 1000;
export const RECONNECT_MAX_DELAY_MS = 30000;
export const MAX_RECONNECT_ATTEMPTS = 10;

export interface DaemonWsEvent {
  topic: string;
  eventType: string;
  ts: number;
  sessionId: string | null;
  payload: unknown;
}

export type WsEventCallback = (event: DaemonWsEvent) => void;

/** What the client needs of the session source; the page's daemon client in production. */
export interface WsSessionSource {
  refreshSession(): Promise<unknown>;
  readonly currentSession: { token: string } | null;
}

export type WebSocketFactory = (address: string) => WebSocket;

export function makeNonce(): string {
  return Math.random().toString(36).slice(2, 10);
}

export function reconnectBaseDelay(attempt: number): number {
  return Math.min(RECONNECT_MAX_DELAY_MS, RECONNECT_BASE_DELAY_MS * 2 ** (attempt - 1));
}

function toEvent(frame: Record<string, unknown>): DaemonWsEvent {
  return {
    topic: frame.topic as string,
    eventType: (frame.type ?? frame.event_type) as string,
    ts: frame.ts as number,
    sessionId: (frame.sessionId ?? frame.session_id ?? null) as string | null,
    payload: frame.payload,
  };
}

/** The parser's fault without the excerpt of the input its message quotes. */
function parseFault(error: unknown): string {
  const name = error instanceof Error ? error.name : 'Error';
  const message = error instanceof Error ? error.message : '';
  const position = /position (\d+)/.exec(message)?.[1];
  if (position !== undefined) return `${name} at position ${position}`;
  return /end of JSON input/i.test(message) ? `${name}: unexpected end of input` : name;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class DaemonWsClient {
  private socket: WebSocket | null = null;
  private url: string | null = null;
  private readonly callbacks = new Map<string, Set<WsEventCallback>>();
  private readonly activeTopics = new Set<string>();
  private readonly reconnectCallbacks = new Set<() => void>();
  private openedOnce = false;
  private pending: { resolve: () => void; reject: (error: Error) => void } | null = null;
  private attempts = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private reconnecting = false;
  private connecting: Promise<void> | null = null;

  constructor(
    private readonly session: WsSessionSource = daemonClient,
    private readonly createSocket: WebSocketFactory = (address) => new WebSocket(address),
    private readonly random: () => number = Math.random,
  ) {}

  get isOpen(): boolean {
    return this.socket !== null && this.socket.readyState === WebSocket.OPEN;
  }

  connect(url: string): Promise<void> {
    if (this.isOpen) return Promise.resolve();
    if (this.connecting !== null && this.url === url) return this.connecting;
    // A reconnect waiting for its turn gives way to this open; left armed it would open again.
    this.cancelReconnect();
    this.url = url;
    const attempt = new Promise<void>((resolve, reject) => {
      // A connect to another address supersedes one still opening; its caller learns so.
      this.pending?.reject(new Error('WebSocket connect superseded'));
      this.pending = { resolve, reject };
      this.openSocket().catch((error: unknown) => {
        log.error({ error: errorText(error) }, 'failed to open daemon WebSocket');
        const failure = error instanceof Error ? error : new Error('failed to open daemon WebSocket');
        const waiting = this.pending;
        this.pending = null;
        waiting?.reject(failure);
      });
    });
    this.connecting = attempt;
    const settled = () => {
      if (this.connecting === attempt) this.connecting = null;
    };
    attempt.then(settled, settled);
    return attempt;
  }

  private cancelReconnect(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.reconnecting = false;
  }

  disconnect(): void {
    this.cancelReconnect();
    this.attempts = 0;
    this.openedOnce = false;
    const socket = this.socket;
    this.socket = null;
    this.url = null;
    // A connect still opening would otherwise wait for ever: its socket will never open now.
    const waiting = this.pending;
    this.pending = null;
    waiting?.reject(new Error('WebSocket disconnected before open'));
    if (socket) {
      socket.onopen = null;
      socket.onmessage = null;
      socket.onerror = null;
      socket.onclose = null;
      try {
        socket.close();
      } catch {
        // Already closing; nothing left to release.
      }
    }
  }

  subscribe(topics: string[], callback: WsEventCallback): () => void {
    for (const topic of topics) {
      let set = this.callbacks.get(topic);
      if (!set) {
        set = new Set();
        this.callbacks.set(topic, set);
      }
      set.add(callback);
      this.activeTopics.add(topic);
    }
    if (this.isOpen) this.sendSubscribe(topics);
    return () => {
      for (const topic of topics) {
        const set = this.callbacks.get(topic);
        if (!set) continue;
        set.delete(callback);
        if (set.size === 0) {
          this.callbacks.delete(topic);
          this.activeTopics.delete(topic);
        }
      }
    };
  }

  onReconnect(callback: () => void): () => void {
    this.reconnectCallbacks.add(callback);
    return () => this.reconnectCallbacks.delete(callback);
  }

  private sendSubscribe(topics: string[]): void {
    if (!this.isOpen || topics.length === 0) return;
    try {
      this.socket!.send(JSON.stringify({ action: 'subscribe', topics, nonce: makeNonce() }));
    } catch (error) {
      log.error({ error: errorText(error) }, 'failed to send subscribe message');
    }
  }

  private async openSocket(): Promise<void> {
    await this.session.refreshSession();
    if (this.url === null) return;
    const token = this.session.currentSession?.token;
    const address = token ? `${this.url}?auth=${encodeURIComponent(`Session ${token}`)}` : this.url;
    const previous = this.socket;
    if (previous) {
      previous.onclose = null;
      try {
        previous.close();
      } catch {
        // The old socket is being replaced either way.
      }
    }
    const socket = this.createSocket(address);
    this.socket = socket;
    socket.onopen = () => {
      const reopen = this.openedOnce;
      this.openedOnce = true;
      this.attempts = 0;
      this.reconnecting = false;
      const waiting = this.pending;
      this.pending = null;
      waiting?.resolve();
      if (this.activeTopics.size > 0) this.sendSubscribe([...this.activeTopics]);
      if (reopen) {
        for (const callback of [...this.reconnectCallbacks]) {
          try {
            callback();
          } catch (error) {
            log.error({ error: errorText(error) }, 'onReconnect callback threw');
          }
        }
      }
    };
    socket.onmessage = (message: MessageEvent) => {
      try {
        this.handleFrame(String(message.data));
      } catch (error) {
        log.error({ error: errorText(error) }, 'failed to handle incoming message');
      }
    };
    socket.onerror = () => {
      log.error({}, 'WebSocket error');
      const waiting = this.pending;
      this.pending = null;
      waiting?.reject(new Error('WebSocket error'));
    };
    socket.onclose = () => {
      const waiting = this.pending;
      this.pending = null;
      waiting?.reject(new Error('WebSocket closed before open'));
      if (this.socket === socket) this.socket = null;
      if (this.url !== null) this.scheduleReconnect();
    };
  }

  private handleFrame(raw: string): void {
    let frame: unknown;
    try {
      frame = JSON.parse(raw);
    } catch (error) {
      // A frame can carry clipboard text, and error reports leave the machine: the length and
      // the kind of fault are enough to diagnose, never the text (nor the parser's message,
      // which quotes it).
      log.error({ length: raw.length, error: parseFault(error) }, 'failed to parse incoming message');
      return;
    }
    if (typeof frame !== 'object' || frame === null) return;
    const event = toEvent(frame as Record<string, unknown>);
    log.debug({ topic: event.topic, eventType: event.eventType }, 'received WS event');
    const set = this.callbacks.get(event.topic);
    if (!set) return;
    for (const callback of [...set]) {
      try {
        callback(event);
      } catch (error) {
        log.error({ topic: event.topic, error: errorText(error) }, 'event callback threw');
      }
    }
  }

  private scheduleReconnect(): void {
    if (this.reconnecting || this.url === null) return;
    if (this.attempts >= MAX_RECONNECT_ATTEMPTS) {
      log.error({ maxAttempts: MAX_RECONNECT_ATTEMPTS }, 'gave up reconnecting');
      this.reconnecting = false;
      return;
    }
    this.reconnecting = true;
    this.attempts += 1;
    const base = reconnectBaseDelay(this.attempts);
    const delayMs = Math.round(base + base * 0.1 * (this.random() * 2 - 1));
    log.info(
      { attempt: this.attempts, maxAttempts: MAX_RECONNECT_ATTEMPTS, delayMs },
      'scheduling reconnect',
    );
    this.timer = setTimeout(() => {
      this.timer = null;
      this.reconnecting = false;
      if (this.url === null) return;
      this.openSocket().catch((error: unknown) => {
        log.error({ error: errorText(error) }, 'failed to refresh session before reconnect');
        this.scheduleReconnect();
      });
    }, delayMs);
  }
}

/** The page's daemon WebSocket, owned by its services. */
export const daemonWs: DaemonWsClient = serviceAccessor((services) => services.daemonWs);
