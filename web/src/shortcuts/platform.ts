/**
 * The platform as the shortcut code sees it. Read from the user agent once per call so tests can
 * swap it; nothing here is cached because key handling is never hot enough to need it.
 */
export type ShortcutPlatform = 'mac' | 'linux' | 'other';

function userAgent(): string {
  return typeof navigator !== 'undefined' ? navigator.userAgent : '';
}

export function isMac(ua: string = userAgent()): boolean {
  return /Mac|iPhone|iPad|iPod/.test(ua);
}

export function detectShortcutPlatform(ua: string = userAgent()): ShortcutPlatform {
  if (isMac(ua)) return 'mac';
  if (/Linux/.test(ua) && !/Android/.test(ua)) return 'linux';
  return 'other';
}
