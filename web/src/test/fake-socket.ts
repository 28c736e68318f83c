/** A WebSocket stand-in the tests open, message and close by hand. */
export class FakeSocket {
  static readonly CONNECTING = 0;
  static readonly OPEN = 1;
  static readonly CLOSING = 2;
  static readonly CLOSED = 3;
  static created: FakeSocket[] = [];
  /** Opens each new socket on the next tick, as a healthy daemon would. */
  static autoOpen = false;
  readyState = 0;
  sent: string[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.created.push(this);
    if (FakeSocket.autoOpen) setTimeout(() => this.open(), 0);
  }
  send(text: string) {
    this.sent.push(text);
  }
  close() {
    this.closed = true;
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  drop() {
    this.readyState = 3;
    this.onclose?.();
  }
  deliver(frame: unknown) {
    this.onmessage?.({ data: typeof frame === 'string' ? frame : JSON.stringify(frame) });
  }
  /** Delivers a frame to the newest socket of all. */
  static push(frame: unknown) {
    FakeSocket.created[FakeSocket.created.length - 1]?.deliver(frame);
  }
  subscribedTopics(): string[][] {
    return this.sent.map((text) => (JSON.parse(text) as { topics: string[] }).topics);
  }
}
