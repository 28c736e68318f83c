/** Scrollbars show only on an element that is being scrolled, for 500 ms after its last scroll. */
export const SCROLL_ACTIVE_MS = 500;

export function initializeScrollbarVisibility(): () => void {
  const timers = new Map<Element, ReturnType<typeof setTimeout>>();
  const onScroll = (event: Event) => {
    const target = event.target instanceof Element ? event.target : document.scrollingElement;
    if (!target) return;
    target.setAttribute('data-scroll-active', 'true');
    const previous = timers.get(target);
    if (previous !== undefined) clearTimeout(previous);
    timers.set(
      target,
      setTimeout(() => {
        target.removeAttribute('data-scroll-active');
        timers.delete(target);
      }, SCROLL_ACTIVE_MS),
    );
  };
  document.addEventListener('scroll', onScroll, { capture: true, passive: true });
  return () => {
    document.removeEventListener('scroll', onScroll, { capture: true });
    for (const [element, timer] of timers) {
      clearTimeout(timer);
      element.removeAttribute('data-scroll-active');
    }
    timers.clear();
  };
}

/** Only the application's own menus appear in release builds. */
export function initializeWebviewContextMenu(): void {
  if (__ZQ_DEV_BUILD__) return;
  window.addEventListener('contextmenu', (event) => event.preventDefault());
}
