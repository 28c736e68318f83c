/**
 * What the history views keep for the life of the page script: the session snapshot, the preview
 * and image-descriptor caches, and the record of resends in flight. One set per page's services.
 */
import type { StateSnapshot } from 'react-virtuoso';
import type { DisplayClipboardItem, SearchState } from '@/components/history/types';
import type { LiveSearchQueryModel } from './liveSearchModel';

export const HISTORY_SESSION_ITEM_CAP = 100;
export const PREVIEW_CACHE_TTL_MS = 30_000;

export interface HistoryLiveSnapshot {
  model: LiveSearchQueryModel;
  items: DisplayClipboardItem[];
  total: number | null;
  hasMore: boolean;
  state: 'ready' | 'degraded';
}

export interface HistorySessionSnapshot {
  searchState: SearchState;
  live: HistoryLiveSnapshot | null;
  selectedId: string | null;
  seenIds: string[];
  scrollState: StateSnapshot | null;
}

export interface ClipboardPreviewData {
  entryId: string;
  contentType: 'text' | 'image' | 'file';
  sizeBytes: number;
  textContent?: string;
  imageBlobPath?: string;
  fileNames?: string[];
  requiresExplicitLoad?: boolean;
}

/** Entry id to preview data for 30 s; loads in flight are shared. */
export class ClipboardPreviewCache {
  private readonly records = new Map<string, { data: ClipboardPreviewData; expiresAt: number }>();
  private readonly inFlight = new Map<string, Promise<ClipboardPreviewData | null>>();

  constructor(
    private readonly load: (entryId: string) => Promise<ClipboardPreviewData | null>,
    private readonly now: () => number = Date.now,
  ) {}

  get(entryId: string): Promise<ClipboardPreviewData | null> {
    const record = this.records.get(entryId);
    if (record) {
      if (record.expiresAt > this.now()) return Promise.resolve(record.data);
      this.records.delete(entryId);
    }
    const pending = this.inFlight.get(entryId);
    if (pending) return pending;
    const loading = this.load(entryId)
      .then((data) => {
        if (data) {
          this.dropExpired();
          this.records.set(entryId, { data, expiresAt: this.now() + PREVIEW_CACHE_TTL_MS });
        }
        return data;
      })
      .finally(() => this.inFlight.delete(entryId));
    this.inFlight.set(entryId, loading);
    return loading;
  }

  /** Records kept; for tests and the benchmark. */
  get size(): number {
    return this.records.size;
  }

  private dropExpired(): void {
    const now = this.now();
    for (const [id, record] of this.records) if (record.expiresAt <= now) this.records.delete(id);
  }
}

/** Entry id to image descriptor (null: the entry has no image resource); failures are not kept. */
export class ImageDescriptorCache {
  readonly values = new Map<string, string | null>();
  /** The resource size behind each descriptor, so thumbnails never fetch a large original. */
  readonly sizes = new Map<string, number>();
  readonly inFlight = new Map<string, Promise<string | null>>();

  lookup(entryId: string, ask: (entryId: string) => Promise<string | null>): Promise<string | null> {
    if (this.values.has(entryId)) return Promise.resolve(this.values.get(entryId) ?? null);
    const pending = this.inFlight.get(entryId);
    if (pending) return pending;
    const asking = ask(entryId)
      .then((descriptor) => {
        this.values.set(entryId, descriptor);
        return descriptor;
      })
      .finally(() => this.inFlight.delete(entryId));
    this.inFlight.set(entryId, asking);
    return asking;
  }

  invalidate(entryId: string): void {
    this.values.delete(entryId);
  }
}

/** Resends in flight across every view of the page, so none starts the same resend twice. */
export class ResendInFlightStore {
  private readonly wholeEntries = new Set<string>();
  private readonly peers = new Map<string, Set<string>>();
  private readonly listeners = new Set<() => void>();
  private versionNumber = 0;

  get version(): number {
    return this.versionNumber;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getVersion = (): number => this.versionNumber;

  isEntryInFlight(entryId: string): boolean {
    return this.wholeEntries.has(entryId);
  }

  isPeerInFlight(entryId: string, deviceId: string): boolean {
    return this.peers.get(entryId)?.has(deviceId) ?? false;
  }

  hasAnyPeerInFlight(entryId: string): boolean {
    return (this.peers.get(entryId)?.size ?? 0) > 0;
  }

  /** Marks a whole-entry resend; false when it or any single-device resend is already running. */
  beginEntry(entryId: string): boolean {
    if (this.wholeEntries.has(entryId) || this.hasAnyPeerInFlight(entryId)) return false;
    this.wholeEntries.add(entryId);
    this.bump();
    return true;
  }

  endEntry(entryId: string): void {
    if (this.wholeEntries.delete(entryId)) this.bump();
  }

  beginPeer(entryId: string, deviceId: string): boolean {
    if (this.wholeEntries.has(entryId) || this.isPeerInFlight(entryId, deviceId)) return false;
    let set = this.peers.get(entryId);
    if (!set) this.peers.set(entryId, (set = new Set()));
    set.add(deviceId);
    this.bump();
    return true;
  }

  endPeer(entryId: string, deviceId: string): void {
    const set = this.peers.get(entryId);
    if (!set?.delete(deviceId)) return;
    if (set.size === 0) this.peers.delete(entryId);
    this.bump();
  }

  private bump(): void {
    this.versionNumber++;
    for (const listener of [...this.listeners]) listener();
  }
}

export class HistoryServices {
  session: HistorySessionSnapshot | null = null;
  readonly previews: ClipboardPreviewCache;
  readonly descriptors = new ImageDescriptorCache();
  readonly resends = new ResendInFlightStore();

  constructor(loadPreview: (entryId: string) => Promise<ClipboardPreviewData | null>) {
    this.previews = new ClipboardPreviewCache(loadPreview);
  }
}
