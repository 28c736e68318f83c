/** Reading and writing the two rule kinds this page edits; other kinds pass through untouched. */

export type RetentionRule =
  { byAge: { maxAge: number } } | { byCount: { maxItems: number } } | Record<string, unknown>;

export interface RetentionPolicy {
  enabled: boolean;
  rules: RetentionRule[];
  skipPinned: boolean;
  evaluation: string;
}

export const SECONDS_PER_DAY = 86400;

export const DEFAULT_RETENTION_POLICY: RetentionPolicy = {
  enabled: true,
  rules: [{ byAge: { maxAge: 30 * SECONDS_PER_DAY } }],
  skipPinned: true,
  evaluation: 'anyMatch',
};

export const RETENTION_DAYS_OPTIONS = [7, 14, 30, 60, 90, 180, 365].map((days) => ({
  value: String(days),
  days,
}));

export const MAX_ITEMS_OPTIONS: readonly { value: string; count: number | null }[] = [
  ...[100, 200, 500, 1000, 2000, 5000].map((count) => ({ value: String(count), count })),
  { value: 'unlimited', count: null },
];

const isByAge = (rule: RetentionRule): rule is { byAge: { maxAge: number } } =>
  typeof rule === 'object' && rule !== null && 'byAge' in rule;
const isByCount = (rule: RetentionRule): rule is { byCount: { maxItems: number } } =>
  typeof rule === 'object' && rule !== null && 'byCount' in rule;

export function getByAgeSecs(rules: readonly RetentionRule[]): number | null {
  const rule = rules.find(isByAge);
  return rule && typeof rule.byAge?.maxAge === 'number' ? rule.byAge.maxAge : null;
}

export function getByCountItems(rules: readonly RetentionRule[]): number | null {
  const rule = rules.find(isByCount);
  return rule && typeof rule.byCount?.maxItems === 'number' ? rule.byCount.maxItems : null;
}

export function setByAgeRule(rules: readonly RetentionRule[], days: number): RetentionRule[] {
  return [{ byAge: { maxAge: days * SECONDS_PER_DAY } }, ...rules.filter((rule) => !isByAge(rule))];
}

export function setByCountRule(rules: readonly RetentionRule[], maxItems: number): RetentionRule[] {
  return [...rules.filter((rule) => !isByCount(rule)), { byCount: { maxItems } }];
}

export function clearByCountRule(rules: readonly RetentionRule[]): RetentionRule[] {
  return rules.filter((rule) => !isByCount(rule));
}

export function resolveMaxItemsCount(value: string): number | null {
  const option = MAX_ITEMS_OPTIONS.find((entry) => entry.value === value);
  return option ? option.count : 500;
}

/** The retention select's value: the matching option, "30" when none matches. */
export function retentionDaysValue(rules: readonly RetentionRule[]): string {
  const days = Math.round((getByAgeSecs(rules) ?? 0) / SECONDS_PER_DAY);
  return RETENTION_DAYS_OPTIONS.find((option) => option.days === days)?.value ?? '30';
}

/** The count select's value: "unlimited" without a count rule, "500" for a count no option has. */
export function maxItemsValue(rules: readonly RetentionRule[]): string {
  const count = getByCountItems(rules);
  if (count === null) return 'unlimited';
  return MAX_ITEMS_OPTIONS.find((option) => option.count === count)?.value ?? '500';
}

/** The policy as stored, with the defaults filling what the record lacks. */
export function readRetentionPolicy(stored: Record<string, unknown> | null | undefined): RetentionPolicy {
  if (!stored) return DEFAULT_RETENTION_POLICY;
  return {
    enabled: typeof stored.enabled === 'boolean' ? stored.enabled : DEFAULT_RETENTION_POLICY.enabled,
    rules: Array.isArray(stored.rules) ? (stored.rules as RetentionRule[]) : DEFAULT_RETENTION_POLICY.rules,
    skipPinned:
      typeof stored.skipPinned === 'boolean' ? stored.skipPinned : DEFAULT_RETENTION_POLICY.skipPinned,
    evaluation:
      typeof stored.evaluation === 'string' ? stored.evaluation : DEFAULT_RETENTION_POLICY.evaluation,
  };
}
