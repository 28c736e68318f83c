/**
 * The search box's vocabulary: typed "key:value" tokens, candidates, chips and syntax hints. Pure;
 * the box (useCompositeSearchBar) and the history page's controls write through the handlers.
 */
import type { Filter } from '@/api/clipboard-items';
import type { TimeRangePreset } from './types';

export type Dimension = 'type' | 'tag' | 'source' | 'time' | 'extension';
export const DIMENSIONS: readonly Dimension[] = ['type', 'tag', 'source', 'time', 'extension'];

export const SYNTAX_KEYS: Record<Dimension, string> = {
  type: 'type',
  tag: '#',
  source: 'from',
  time: 'time',
  extension: 'ext',
};

export const TYPE_VALUES = ['text', 'richtext', 'image', 'file'] as const;
export const TIME_VALUES: readonly TimeRangePreset[] = [
  'today',
  'yesterday',
  'last_7d',
  'last_30d',
  'this_week',
  'this_month',
];
export const EXTENSION_VALUES = ['txt', 'md', 'jpg', 'png', 'pdf', 'ts', 'js', 'json', 'rs', 'go'] as const;

export type CandidateIcon =
  | 'text'
  | 'image'
  | 'file'
  | 'code'
  | 'link'
  | 'folder'
  | 'hash'
  | 'laptop'
  | 'phone'
  | 'clock'
  | 'fileCode'
  | 'star';

export interface SourceOption {
  id: string;
  name: string;
  kind: 'p2p' | 'mobile';
}

export interface SearchTagOption {
  id: string;
  count: number;
  isBuiltin: boolean;
}

export const BUILTIN_TAG_IDS = ['link', 'code', 'favorited', 'image', 'directory'] as const;
export const defaultSearchTagOptions: SearchTagOption[] = BUILTIN_TAG_IDS.map((id) => ({
  id,
  count: 0,
  isBuiltin: true,
}));

export type ParsedBuffer =
  | { kind: 'query'; text: string }
  | { kind: 'token'; dimension: Dimension; partial: string; committed: boolean };

export interface CandidateItem {
  id: string;
  dimension: Dimension;
  value: string;
  label: string;
  icon: CandidateIcon;
  isActive: boolean;
}

export interface ChipData {
  dimension: Dimension;
  label: string;
  icon: CandidateIcon;
}

export interface SyntaxSuggestion {
  dimension: Dimension;
  label: string;
  hint: string;
  icon: CandidateIcon;
}

export interface PanelOption {
  id: string;
  label: string;
  icon: CandidateIcon;
  isActive: boolean;
  header?: string;
  hint?: string;
}

export type Translate = (key: string, options?: Record<string, unknown>) => string;

export interface SearchSelection {
  type: Filter;
  tag: string | null;
  source: string | null;
  time: TimeRangePreset;
  extension: string | null;
}

export interface SearchModelContext {
  t: Translate;
  sourceOptions: readonly SourceOption[];
  tagOptions: readonly SearchTagOption[];
  selection: SearchSelection;
}

export interface DimensionHandlers {
  onContentFilterChange: (value: Filter) => void;
  onTagFilterChange: (value: string | null) => void;
  onSourceFilterChange: (value: string | null) => void;
  onTimeRangeChange: (value: TimeRangePreset) => void;
  onExtensionFilterChange: (value: string | null) => void;
}

const PREFIXES: Record<string, Dimension> = { type: 'type', from: 'source', time: 'time', ext: 'extension' };

export function parseBuffer(buffer: string): ParsedBuffer {
  const text = buffer.replace(/^\s+/, '');
  const token = (dimension: Dimension, rest: string): ParsedBuffer => ({
    kind: 'token',
    dimension,
    partial: rest.trim(),
    committed: /\s$/.test(rest) && rest.trim() !== '',
  });
  if (text.startsWith('#')) return token('tag', text.slice(1));
  const match = /^([A-Za-z]+):/.exec(text);
  if (match) {
    const dimension = PREFIXES[match[1]!.toLowerCase()];
    if (dimension) return token(dimension, text.slice(match[0].length));
  }
  return { kind: 'query', text: buffer };
}

