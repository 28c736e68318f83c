/** The entry actions' small state machines: copied feedback, delete flow and its preference. */
import { useCallback, useEffect, useRef, useState } from 'react';

export const DELETE_CONFIRMATION_STORAGE_KEY = 'morvessa.confirmBeforeDeletingHistoryItem';
export const DEFAULT_DELETE_CONFIRMATION_ENABLED = true;

type StorageLike = Pick<Storage, 'getItem' | 'setItem'>;

function defaultStorage(): StorageLike | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** Only the text "false" turns the confirmation off; an unreadable storage leaves it on. */
export function readDeleteConfirmationEnabled(storage: StorageLike | null = defaultStorage()): boolean {
  try {
    return storage?.getItem(DELETE_CONFIRMATION_STORAGE_KEY) !== 'false';
  } catch {
    return DEFAULT_DELETE_CONFIRMATION_ENABLED;
  }
}

export function setDeleteConfirmationEnabled(
  enabled: boolean,
  storage: StorageLike | null = defaultStorage(),
): void {
  try {
    storage?.setItem(DELETE_CONFIRMATION_STORAGE_KEY, enabled ? 'true' : 'false');
  } catch {
    // A failed write never blocks a deletion.
  }
}

/**
 * The last copied entry, listed first. A newer entry captured afterwards (here or on a peer) ends
 * that once the list holds it, so the newest copy is on top again, as in the quick panel; another
 * capture of the promoted entry itself keeps it.
 */
export interface Promotion {
  id: string;
  /** Entries captured after it (the latest few): the first of them to be listed ends it. */
  newer: readonly string[];
}

/** How many later captures a promotion remembers while they wait to be listed. */
const NEWER_KEPT = 32;

/** The promotion after the daemon reported `entryId` as new content. */
export function noteNewContent(promotion: Promotion | null, entryId: string): Promotion | null {
  if (promotion === null) return null;
  // The promoted entry captured again is the newest copy itself.
  if (entryId === promotion.id) return promotion.newer.length === 0 ? promotion : { ...promotion, newer: [] };
  if (promotion.newer.includes(entryId)) return promotion;
  return { ...promotion, newer: [...promotion.newer, entryId].slice(-NEWER_KEPT) };
}

/** The entry still promoted over `items`, or null once a newer capture is listed. */
export function promotedEntryId(
  promotion: Promotion | null,
  items: readonly { id: string }[],
): string | null {
  if (promotion === null) return null;
  if (promotion.newer.length > 0) {
    const newer = new Set(promotion.newer);
    if (items.some((item) => newer.has(item.id))) return null;
  }
  return promotion.id;
}

export function useCopyFeedback(resetMs = 1200) {
  const [copySuccessId, setCopySuccessId] = useState<string | null>(null);
  const [promotion, setPromotion] = useState<Promotion | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const markCopied = useCallback(
    (id: string) => {
      setCopySuccessId(id);
      setPromotion({ id, newer: [] });
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopySuccessId(null), resetMs);
    },
    [resetMs],
  );
  const newContent = useCallback(
    (entryId: string) => setPromotion((current) => noteNewContent(current, entryId)),
    [],
  );
  /** Drops a promotion that has ended, so a later removal of the newer entry does not revive it. */
  const endPromotion = useCallback(
    (id: string) => setPromotion((current) => (current?.id === id ? null : current)),
    [],
  );
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return { copySuccessId, promotion, markCopied, newContent, endPromotion };
}

export function useDeleteFlow(remove: (id: string) => Promise<void> | void, animationMs = 400) {
  const [deleteDialogOpen, setDeleteDialogOpen] = useState(false);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const target = useRef<string | null>(null);
  const removeRef = useRef(remove);
  removeRef.current = remove;
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const startRemoval = useCallback(
    (id: string) => {
      setDeletingId(id);
      setDeleteDialogOpen(false);
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        void Promise.resolve(removeRef.current(id)).finally(() => {
          setDeletingId((current) => (current === id ? null : current));
          if (target.current === id) target.current = null;
        });
      }, animationMs);
      timers.current.add(timer);
    },
    [animationMs],
  );

  const requestDelete = useCallback(
    (id: string) => {
      target.current = id;
      if (readDeleteConfirmationEnabled()) setDeleteDialogOpen(true);
      else startRemoval(id);
    },
    [startRemoval],
  );

  const confirmDelete = useCallback(
    (skipFutureConfirmation: boolean) => {
      const id = target.current;
      if (!id) return;
      if (skipFutureConfirmation) setDeleteConfirmationEnabled(false);
      startRemoval(id);
    },
    [startRemoval],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
    };
  }, []);

  return { deleteDialogOpen, setDeleteDialogOpen, deletingId, requestDelete, confirmDelete };
}
