/**
 * Records one binding: a combination, a chord of two, or the same combination twice (a double
 * tap). While it is open a modal shortcut layer keeps every page shortcut quiet, so the keys the
 * user presses reach only the recorder.
 */
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { cn } from '@/lib/cn';
import { getCandidateKeyIssues, resolveShortcuts, type CandidateKeyIssue } from '@/shortcuts/conflicts';
import { SHORTCUT_DEFINITIONS, type ShortcutKeyOverrides, type ShortcutScope } from '@/shortcuts/definitions';
import { appendSegment, combinationOf } from './key-recorder-model';
import { ShortcutKeys } from './ShortcutKeys';

const BASE = 'settings.sections.shortcuts.';

export interface KeyRecorderProps {
  shortcutId: string;
  scope: ShortcutScope;
  currentOverrides: ShortcutKeyOverrides;
  onConfirm: (key: string, clearedIds?: string[]) => void;
  onCancel: () => void;
}

const LEVEL_ORDER: Record<CandidateKeyIssue['level'], number> = { error: 0, warning: 1, info: 2 };
const LEVEL_CLASS: Record<CandidateKeyIssue['level'], string> = {
  error: 'text-destructive-text',
  warning: 'text-yellow-600 dark:text-yellow-400',
  info: 'text-muted-foreground',
};

export function KeyRecorder({ shortcutId, scope, currentOverrides, onConfirm, onCancel }: KeyRecorderProps) {
  const { t } = useTranslation();
  const [segments, setSegments] = useState<string[]>([]);
  const field = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useShortcutLayer({ layer: 'modal', scope: 'modal' });

  useEffect(() => {
    field.current?.focus();
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        cancel.current();
        return;
      }
      if (event.target !== field.current) return;
      if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat) return;
      const combination = combinationOf(event);
      if (combination === null) return;
      setSegments((current) => appendSegment(current, combination));
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);

  const candidate = segments.join(' ');
  const issues = useMemo(() => {
    if (candidate.length === 0) return [];
    const resolved = resolveShortcuts(SHORTCUT_DEFINITIONS, currentOverrides);
    return getCandidateKeyIssues(resolved, { id: shortcutId, scope, key: candidate }).sort(
      (a, b) => LEVEL_ORDER[a.level] - LEVEL_ORDER[b.level],
    );
  }, [candidate, currentOverrides, shortcutId, scope]);
  const errorIssue = issues.find((issue) => issue.level === 'error');

  const rerecord = () => {
    setSegments([]);
    field.current?.focus();
  };

  return (
    <div className="flex w-96 max-w-[calc(100vw-2rem)] flex-col gap-3" data-testid="key-recorder">
      <div
        ref={field}
        tabIndex={0}
        role="textbox"
        aria-label={t(`${BASE}recording`)}
        aria-readonly
        className="zq-focus-ring bg-background flex min-h-10 items-center justify-center rounded-lg border px-3 py-2"
        data-testid="key-recorder-field"
      >
        {candidate ? (
          <ShortcutKeys shortcut={candidate} />
        ) : (
          <span className="text-ui-body text-muted-foreground">{t(`${BASE}recording`)}</span>
        )}
      </div>
      {segments.length === 1 && (
        <p className="text-ui-caption text-muted-foreground">{t(`${BASE}chordHint`)}</p>
      )}
      {issues.length > 0 && (
        <div role="alert" className="flex flex-col gap-1" data-testid="key-recorder-issues">
          {issues.map((issue) => (
            <p key={issue.messageKey} className={cn('text-ui-caption', LEVEL_CLASS[issue.level])}>
              {t(issue.messageKey, { key: issue.params.key })}
            </p>
          ))}
        </div>
      )}
      <div className="flex flex-wrap items-center justify-end gap-2 [&>button]:whitespace-nowrap">
        {segments.length > 0 && (
          <Button variant="ghost" size="sm" onClick={rerecord}>
            {t(`${BASE}rerecord`)}
          </Button>
        )}
        <Button variant="outline" size="sm" onClick={onCancel}>
          {t(`${BASE}cancel`)}
        </Button>
        <Button
          size="sm"
          variant={errorIssue ? 'destructive' : 'default'}
          disabled={candidate.length === 0}
          onClick={() => onConfirm(candidate, errorIssue?.relatedIds ?? [])}
        >
          {errorIssue ? t(`${BASE}confirmOverride`) : t(`${BASE}save`)}
        </Button>
      </div>
    </div>
  );
}
