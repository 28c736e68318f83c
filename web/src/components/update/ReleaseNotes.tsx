/**
 * Release notes as Markdown. The notes come from an unsigned manifest into pages that may call
 * every shell command, so raw HTML is never rendered (no HTML plugin; its tags are dropped) and a link
 * never navigates the page: it goes to the system browser through the opener's allow-list.
 */
import type { MouseEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import Markdown, { type Components } from 'react-markdown';
import { openUrl } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { cn } from '@/lib/cn';

const log = createLogger('release-notes');

export const CHINESE_NOTES_SEPARATOR = '<!-- zh -->';

/** The part of the notes for this interface language; empty when there are none. */
export function selectReleaseNotes(content: string | null | undefined, language: string): string {
  const notes = (content ?? '').trim();
  const at = notes.indexOf(CHINESE_NOTES_SEPARATOR);
  if (at < 0) return notes;
  const english = notes.slice(0, at).trim();
  const chinese = notes.slice(at + CHINESE_NOTES_SEPARATOR.length).trim();
  return language.toLowerCase().startsWith('zh') && chinese.length > 0 ? chinese : english;
}

function openExternal(event: MouseEvent<HTMLAnchorElement>, href: string | undefined): void {
  event.preventDefault();
  if (!href) return;
  openUrl(href).catch((error: unknown) =>
    log.error({ err: error, href }, 'Failed to open release notes link'),
  );
}

const COMPONENTS: Components = {
  a: ({ href, children }) => (
    <a
      href={href}
      onClick={(event) => openExternal(event, href)}
      className="text-primary underline underline-offset-2"
      rel="noreferrer"
    >
      {children}
    </a>
  ),
  p: ({ children }) => <p className="my-1.5 first:mt-0 last:mb-0">{children}</p>,
  ul: ({ children }) => <ul className="my-1.5 list-disc space-y-0.5 pl-5">{children}</ul>,
  ol: ({ children }) => <ol className="my-1.5 list-decimal space-y-0.5 pl-5">{children}</ol>,
  code: ({ children }) => (
    <code className="bg-foreground/8 rounded px-1 font-mono text-[0.9em]">{children}</code>
  ),
};

type HeadingLevel = 3 | 4 | 5;

/** The notes' own headings sit one level below the heading the notes are shown under. */
function headingComponents(level: HeadingLevel): Components {
  const Top = `h${level}` as const;
  const Sub = `h${Math.min(level + 1, 6) as 4 | 5 | 6}` as const;
  const top: Components['h1'] = ({ children }) => (
    <Top className="text-ui-body mt-3 mb-1 font-semibold first:mt-0">{children}</Top>
  );
  return {
    h1: top,
    h2: top,
    h3: ({ children }) => <Sub className="text-ui-body mt-2 mb-1 font-medium first:mt-0">{children}</Sub>,
  };
}

export function ReleaseNotes({
  content,
  fallback,
  className,
  headingLevel = 4,
}: {
  content: string | null | undefined;
  fallback: ReactNode;
  className?: string;
  /** The level of the notes' top headings: one below the heading they are shown under. */
  headingLevel?: HeadingLevel;
}) {
  const { i18n } = useTranslation();
  const notes = selectReleaseNotes(content, i18n.language);
  if (notes.length === 0) {
    return <p className={cn('text-ui-body text-muted-foreground', className)}>{fallback}</p>;
  }
  return (
    <div className={cn('zq-release-notes text-ui-body', className)} data-testid="release-notes">
      <Markdown components={{ ...COMPONENTS, ...headingComponents(headingLevel) }} skipHtml>
        {notes}
      </Markdown>
    </div>
  );
}
