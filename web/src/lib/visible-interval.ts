/**
 * A status poll that sleeps while its page is hidden. A hidden window (the quick panel between
 * shows, a main window behind others) would otherwise wake the page, the shell and the daemon every
 * few seconds for answers nobody sees. When the page shows again it asks at once and resumes the
 * period from there, so what the user sees is as fresh as with a poll that never paused.
 *
 * Returns the stop.
 */
export function pollWhileVisible(check: () => void, periodMs: number): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const run = () => {
    if (timer === null) timer = setInterval(check, periodMs);
  };
  const pause = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const onVisibility = () => {
    if (document.visibilityState === 'hidden') {
      pause();
    } else if (timer === null) {
      check();
      run();
    }
  };
  if (document.visibilityState !== 'hidden') run();
  document.addEventListener('visibilitychange', onVisibility);
  return () => {
    pause();
    document.removeEventListener('visibilitychange', onVisibility);
  };
}
