/**
 * Signals the view rule reads from screens that arrive later (the theme). Each gives the smallest
 * honest answer until its owner lands.
 */
/** The desktop theme: settles at once with the default theme until the theme engine lands. */
export function initializeWindowTheme(): Promise<void> {
  try {
    const dark = window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
    document.documentElement.classList.toggle('dark', dark);
  } catch (error) {
    console.warn('[theme] failed to apply default theme:', error);
  }
  return Promise.resolve();
}
