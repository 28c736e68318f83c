/**
 * Hooks for the automation driver. The release build contains none of them: the flag is a
 * build-time constant, so `recordAutomationEvent` is empty and no globals are installed.
 */
export interface AutomationEvent {
  at: number;
  name: string;
  detail?: unknown;
}

interface AutomationHost {
  __ZQ_AUTOMATION_EVENTS__?: AutomationEvent[];
  __ZQ_AUTOMATION__?: {
    network: { disconnect(endpoint: string): number; restore(endpoint: string): void };
  };
}

export function recordAutomationEvent(name: string, detail?: unknown): void {
  if (!__ZQ_AUTOMATION_BUILD__) return;
  const host = window as unknown as AutomationHost;
  (host.__ZQ_AUTOMATION_EVENTS__ ??= []).push({ at: Date.now(), name, detail });
}

const LOCAL_TEST_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** Only loopback endpoints may be cut by the automation driver. */
export function endpointKey(endpoint: string): string {
  const url = new URL(endpoint);
  if (!LOCAL_TEST_HOSTS.has(url.hostname)) throw new Error('Only local test endpoints may be disconnected');
  return url.host;
}

/** Tracks open sockets and lets the driver close, and keep closed, those to one endpoint. */
export function installAutomationHooks(host: Window = window): void {
  const target = host as unknown as AutomationHost & { WebSocket: typeof WebSocket };
  if (target.__ZQ_AUTOMATION__) return;
  const Native = target.WebSocket;
  const open = new Set<WebSocket>();
  const blocked = new Set<string>();
  class TrackedWebSocket extends Native {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      const key = new URL(String(url)).host;
      open.add(this);
      this.addEventListener('close', () => open.delete(this));
      if (blocked.has(key)) queueMicrotask(() => this.close());
    }
  }
  target.WebSocket = TrackedWebSocket;
  target.__ZQ_AUTOMATION__ = {
    network: {
      disconnect(endpoint) {
        const key = endpointKey(endpoint);
        blocked.add(key);
        let closed = 0;
        for (const socket of [...open]) {
          if (new URL(socket.url).host === key) {
            socket.close();
            closed++;
          }
        }
        return closed;
      },
      restore(endpoint) {
        blocked.delete(endpointKey(endpoint));
      },
    },
  };
}
