/** Relay addresses and probe outcomes as the network section shows them. */
import type { RelayProbeOutcome } from '@/api/daemon/settings';

export type { RelayProbeOutcome };

export type RelayProbeCredential =
  { mode: 'override'; accessToken: string } | { mode: 'none' } | { mode: 'stored' };

/** A text to show: a translation key with its parameters. */
export interface LocalText {
  key: string;
  params?: Record<string, string | number>;
}

export type ProbeStatus =
  | { kind: 'idle' }
  | { kind: 'testing'; url: string }
  | { kind: 'success'; url: string; latencyMs: number }
  | { kind: 'failure'; url: string; text: LocalText };

const ERRORS = 'settings.sections.network.customRelays.testErrors.';

/** The URL parser's normal form of the trimmed text, or null when it does not parse. */
export function canonicalRelayUrl(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed.length === 0) return null;
  try {
    return new URL(trimmed).href;
  } catch {
    return null;
  }
}

export function outcomeToStatus(url: string, outcome: RelayProbeOutcome): ProbeStatus {
  switch (outcome.kind) {
    case 'success':
      return { kind: 'success', url, latencyMs: outcome.latencyMs };
    case 'timeout':
      return { kind: 'failure', url, text: { key: `${ERRORS}timeout` } };
    default:
      return {
        kind: 'failure',
        url,
        text: { key: `${ERRORS}${outcome.kind}`, params: { message: outcome.message } },
      };
  }
}
