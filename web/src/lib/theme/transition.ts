/** The circular reveal that shows a theme change the user made, where the page can do it. */
import { pageServices } from '@/services/registry';

export const REVEAL_DURATION_MS = 700;
export const REVEAL_EASING = 'cubic-bezier(0.4, 0, 0.2, 1)';

/** The pointer position of the last click on a theme or palette control. */
export class ThemeTransitionOrigin {
  x = 0;
  y = 0;
}

export function setTransitionOrigin(x: number, y: number): void {
  const origin = pageServices().themeOrigin;
  origin.x = x;
  origin.y = y;
}

export function revealRadius(x: number, y: number, width: number, height: number): number {
  return Math.sqrt(Math.max(x, width - x) ** 2 + Math.max(y, height - y) ** 2);
}

interface ViewTransitionLike {
  ready: Promise<void>;
  skipTransition(): void;
}

export interface TransitionDeps {
  isMotionReduced(): boolean;
  /** Calls back when reduced motion may have changed; returns the unsubscribe. */
  onMotionChange?(listener: () => void): () => void;
}

export function startThemeTransition(update: () => void, deps: TransitionDeps): void {
  const start = (document as Document & { startViewTransition?: (update: () => void) => ViewTransitionLike })
    .startViewTransition;
  if (deps.isMotionReduced() || typeof start !== 'function') {
    update();
    return;
  }
  const origin = pageServices().themeOrigin;
  const { x, y } = origin;
  const transition = start.call(document, update);
  const onMotion = pageServices().visualEffects.subscribe;
  transition.ready
    .then(() => {
      const radius = revealRadius(x, y, window.innerWidth, window.innerHeight);
      const animation = document.documentElement.animate(
        {
          clipPath: [`circle(0px at ${x}px ${y}px)`, `circle(${radius}px at ${x}px ${y}px)`],
          filter: ['blur(8px)', 'blur(0px)'],
        },
        { duration: REVEAL_DURATION_MS, easing: REVEAL_EASING, pseudoElement: '::view-transition-new(root)' },
      );
      const stop = onMotion(() => {
        if (!deps.isMotionReduced()) return;
        animation.finish();
        transition.skipTransition();
      });
      animation.finished.then(stop, stop);
    })
    .catch(() => transition.skipTransition());
}
