/** Which bindings collide with a candidate key, and how badly. */
import {
  DEFAULT_SCOPE_LAYER,
  LAYER_ORDER,
  type ShortcutDefinition,
  type ShortcutKeyOverrides,
  type ShortcutLayer,
  type ShortcutScope,
} from './definitions';
import { normalizeChord } from './normalize';
import { isMac } from './platform';

export interface ResolvedShortcut extends Omit<ShortcutDefinition, 'key'> {
  key: string;
  resolvedKey: string;
  normalizedKey: string;
  layer: ShortcutLayer;
}

export type CandidateKeyIssueLevel = 'error' | 'warning' | 'info';

export interface CandidateKeyIssue {
  level: CandidateKeyIssueLevel;
  /** Translation key of the message. */
  messageKey: string;
  params: { key: string };
  relatedIds: string[];
}

export interface ShortcutCandidate {
  id: string;
  scope: ShortcutScope;
  key: string;
}

const ISSUES = 'settings.sections.shortcuts.issues.';

export function resolveShortcuts(
  definitions: readonly ShortcutDefinition[],
  overrides: ShortcutKeyOverrides = {},
  scopeLayers: Readonly<Record<string, ShortcutLayer>> = DEFAULT_SCOPE_LAYER,
  mac: boolean = isMac(),
): ResolvedShortcut[] {
  const resolved: ResolvedShortcut[] = [];
  for (const definition of definitions) {
    const raw = Object.prototype.hasOwnProperty.call(overrides, definition.id)
      ? overrides[definition.id]
      : definition.key;
    const elements = typeof raw === 'string' ? [raw] : [...(raw ?? [])];
    const layer = scopeLayers[definition.scope] ?? 'page';
    const seen = new Set<string>();
    for (const element of elements) {
      const normalizedKey = normalizeChord(element, mac);
      if (normalizedKey.length === 0 || seen.has(normalizedKey)) continue;
      seen.add(normalizedKey);
      resolved.push({ ...definition, key: element, resolvedKey: element, normalizedKey, layer });
    }
  }
  return resolved;
}

export function getCandidateKeyIssues(
  resolved: readonly ResolvedShortcut[],
  candidate: ShortcutCandidate,
  mac: boolean = isMac(),
): CandidateKeyIssue[] {
  const key = normalizeChord(candidate.key, mac);
  if (key.length === 0) return [];
  const layer =
    resolved.find((entry) => entry.id === candidate.id)?.layer ?? DEFAULT_SCOPE_LAYER[candidate.scope];
  const clashing = resolved.filter((entry) => entry.id !== candidate.id && entry.normalizedKey === key);
  const ids = (entries: readonly ResolvedShortcut[]) => [...new Set(entries.map((entry) => entry.id))];

  const sameScope = clashing.filter((entry) => entry.scope === candidate.scope);
  if (sameScope.length > 0) {
    return [
      { level: 'error', messageKey: ISSUES + 'sameScope', params: { key }, relatedIds: ids(sameScope) },
    ];
  }
  const issues: CandidateKeyIssue[] = [];
  const push = (level: CandidateKeyIssueLevel, message: string, entries: readonly ResolvedShortcut[]) => {
    if (entries.length > 0)
      issues.push({ level, messageKey: ISSUES + message, params: { key }, relatedIds: ids(entries) });
  };
  push(
    'warning',
    'sameLayer',
    clashing.filter((entry) => entry.layer === layer),
  );
  push(
    'info',
    'shadowedByHigher',
    clashing.filter((entry) => LAYER_ORDER[entry.layer] > LAYER_ORDER[layer]),
  );
  push(
    'info',
    'shadowsLower',
    clashing.filter((entry) => LAYER_ORDER[entry.layer] < LAYER_ORDER[layer]),
  );
  return issues;
}
