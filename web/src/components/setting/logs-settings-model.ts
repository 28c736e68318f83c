/** The Logs group's rules, apart from React so they read (and test) as plain functions. */

export interface CaptureStatus {
  mode: 'detailed' | 'standard' | string;
  captureId?: string | null;
  remainingMs?: number | null;
}

export const CAPTURE_DURATION_SECONDS = 600;
export const CAPTURE_POLL_MS = 5000;
export const EXPORT_SINCE_HOURS = 24;

/** Minutes left as the group shows them: never 0 while a capture runs. */
export function captureMinutes(remainingMs: number | null | undefined): number {
  return Math.max(1, Math.ceil((remainingMs ?? 0) / 60000));
}

/** The capture row's description key and its minutes, by precedence. */
export function captureDescription(
  status: CaptureStatus | null,
  unavailable: boolean,
): { key: string; minutes?: number } {
  const base = 'settings.sections.general.logs.capture.';
  if (unavailable) return { key: `${base}unavailable` };
  if (!status) return { key: `${base}loading` };
  if (status.mode !== 'detailed') return { key: `${base}standard` };
  return { key: `${base}active`, minutes: captureMinutes(status.remainingMs) };
}

/** Reads the daemon's capture reply, which wraps the status in `capture`. */
export function readCaptureStatus(reply: unknown): CaptureStatus {
  const record = (reply ?? {}) as { capture?: unknown };
  const capture = (record.capture ?? reply) as Partial<CaptureStatus> | null;
  if (!capture || typeof capture !== 'object' || typeof capture.mode !== 'string')
    throw new Error('malformed capture status');
  return capture as CaptureStatus;
}

export type ExportOutcome = 'complete' | 'partial' | 'offline';

interface DaemonExport {
  path?: unknown;
  enginePreparation?: { flush?: unknown } | null;
  collection?: { unreadableFiles?: unknown; truncatedFiles?: unknown } | null;
}

/** The daemon's export reply as a path and whether its coverage is complete. */
export function readDaemonExport(reply: unknown): { path: string; outcome: ExportOutcome } {
  const record = (reply ?? {}) as DaemonExport;
  if (typeof record.path !== 'string' || record.path === '') throw new Error('export reply without a path');
  const listed = (value: unknown) => Array.isArray(value) && value.length > 0;
  const partial =
    record.enginePreparation?.flush !== 'completed' ||
    listed(record.collection?.unreadableFiles) ||
    listed(record.collection?.truncatedFiles);
  return { path: record.path, outcome: partial ? 'partial' : 'complete' };
}

export function exportMessageKey(outcome: ExportOutcome): string {
  const base = 'settings.sections.general.logs.export.';
  if (outcome === 'complete') return `${base}success`;
  return outcome === 'offline' ? `${base}offlineSuccess` : `${base}partialSuccess`;
}
