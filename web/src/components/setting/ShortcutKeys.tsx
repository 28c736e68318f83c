import { Fragment } from 'react';
import { Kbd } from '@/components/ui/primitives';
import { formatShortcutChord } from '@/lib/shortcut-format';
import { detectShortcutPlatform, type ShortcutPlatform } from '@/shortcuts/platform';
import { cn } from '@/lib/cn';

/** Keys are joined with nothing on macOS (⌃⇧K), with "+" elsewhere; chord steps with " › ". */
export function shortcutKeysText(
  shortcut: string,
  platform: ShortcutPlatform = detectShortcutPlatform(),
): string {
  const joiner = platform === 'mac' ? '' : '+';
  return formatShortcutChord(shortcut, platform)
    .map((parts) => parts.join(joiner))
    .join(' › ');
}

/** A binding shown as keyboard keys, one key cap per chord step. */
export function ShortcutKeys({ shortcut, className }: { shortcut: string; className?: string }) {
  const platform = detectShortcutPlatform();
  const joiner = platform === 'mac' ? '' : '+';
  const segments = formatShortcutChord(shortcut, platform);
  return (
    <span
      className={cn('inline-flex items-center gap-1', className)}
      aria-label={shortcutKeysText(shortcut, platform)}
    >
      {segments.map((parts, index) => (
        <Fragment key={index}>
          {index > 0 && (
            <span className="text-muted-foreground" aria-hidden>
              {' › '}
            </span>
          )}
          <Kbd aria-hidden>{parts.join(joiner)}</Kbd>
        </Fragment>
      ))}
    </span>
  );
}
