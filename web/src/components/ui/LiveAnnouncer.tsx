import { useSyncExternalStore } from 'react';
import { usePageServices } from '@/services/context';

/**
 * The page's one polite live region. It is in the document from the start, so a screen reader
 * already watches it when the first message arrives; each message gets a fresh node, so saying
 * the same text twice is heard twice.
 */
export function LiveAnnouncer() {
  const store = usePageServices().announcements.store;
  const message = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return (
    <div role="status" aria-live="polite" aria-atomic="true" className="sr-only" data-testid="live-announcer">
      {message ? <span key={message.seq}>{message.text}</span> : null}
    </div>
  );
}
