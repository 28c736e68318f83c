/**
 * Where menus, dialogs and tooltips are rendered: the window's one main landmark (the element around
 * the page's root), so they belong to it for assistive technology instead of floating outside every
 * landmark. A page without it (a component test) uses the body, as the libraries would.
 */
export function portalContainer(): HTMLElement | undefined {
  return document.getElementById('zq-main') ?? undefined;
}
