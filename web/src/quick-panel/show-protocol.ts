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
  /** A new show was asked for: the launcher remounts for `id`, within the call where it can. */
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
    this.clearTimer();
    this.timer = setTimeout(() => void this.finalize(id), SHOW_FALLBACK_DELAY_MS);
    // The launcher may mount and finalize within this call; the timer then finds nothing pending.
    this.deps.onRequest(id);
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

/**
 * Where a launcher mounted ahead of its show waits for it. The page mounts a fresh launcher
 * while the panel is hidden; a show hands it its request id directly, so the launcher is ready
 * within the event's own task instead of being rendered while the user waits.
 */
export class LauncherStandby {
  private waiting: ((id: number) => void) | null = null;

  /** Hands `id` to the waiting launcher; false when none waits (the show mounts one instead). */
  claim(id: number): boolean {
    const take = this.waiting;
    this.waiting = null;
    if (!take) return false;
    take(id);
    return true;
  }

  /** Registers the one waiting launcher; the returned function withdraws it. */
  wait(take: (id: number) => void): () => void {
    this.waiting = take;
    return () => {
      if (this.waiting === take) this.waiting = null;
    };
  }
}
