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

export function useCopyFeedback(resetMs = 1200) {
  const [copySuccessId, setCopySuccessId] = useState<string | null>(null);
  const [promotedId, setPromotedId] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const markCopied = useCallback(
    (id: string) => {
      setCopySuccessId(id);
      setPromotedId(id);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopySuccessId(null), resetMs);
    },
    [resetMs],
  );
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return { copySuccessId, promotedId, markCopied };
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
