/** A text on one run: lines joined by a dimmed return sign; masked text shown dimmed as it is. */
import { memo } from 'react';
import { cn } from '@/lib/cn';
import { isMaskedText, summaryLines } from './card-model';

export const InlineTextSummary = memo(function InlineTextSummary({
  text,
  code = false,
  maxLines = 2,
  className,
}: {
  text: string;
  code?: boolean;
  maxLines?: number;
  className?: string;
}) {
  if (!code && isMaskedText(text))
    return <span className={cn('text-muted-foreground select-none', className)}>{text.trim()}</span>;
  const lines = summaryLines(text);
  return (
    <span
      // Lines wrap between words; only a word longer than the line is broken inside.
      className={cn('wrap-anywhere', code && 'font-mono text-[0.8125rem]', className)}
      style={{
        display: '-webkit-box',
        WebkitLineClamp: maxLines,
        WebkitBoxOrient: 'vertical',
        overflow: 'hidden',
      }}
    >
      {lines.map((line, index) => (
        <span key={index}>
          {index > 0 && (
            <span aria-hidden className="text-muted-foreground/60 mx-1">
              ↵
            </span>
          )}
          {line}
        </span>
      ))}
    </span>
  );
});