/** 0 exact or empty partial, 1 prefix, 2 substring, null no match; case is ignored. */
export function matchRank(partial: string, texts: readonly string[]): number | null {
  const wanted = partial.toLowerCase();
  if (wanted === '') return 0;
  let best: number | null = null;
  for (const text of texts) {
    const lower = text.toLowerCase();
    const rank = lower === wanted ? 0 : lower.startsWith(wanted) ? 1 : lower.includes(wanted) ? 2 : null;
    if (rank !== null && (best === null || rank < best)) best = rank;
  }
  return best;
}

export function tagLabel(id: string, t: Translate): string {
  const key = `history.type.${id}`;
  const text = t(key, { defaultValue: id });
  return text === key ? id : text;
}

export function typeIcon(value: string): CandidateIcon {
  switch (value) {
    case 'image':
      return 'image';
    case 'file':
      return 'file';
    case 'code':
      return 'code';
    case 'link':
      return 'link';
    case 'directory':
      return 'folder';
    case 'favorited':
      return 'star';
    case 'text':
    case 'richtext':
      return 'text';
    default:
      return 'hash';
  }
}

function valueLabel(dimension: Dimension, value: string, context: SearchModelContext): string {
  const { t } = context;
  switch (dimension) {
    case 'type':
      return t(`history.type.${value}`);
    case 'tag':
      return tagLabel(value, t);
    case 'source':
      return context.sourceOptions.find((option) => option.id === value)?.name ?? t('history.source.label');
    case 'time':
      return t(`history.timeRange.${value}`);
    case 'extension':
      return `.${value}`;
  }
}

function isActive(dimension: Dimension, value: string, selection: SearchSelection): boolean {
  switch (dimension) {
    case 'type':
      return selection.type === value;
    case 'tag':
      return (selection.tag ?? '').split(',').includes(value);
    case 'source':
      return selection.source === value;
    case 'time':
      return selection.time === value;
    case 'extension':
      return selection.extension === value;
  }
}

export function buildCandidates(
  dimension: Dimension,
  partial: string,
  context: SearchModelContext,
): CandidateItem[] {
  const make = (value: string, icon: CandidateIcon, label = valueLabel(dimension, value, context)) => ({
    id: `cand-${dimension}-${value}`,
    dimension,
    value,
    label,
    icon,
    isActive: isActive(dimension, value, context.selection),
  });
  const ranked: { item: CandidateItem; rank: number; count: number; order: number }[] = [];
  const push = (item: CandidateItem, texts: string[], count = 0, order = 0) => {
    const rank = matchRank(partial, texts);
    if (rank !== null) ranked.push({ item, rank, count, order });
  };
  switch (dimension) {
    case 'type':
      for (const value of TYPE_VALUES) {
        const item = make(value, typeIcon(value));
        push(item, [value, item.label]);
      }
      break;
    case 'tag':
      context.tagOptions.forEach((option, order) => {
        const item = make(option.id, typeIcon(option.id));
        push(item, [option.id, item.label], option.count, order);
      });
      ranked.sort((a, b) => a.rank - b.rank || b.count - a.count || a.order - b.order);
      break;
    case 'source':
      for (const option of context.sourceOptions) {
        const item = make(option.id, option.kind === 'mobile' ? 'phone' : 'laptop', option.name);
        push(item, [option.name, option.id]);
      }
      break;
    case 'time':
      for (const value of TIME_VALUES) {
        const item = make(value, 'clock');
        push(item, [value, item.label]);
      }
      break;
    case 'extension':
      for (const value of EXTENSION_VALUES) push(make(value, 'fileCode'), [value, `.${value}`]);
      break;
  }
  return ranked.map((entry) => entry.item);
}

export function buildAllCandidates(partial: string, context: SearchModelContext): CandidateItem[] {
  return DIMENSIONS.flatMap((dimension) => buildCandidates(dimension, partial, context));
}

