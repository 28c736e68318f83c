import { serviceAccessor } from '@/services/registry';

/** One message for the page's polite live region; `seq` tells a repeat of the same text apart. */
export interface Announcement {
  text: string;
  seq: number;
}

export interface AnnouncerStore {
  getSnapshot(): Announcement | null;
  subscribe(listener: () => void): () => void;
}

export interface Announcer {
  /** Says `text` to assistive technology without moving the focus or showing anything. */
  announce(text: string): void;
}

/** One page's spoken status messages: the call that sends one and the store its live region renders. */
export function createAnnouncerStore(): { announcer: Announcer; store: AnnouncerStore } {
  let current: Announcement | null = null;
  let seq = 0;
  const listeners = new Set<() => void>();
  return {
    announcer: {
      announce(text) {
        if (text.trim() === '') return;
        current = { text, seq: ++seq };
        for (const listener of [...listeners]) listener();
      },
    },
    store: {
      getSnapshot: () => current,
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    },
  };
}

/** The page's announcer, owned by its services. */
export const announcer: Announcer = serviceAccessor((services) => services.announcements.announcer);
