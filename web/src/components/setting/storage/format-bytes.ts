const UNITS = ['B', 'KB', 'MB', 'GB'] as const;

/** 5 → "5.0 B", 1023 → "1023 B", 1536 → "1.5 KB"; never beyond GB. */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const index = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  const value = bytes / 1024 ** index;
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${UNITS[index]}`;
}
