/**
 * The page's half of the show handshake. The shell prepares a show (captures the application in
 * front, sizes and places the hidden window) and emits `quick-panel://prepare-show`; each event
 * gets a request id and remounts the launcher; the launcher, or a 50 ms fallback when it cannot
 * mount, finalizes that id: the collapsed layout first, then, if no newer show was asked for
 * meanwhile, the visual-effects snapshot and the call that shows and focuses the window.
 */
import type { UnlistenFn } from '@/lib/ipc';
import { SHOW_FALLBACK_DELAY_MS } from './constants';

export const PREPARE_SHOW_EVENT = 'quick-panel://prepare-show';

export interface ShowProtocolDeps {
  listen: (event: string, handler: () => void) => Promise<UnlistenFn>;
  markReady: () => Promise<unknown>;
  setLayout: (scale: number, previewExpanded: boolean) => Promise<unknown>;
  finalizeShow: () => Promise<unknown>;
  /** Brings the page's visual-effects snapshot up to date before the window appears. */
  refreshVisualEffects: () => Promise<void>;
  /** The stored interface scale. */
  readScale: () => number;
  /** A new show was asked for: the launcher remounts for `id`. */
  onRequest: (id: number) => void;
  /** `id` is being finalized: the launcher's one show was prepared. */
  onPrepared: (id: number) => void;
  warn: (message: string, error: unknown) => void;
}

export class ShowProtocol {
  private lastIssued = 0;
  private pending: number | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unlisten: UnlistenFn | null = null;
  private disposed = false;

  constructor(private readonly deps: ShowProtocolDeps) {}

  /** Listens for shows, then reports the page ready (once, after the listener is in place). */
  async start(): Promise<void> {
    let stop: UnlistenFn;
    try {
      stop = await this.deps.listen(PREPARE_SHOW_EVENT, () => this.prepareShow());
    } catch (error) {
      this.deps.warn('failed to mark quick panel ready', error);
      return;
    }
    if (this.disposed) {
      stop();
      return;
    }
    this.unlisten = stop;
    try {
      await this.deps.markReady();
    } catch (error) {
      this.deps.warn('failed to mark quick panel ready', error);
    }
  }

  prepareShow(): number {
    const id = ++this.lastIssued;
    this.pending = id;
    this.deps.onRequest(id);
    this.clearTimer();
    this.timer = setTimeout(() => void this.finalize(id), SHOW_FALLBACK_DELAY_MS);
    return id;
  }

  /** Called by the mounted launcher or the fallback timer, whichever comes first. */
  async finalize(id: number): Promise<void> {
    if (id !== this.pending) return;
    this.pending = null;
    this.clearTimer();
    this.deps.onPrepared(id);
    try {
      await this.deps.setLayout(this.deps.readScale(), false);
      // A newer show finalizes itself; this one stops after its layout.
      if (id !== this.lastIssued || this.disposed) return;
      await this.deps.refreshVisualEffects();
      await this.deps.finalizeShow();
    } catch (error) {
      this.deps.warn('failed to finalize quick panel show', error);
    }
  }

  dispose(): void {
    this.disposed = true;
    this.clearTimer();
    this.unlisten?.();
    this.unlisten = null;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