export function buildChips(context: SearchModelContext): ChipData[] {
  const { selection, t } = context;
  const chips: ChipData[] = [];
  if (selection.type !== 'all' && selection.type !== 'favorited')
    chips.push({
      dimension: 'type',
      label: t(`history.type.${selection.type}`),
      icon: typeIcon(selection.type),
    });
  if (selection.tag) {
    const ids = selection.tag.split(',').filter((id) => id !== '');
    chips.push({
      dimension: 'tag',
      label: ids.map((id) => `#${tagLabel(id, t)}`).join(', '),
      icon: ids.length === 1 ? typeIcon(ids[0]!) : 'hash',
    });
  }
  if (selection.source) {
    const option = context.sourceOptions.find((source) => source.id === selection.source);
    chips.push({
      dimension: 'source',
      label: option?.name ?? t('history.source.label'),
      icon: option?.kind === 'mobile' ? 'phone' : 'laptop',
    });
  }
  if (selection.time !== 'all_time')
    chips.push({ dimension: 'time', label: t(`history.timeRange.${selection.time}`), icon: 'clock' });
  if (selection.extension)
    chips.push({ dimension: 'extension', label: `.${selection.extension}`, icon: 'fileCode' });
  return chips;
}

const DIMENSION_ICONS: Record<Dimension, CandidateIcon> = {
  type: 'text',
  tag: 'hash',
  source: 'laptop',
  time: 'clock',
  extension: 'fileCode',
};

export function dimensionHeader(dimension: Dimension, t: Translate): string {
  return t(`history.composite.dimension.${dimension}`);
}

export function buildSyntaxSuggestions(partial: string, t: Translate): SyntaxSuggestion[] {
  const typed = partial.replace(/^\s+/, '').toLowerCase();
  if (typed === '') return [];
  return (['type', 'source', 'time', 'extension'] as const)
    .filter((dimension) => SYNTAX_KEYS[dimension].startsWith(typed))
    .map((dimension) => ({
      dimension,
      label: dimensionHeader(dimension, t),
      hint: `${SYNTAX_KEYS[dimension]}:`,
      icon: DIMENSION_ICONS[dimension],
    }));
}

export function applyDimensionValue(dimension: Dimension, value: string, handlers: DimensionHandlers): void {
  switch (dimension) {
    case 'type':
      handlers.onContentFilterChange(value as Filter);
      break;
    case 'tag':
      handlers.onTagFilterChange(value);
      break;
    case 'source':
      handlers.onSourceFilterChange(value);
      break;
    case 'time':
      handlers.onTimeRangeChange(value as TimeRangePreset);
      break;
    case 'extension':
      handlers.onExtensionFilterChange(value);
      break;
  }
}

export function resetDimensionValue(dimension: Dimension, handlers: DimensionHandlers): void {
  switch (dimension) {
    case 'type':
      handlers.onContentFilterChange('all');
      break;
    case 'tag':
      handlers.onTagFilterChange(null);
      break;
    case 'source':
      handlers.onSourceFilterChange(null);
      break;
    case 'time':
      handlers.onTimeRangeChange('all_time');
      break;
    case 'extension':
      handlers.onExtensionFilterChange(null);
      break;
  }
}

/** Built-ins first in their fixed order, then the daemon's own tags by id. */
export function mergeSearchTagOptions(
  daemonTags: readonly { tagId: string; count: number; isBuiltin: boolean }[],
): SearchTagOption[] {
  const byId = new Map<string, SearchTagOption>(defaultSearchTagOptions.map((option) => [option.id, option]));
  for (const tag of daemonTags) {
    if (!tag || typeof tag.tagId !== 'string') continue;
    byId.set(tag.tagId, { id: tag.tagId, count: Number(tag.count) || 0, isBuiltin: !!tag.isBuiltin });
  }
  const builtins = BUILTIN_TAG_IDS.map((id) => byId.get(id)!);
  const others = [...byId.values()]
    .filter((option) => !(BUILTIN_TAG_IDS as readonly string[]).includes(option.id))
    .sort((a, b) => a.id.localeCompare(b.id));
  return [...builtins, ...others];
}

export function hasActiveFilters(selection: SearchSelection): boolean {
  return (
    selection.type !== 'all' ||
    !!selection.tag ||
    !!selection.source ||
    selection.time !== 'all_time' ||
    !!selection.extension
  );
}
