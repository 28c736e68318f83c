/** The composite search box's state: buffer, suggestion list, highlight and key handling. */
import { useCallback, useId, useMemo, useState, type KeyboardEvent, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { Filter } from '@/api/clipboard-items';
import { readHistorySessionSnapshot } from '@/hooks/history/history-session';
import { installedPageServices } from '@/services/registry';
import {
  applyDimensionValue,
  buildAllCandidates,
  buildCandidates,
  buildChips,
  buildSyntaxSuggestions,
  dimensionHeader,
  parseBuffer,
  resetDimensionValue,
  SYNTAX_KEYS,
  type CandidateItem,
  type ChipData,
  type Dimension,
  type DimensionHandlers,
  type PanelOption,
  type SearchModelContext,
  type SearchTagOption,
  type SourceOption,
} from './composite-search-model';
import type { TimeRangePreset } from './types';

export type SuggestionActivation = 'focus' | 'intentional';

export interface CompositeSearchBarProps extends DimensionHandlers {
  activeFilter: Filter;
  tagFilter: string | null;
  sourceFilter: string | null;
  timeRange: TimeRangePreset;
  extensionFilter: string | null;
  onQueryChange: (text: string) => void;
  onQuerySubmit: (text: string) => void;
  sourceOptions: readonly SourceOption[];
  tagOptions: readonly SearchTagOption[];
  totalCount: number;
  inputRef: RefObject<HTMLInputElement | null>;
  onUnhandledKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void;
  suggestionActivation?: SuggestionActivation;
  clearShortcutEnabled?: boolean;
  showFilterPanelButton?: boolean;
  /**
   * The list the box's keys move through, with the id of its selected option: the box names them
   * to assistive technology while its own suggestion list is closed.
   */
  resultList?: { id: string; activeOptionId?: string };
}

type Choice = { kind: 'candidate'; candidate: CandidateItem } | { kind: 'seed'; dimension: Dimension };

export const VISIBLE_CHIPS_WHILE_CLOSED = 2;

function initialBuffer(): string {
  return installedPageServices() ? (readHistorySessionSnapshot()?.searchState.searchQuery ?? '') : '';
}

export function useCompositeSearchBar(props: CompositeSearchBarProps) {
  const { t } = useTranslation();
  const activation = props.suggestionActivation ?? 'focus';
  const [buffer, setBuffer] = useState(initialBuffer);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const panelId = `composite-search-${useId()}`;

  const handlers: DimensionHandlers = props;
  const context: SearchModelContext = useMemo(
    () => ({
      t: t as SearchModelContext['t'],
      sourceOptions: props.sourceOptions,
      tagOptions: props.tagOptions,
      selection: {
        type: props.activeFilter,
        tag: props.tagFilter,
        source: props.sourceFilter,
        time: props.timeRange,
        extension: props.extensionFilter,
      },
    }),
    [
      t,
      props.sourceOptions,
      props.tagOptions,
      props.activeFilter,
      props.tagFilter,
      props.sourceFilter,
      props.timeRange,
      props.extensionFilter,
    ],
  );

  const parsed = useMemo(() => parseBuffer(buffer), [buffer]);
  const chips: ChipData[] = useMemo(() => buildChips(context), [context]);

  const { options, choices } = useMemo(() => {
    const out: PanelOption[] = [];
    const picks: Choice[] = [];
    const isToken = parsed.kind === 'token' || buffer.replace(/^\s+/, '').startsWith('#');
    if (!isToken)
      for (const hint of buildSyntaxSuggestions(buffer, context.t)) {
        out.push({
          id: `seed-${hint.dimension}`,
          label: hint.label,
          icon: hint.icon,
          isActive: false,
          hint: hint.hint,
        });
        picks.push({ kind: 'seed', dimension: hint.dimension });
      }
    const candidates =
      parsed.kind === 'token'
        ? buildCandidates(parsed.dimension, parsed.partial, context)
        : buildAllCandidates(buffer, context);
    let lastDimension: Dimension | null = null;
    for (const candidate of candidates) {
      const header =
        parsed.kind === 'query' && candidate.dimension !== lastDimension
          ? dimensionHeader(candidate.dimension, context.t)
          : undefined;
      lastDimension = candidate.dimension;
      out.push({
        id: candidate.id,
        label: candidate.label,
        icon: candidate.icon,
        isActive: candidate.isActive,
        ...(header ? { header } : {}),
      });
      picks.push({ kind: 'candidate', candidate });
    }
    return { options: out, choices: picks };
  }, [buffer, parsed, context]);

  const expanded = open && options.length > 0;
  const clampedHighlight =
    highlight < 0 || options.length === 0 ? -1 : Math.min(highlight, options.length - 1);
  const hasContent = chips.length > 0 || buffer !== '';
  const visibleChips = open ? chips : chips.slice(0, VISIBLE_CHIPS_WHILE_CLOSED);
  const hiddenChipCount = chips.length - visibleChips.length;

  const focusInput = useCallback(() => props.inputRef.current?.focus(), [props.inputRef]);

  const applyCandidate = useCallback(
    (candidate: CandidateItem) => {
      applyDimensionValue(candidate.dimension, candidate.value, handlers);
      setBuffer('');
      props.onQueryChange('');
      setHighlight(-1);
      setOpen(activation === 'focus');
      focusInput();
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [
      activation,
      focusInput,
      props.onQueryChange,
      props.onContentFilterChange,
      props.onTagFilterChange,
      props.onSourceFilterChange,
      props.onTimeRangeChange,
      props.onExtensionFilterChange,
    ],
  );

  const seedDimension = useCallback(
    (dimension: Dimension) => {
      setBuffer(dimension === 'tag' ? '#' : `${SYNTAX_KEYS[dimension]}:`);
      setHighlight(0);
      props.onQueryChange('');
      focusInput();
      setOpen(true);
    },
    [focusInput, props],
  );

  const selectOption = useCallback(
    (index: number) => {
      const choice = choices[index];
      if (!choice) return;
      if (choice.kind === 'seed') seedDimension(choice.dimension);
      else applyCandidate(choice.candidate);
    },
    [choices, seedDimension, applyCandidate],
  );

  const resetDimension = useCallback(
    (dimension: Dimension) => resetDimensionValue(dimension, handlers),
    [handlers],
  );

  const clearAll = useCallback(
    (options: { focus?: boolean } = {}) => {
      for (const dimension of ['type', 'tag', 'source', 'time', 'extension'] as const)
        resetDimensionValue(dimension, handlers);
      setBuffer('');
      props.onQueryChange('');
      setHighlight(-1);
      if (options.focus !== false) focusInput();
    },
    [handlers, props, focusInput],
  );

  const handleInputChange = useCallback(
    (text: string) => {
      setBuffer(text);
      const next = parseBuffer(text);
      setHighlight(next.kind === 'token' ? 0 : -1);
      setOpen(activation === 'focus' || next.kind === 'token');
      if (next.kind === 'query') {
        props.onQueryChange(text);
        return;
      }
      props.onQueryChange('');
      if (!next.committed) return;
      const candidates = buildCandidates(next.dimension, next.partial, context);
      const exact = candidates.find(
        (candidate) => candidate.value.toLowerCase() === next.partial.toLowerCase(),
      );
      const chosen = exact ?? (candidates.length === 1 ? candidates[0] : undefined);
      if (chosen) applyCandidate(chosen);
    },
    [activation, context, props, applyCandidate],
  );

  const handleKeyDown = useCallback(
    (event: KeyboardEvent<HTMLInputElement>) => {
      const key = event.key;
      if (key === 'Escape') {
        event.preventDefault();
        if (open) setOpen(false);
        else if (hasContent) clearAll();
        else props.inputRef.current?.blur();
        return;
      }
      if (key === 'Backspace' && buffer === '' && chips.length > 0) {
        resetDimension(chips[chips.length - 1]!.dimension);
        return;
      }
      if (
        (key === 'ArrowDown' || key === 'ArrowUp') &&
        (expanded || activation === 'focus') &&
        options.length > 0
      ) {
        event.preventDefault();
        setOpen(true);
        const last = options.length - 1;
        if (clampedHighlight < 0) setHighlight(key === 'ArrowDown' ? 0 : last);
        else if (key === 'ArrowDown') setHighlight(clampedHighlight >= last ? 0 : clampedHighlight + 1);
        else setHighlight(clampedHighlight <= 0 ? last : clampedHighlight - 1);
        return;
      }
      if (key === 'Tab' && !event.shiftKey && expanded && parsed.kind === 'token') {
        event.preventDefault();
        selectOption(clampedHighlight >= 0 ? clampedHighlight : 0);
        return;
      }
      if (key === 'Enter') {
        if (activation === 'intentional' && !expanded) {
          props.onUnhandledKeyDown?.(event);
          return;
        }
        event.preventDefault();
        if (expanded && clampedHighlight >= 0) {
          selectOption(clampedHighlight);
          return;
        }
        if (parsed.kind === 'token') {
          const first = buildCandidates(parsed.dimension, parsed.partial, context)[0];
          if (first) applyCandidate(first);
          return;
        }
        props.onQuerySubmit(buffer.trim());
        setOpen(false);
        return;
      }
      props.onUnhandledKeyDown?.(event);
    },
    [
      open,
      hasContent,
      clearAll,
      props,
      buffer,
      chips,
      resetDimension,
      expanded,
      activation,
      options.length,
      clampedHighlight,
      parsed,
      selectOption,
      context,
      applyCandidate,
    ],
  );

  const openOnFocus = useCallback(() => {
    if (activation === 'focus') setOpen(true);
  }, [activation]);

  const openFilters = useCallback(() => {
    setHighlight(-1);
    setOpen(true);
    focusInput();
  }, [focusInput]);

  return {
    buffer,
    open,
    setOpen,
    panelId,
    chips,
    options,
    visibleChips,
    hiddenChipCount,
    clampedHighlight,
    expanded,
    hasContent,
    handleInputChange,
    handleKeyDown,
    clearAll,
    openOnFocus,
    openFilters,
    seedDimension,
    resetDimension,
    selectOption,
    setHighlight,
  };
}

export type CompositeSearchBarState = ReturnType<typeof useCompositeSearchBar>;
