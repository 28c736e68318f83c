/**
 * Shell events as one page receives them. The native side calls `window.__ZQ_EVENT__(name,
 * payloadJson)` for every event; in a plain browser the same events arrive from the test shim's
 * event stream. Kept apart from the calling side so the page's services can own it.
 */

export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (e: BridgeEvent<T>) => void;
export type UnlistenFn = () => void;

export const SHIM_INVOKE_PATH = '/__bridge/invoke';
export const SHIM_EVENTS_PATH = '/__bridge/events';

/** True when the page runs inside the shell's webview (the native bridge object is present). */
export function isShellWebview(): boolean {
  return typeof window !== 'undefined' && typeof window.__ZQ_IPC__ === 'object' && window.__ZQ_IPC__ !== null;
}

export function windowLabel(): string {
  const label = typeof window !== 'undefined' ? window.__ZQ_WINDOW_LABEL__ : undefined;
  return typeof label === 'string' && label.length > 0 ? label : 'main';
}

// Listening is purely local: the native side delivers every event to every window through
// `__ZQ_EVENT__`, so no round trip is needed to subscribe. The page's services own one
// `BridgeEvents`; `listen` and `Channel` reach it through them.
export class BridgeEvents {
  private readonly listeners = new Map<string, Set<EventHandler<unknown>>>();
  private shimSource: EventSource | null = null;
  private readonly dispatchJson = (name: string, payloadJson: string): void => {
    let payload: unknown;
    try {
      payload = payloadJson === '' ? null : JSON.parse(payloadJson);
    } catch {
      console.error(`[bridge] dropped event "${name}" with malformed payload`);
      return;
    }
    this.dispatch(name, payload);
  };

  constructor() {
    this.ensureEventSource();
  }

  private dispatch(name: string, payload: unknown): void {
    const handlers = this.listeners.get(name);
    if (!handlers) return;
    for (const handler of [...handlers]) {
      try {
        handler({ event: name, payload });
      } catch (error) {
        console.error(`[bridge] listener for "${name}" failed:`, error);
      }
    }
  }

  private ensureEventSource(): void {
    if (typeof window === 'undefined') return;
    if (window.__ZQ_EVENT__ !== this.dispatchJson) {
      window.__ZQ_EVENT__ = this.dispatchJson;
    }
    if (isShellWebview() || this.shimSource || typeof EventSource === 'undefined') return;
    const source = new EventSource(`${SHIM_EVENTS_PATH}?label=${encodeURIComponent(windowLabel())}`);
    source.onmessage = (message: MessageEvent<string>) => {
      try {
        const { event, payload } = JSON.parse(message.data) as { event: string; payload: unknown };
        if (typeof event === 'string') this.dispatch(event, payload);
      } catch {
        console.error('[bridge] dropped malformed shim event');
      }
    };
    this.shimSource = source;
  }

  listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
    const entry = handler as EventHandler<unknown>;
    this.add(event, entry);
    return Promise.resolve(() => {
      const current = this.listeners.get(event);
      current?.delete(entry);
      if (current && current.size === 0) this.listeners.delete(event);
    });
  }

  /** Adds a handler without a way back; channels live as long as the page. */
  add(event: string, handler: EventHandler<unknown>): void {
    this.ensureEventSource();
    let set = this.listeners.get(event);
    if (!set) {
      set = new Set();
      this.listeners.set(event, set);
    }
    set.add(handler);
  }

  /** Forgets every listener and closes the shim connection, as leaving the page does. */
  dispose(): void {
    this.listeners.clear();
    this.shimSource?.close();
    this.shimSource = null;
    if (typeof window !== 'undefined' && window.__ZQ_EVENT__ === this.dispatchJson) {
      delete window.__ZQ_EVENT__;
    }
  }
}
