/**
 * The user's telemetry choice as this webview last saw it. Reporting obeys it from the very first
 * event of a start, before the daemon settings have loaded.
 */
export const TELEMETRY_STORAGE_KEY = 'zq.telemetry_enabled';

function readMirror(): boolean {
  try {
    return window.localStorage.getItem(TELEMETRY_STORAGE_KEY) === 'true';
  } catch {
    return false;
  }
}

let enabled = readMirror();
const listeners = new Set<(enabled: boolean) => void>();

export function telemetryEnabled(): boolean {
  return enabled;
}

export function setTelemetryFlag(next: boolean): void {
  enabled = next;
  try {
    window.localStorage.setItem(TELEMETRY_STORAGE_KEY, next ? 'true' : 'false');
  } catch {
    // The in-memory flag still governs this page.
  }
  for (const listener of [...listeners]) listener(next);
}

export function onTelemetryFlagChange(listener: (enabled: boolean) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Test hook: re-reads the mirror as a fresh page load would. */
export function reloadTelemetryFlagForTests(): void {
  enabled = readMirror();
  listeners.clear();
}
