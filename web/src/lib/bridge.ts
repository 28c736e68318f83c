/**
 * The page side of the native bridge.
 *
 * Inside the shell's webview the native side injects `window.__ZQ_IPC__` at document start and
 * pushes events by calling `window.__ZQ_EVENT__(name, payloadJson)`. In a plain browser (the
 * Playwright tests) the same calls ride an HTTP shim on the page's own origin, so every page can
 * be driven without the shell.
 */
import { pageServices } from '@/services/registry';
import { SHIM_INVOKE_PATH, windowLabel, type EventHandler, type UnlistenFn } from './bridge-events';

export interface NativeIpc {
  postMessage(json: string): Promise<string>;
}

declare global {
  interface Window {
    __ZQ_IPC__?: NativeIpc;
    __ZQ_WINDOW_LABEL__?: string;
    __ZQ_EVENT__?: (name: string, payloadJson: string) => void;
    __ZQ_MAIN_WINDOW_GENERATION__?: unknown;
    __ZQ_WINDOW_FRAME_DEFAULT__?: unknown;
  }
}

export type { BridgeEvent, EventHandler, UnlistenFn } from './bridge-events';

/** Raised when the native side answers with something that is not a bridge reply. */
export class BridgeProtocolError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'BridgeProtocolError';
  }
}

export {
  BridgeEvents,
  isShellWebview,
  SHIM_EVENTS_PATH,
  SHIM_INVOKE_PATH,
  windowLabel,
} from './bridge-events';

function parseReply(text: string): { ok: boolean; payload: unknown } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new BridgeProtocolError('Malformed bridge reply: not JSON');
  }
  if (typeof parsed !== 'object' || parsed === null || typeof (parsed as { ok?: unknown }).ok !== 'boolean') {
    throw new BridgeProtocolError('Malformed bridge reply: missing "ok"');
  }
  const reply = parsed as { ok: boolean; payload?: unknown };
  return { ok: reply.ok, payload: reply.payload ?? null };
}

async function postToShim(body: string): Promise<string> {
  const response = await fetch(SHIM_INVOKE_PATH, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body,
  });
  return response.text();
}

/**
 * Calls a native command by name. Resolves with the command's result; rejects with the command's
 * error value exactly as the native side gave it (an error record or a message text).
 */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const request = JSON.stringify({ cmd: command, args, label: windowLabel() });
  const ipc = typeof window !== 'undefined' ? window.__ZQ_IPC__ : undefined;
  const text = ipc ? await ipc.postMessage(request) : await postToShim(request);
  const reply = parseReply(text);
  if (!reply.ok) {
    throw reply.payload;
  }
  return reply.payload as T;
}

export function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  return pageServices().bridgeEvents.listen(event, handler);
}

let nextChannelId = 1;

/**
 * A stream of messages from one native command back to this page (download progress, for
 * example). It travels in the arguments as "__CHANNEL__:<id>"; the native side delivers each
 * message as the event "channel://<id>".
 */
export class Channel<T = unknown> {
  readonly id = nextChannelId++;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage;
    pageServices().bridgeEvents.add(`channel://${this.id}`, (e) => this.onmessage(e.payload as T));
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

/** Sends an event to every window of the application (this one included, by the native side). */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload: payload ?? null });
}

export interface AppWindow {
  readonly label: string;
  minimize(): Promise<void>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  isMaximized(): Promise<boolean>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  setDecorations(decorations: boolean): Promise<void>;
  show(): Promise<void>;
  unminimize(): Promise<void>;
  setFocus(): Promise<void>;
  setZoom(factor: number): Promise<void>;
}

export function currentWindow(): AppWindow {
  const label = windowLabel();
  const win = (name: string, extra: Record<string, unknown> = {}) =>
    invoke<void>(`plugin:window|${name}`, { label, ...extra });
  return {
    label,
    minimize: () => win('minimize'),
    maximize: () => win('maximize'),
    unmaximize: () => win('unmaximize'),
    toggleMaximize: () => win('internal_toggle_maximize'),
    isMaximized: () => invoke<boolean>('plugin:window|is_maximized', { label }),
    close: () => win('close'),
    startDragging: () => win('start_dragging'),
    setDecorations: (decorations) => win('set_decorations', { value: decorations }),
    show: () => win('show'),
    unminimize: () => win('unminimize'),
    setFocus: () => win('set_focus'),
    setZoom: (factor) => invoke<void>('plugin:webview|set_webview_zoom', { label, value: factor }),
  };
}
