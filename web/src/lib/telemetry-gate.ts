/**
 * The user's telemetry choice as this webview last saw it. Reporting obeys it from the very first
 * event of a start, before the daemon settings have loaded.
 */
import { installedPageServices, pageServices } from '@/services/registry';

export const TELEMETRY_STORAGE_KEY = 'zq.telemetry_enabled';

function readMirror(): boolean {
  try {
    return window.localStorage.getItem(TELEMETRY_STORAGE_KEY) === 'true';
  } catch {
    return false;
  }
}

/** The flag and its listeners; the page's services hold one, read from the mirror when made. */
export class TelemetryGate {
  private enabled = readMirror();
  private readonly listeners = new Set<(enabled: boolean) => void>();

  get isEnabled(): boolean {
    return this.enabled;
  }

  set(next: boolean): void {
    this.enabled = next;
    try {
      window.localStorage.setItem(TELEMETRY_STORAGE_KEY, next ? 'true' : 'false');
    } catch {
      // The in-memory flag still governs this page.
    }
    for (const listener of [...this.listeners]) listener(next);
  }

  onChange(listener: (enabled: boolean) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

/** Off until the page's services exist: nothing is reported before the choice is known. */
export function telemetryEnabled(): boolean {
  return installedPageServices()?.telemetry.isEnabled ?? false;
}

export function setTelemetryFlag(next: boolean): void {
  pageServices().telemetry.set(next);
}

export function onTelemetryFlagChange(listener: (enabled: boolean) => void): () => void {
  return pageServices().telemetry.onChange(listener);
}
