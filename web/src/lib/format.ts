import type { TFunction } from 'i18next';

type Translate = TFunction | ((key: string, options?: Record<string, unknown>) => string);

export function formatRelativeTime(ms: number, now: number, t: Translate): string {
  const minutes = Math.round((now - ms) / 60_000);
  if (minutes < 1) return t('clipboard.time.justNow');
  if (minutes < 60) return t('clipboard.time.minutesAgo', { minutes });
  if (minutes < 1440) return t('clipboard.time.hoursAgo', { hours: Math.floor(minutes / 60) });
  return t('clipboard.time.daysAgo', { days: Math.floor(minutes / 1440) });
}

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

export function formatFileSize(bytes: number | null | undefined, t: Translate): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes) || bytes < 0)
    return t('common.unknownSize');
  if (bytes === 0) return t('common.zeroBytes');
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(2)} ${UNITS[unit]}`;
}

export function formatDuration(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds) || seconds < 0) return '--';
  const total = Math.ceil(seconds);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const secs = total % 60;
  if (hours > 0) return `${hours}h ${minutes}m`;
  if (minutes > 0) return `${minutes}m ${secs}s`;
  return `${secs}s`;
}

/**
 * Characters as the daemon counts them: Unicode code points, so an emoji is one, not the two
 * UTF-16 units `length` gives. Counted without copying, as texts can be megabytes long.
 */
export function countCodePoints(text: string): number {
  let count = text.length;
  for (let i = 0; i < text.length - 1; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        count--;
        i++;
      }
    }
  }
  return count;
}
