/**
 * The page's view of the shell's desktop theme: one latest snapshot per page, shared by every
 * subscriber, taken from the change event and from queries by its revision.
 */
import type { DesktopTheme, DesktopThemeSnapshot } from '@/lib/ipc-bindings.generated';
import { commands, isShellWebview, listen } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';

export const DESKTOP_THEME_CHANGED_EVENT = 'desktop-theme://changed';

export type DesktopThemeListener = (
  theme: DesktopTheme | null,
  windowCornerRadius: number | null,
  snapshot: DesktopThemeSnapshot | null,
) => void;

export interface DesktopThemeDeps {
  inShell(): boolean;
  query(): Promise<DesktopThemeSnapshot>;
  listen(handler: (snapshot: DesktopThemeSnapshot) => void): Promise<() => void>;
}

export const shellDesktopThemeDeps: DesktopThemeDeps = {
  inShell: isShellWebview,
  query: () => commands.getDesktopTheme(),
  listen: (handler) =>
    listen<DesktopThemeSnapshot>(DESKTOP_THEME_CHANGED_EVENT, (event) => handler(event.payload)),
};

const log = createLogger('desktop-theme');

function themeOf(snapshot: DesktopThemeSnapshot): DesktopTheme | null {
  return snapshot.followOmarchyTheme && snapshot.omarchyAvailable ? snapshot.theme : null;
}

/** The page's cache; a page service, so a fresh page starts without one. */
export class DesktopThemeCache {
  latest: DesktopThemeSnapshot | null = null;

  constructor(private readonly deps: DesktopThemeDeps = shellDesktopThemeDeps) {}

  subscribe(listener: DesktopThemeListener): () => void {
    if (!this.deps.inShell()) {
      listener(null, null, null);
      return () => {};
    }
    let active = true;
    let lastRevision = -1;
    let accepted = false;
    let stopListening: (() => void) | null = null;
    let onVisible: (() => void) | null = null;

    const deliver = (snapshot: DesktopThemeSnapshot) => {
      if (!active) return;
      listener(themeOf(snapshot), snapshot.windowCornerRadius, snapshot);
    };
    const accept = (snapshot: DesktopThemeSnapshot) => {
      if (!active || typeof snapshot?.revision !== 'number' || snapshot.revision <= lastRevision) return;
      lastRevision = snapshot.revision;
      accepted = true;
      if (!this.latest || snapshot.revision >= this.latest.revision) this.latest = snapshot;
      deliver(snapshot);
    };
    const query = () => {
      this.deps
        .query()
        .then(accept)
        .catch((error: unknown) => {
          log.warn({ error: String(error) }, 'Failed to read desktop theme');
          if (active && !accepted) listener(null, null, null);
        });
    };

    if (this.latest) {
      lastRevision = this.latest.revision;
      accepted = true;
      deliver(this.latest);
    }

    this.deps
      .listen(accept)
      .then((stop) => {
        if (!active) {
          stop();
          return;
        }
        stopListening = stop;
        onVisible = () => {
          if (document.visibilityState === 'visible') query();
        };
        document.addEventListener('visibilitychange', onVisible);
        query();
      })
      .catch((error: unknown) => {
        log.warn({ error: String(error) }, 'Failed to subscribe to desktop theme');
        query();
      });

    return () => {
      active = false;
      stopListening?.();
      if (onVisible) document.removeEventListener('visibilitychange', onVisible);
    };
  }
}
