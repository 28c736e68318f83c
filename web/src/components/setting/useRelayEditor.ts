/**
 * One relay row: its typed address and token, the availability probe, and saving. A relay can be
 * saved only after the daemon reached it with exactly the address and token being saved.
 */
import { useRef, useState } from 'react';
import { probeRelayUrl as daemonProbeRelayUrl } from '@/api/daemon/settings';
import type { RelayCredentialEdit } from '@/contexts/setting-store';
import {
  canonicalRelayUrl,
  outcomeToStatus,
  type LocalText,
  type ProbeStatus,
  type RelayProbeCredential,
} from './relay-probe';

const BASE = 'settings.sections.network.customRelays.';

/** A failure the section has already shown on its own error line. */
export class ShownRelayError extends Error {
  readonly cause: unknown;
  constructor(cause: unknown) {
    super(cause instanceof Error ? cause.message : String(cause));
    this.name = 'ShownRelayError';
    this.cause = cause;
  }
}

export interface RelayEditorOptions {
  index: number;
  removable: boolean;
  initialUrl: string;
  initialCredentialConfigured: boolean;
  onSave: (url: string, credential: RelayCredentialEdit) => Promise<unknown>;
  onRemove: () => Promise<unknown>;
  probe?: (url: string, credential: RelayProbeCredential) => ReturnType<typeof daemonProbeRelayUrl>;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function useRelayEditor({
  initialUrl,
  initialCredentialConfigured,
  onSave,
  onRemove,
  probe = daemonProbeRelayUrl,
}: RelayEditorOptions) {
  const [url, setUrl] = useState(initialUrl);
  const [accessToken, setAccessToken] = useState('');
  const [removeSavedToken, setRemoveSavedToken] = useState(false);
  const [visible, setVisible] = useState(false);
  const [probeStatus, setProbeStatusState] = useState<ProbeStatus>({ kind: 'idle' });
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<LocalText | null>(null);
  const probeGeneration = useRef(0);
  const statusRef = useRef<ProbeStatus>({ kind: 'idle' });

  const setProbeStatus = (status: ProbeStatus) => {
    statusRef.current = status;
    setProbeStatusState(status);
  };

  const urlChanged = (candidate: string) => {
    const a = canonicalRelayUrl(candidate);
    const b = canonicalRelayUrl(initialUrl);
    return a === null || b === null || a !== b;
  };
  const hasUrlChanged = urlChanged(url);
  const configured = initialCredentialConfigured && !hasUrlChanged;

  const resetProbe = () => {
    probeGeneration.current += 1;
    setProbeStatus({ kind: 'idle' });
    setError(null);
  };

  const trimmed = url.trim();
  const canTest = trimmed.length > 0 && probeStatus.kind !== 'testing' && !saving;
  const canSave = probeStatus.kind === 'success' && probeStatus.url === trimmed && !saving;

  return {
    url,
    accessToken,
    removeSavedToken,
    visible,
    probeStatus,
    saving,
    error,
    canTest,
    canSave,
    hasUrlChanged,
    configured,
    updateUrl(next: string) {
      setUrl(next);
      resetProbe();
      if (urlChanged(next)) setRemoveSavedToken(false);
    },
    updateAccessToken(next: string) {
      setAccessToken(next);
      if (next.length === 0) setVisible(false);
      resetProbe();
    },
    toggleTokenRemoval() {
      setRemoveSavedToken((current) => !current);
      resetProbe();
    },
    toggleVisible() {
      setVisible((current) => !current);
    },
    async testAvailability() {
      if (!canTest) return;
      const generation = ++probeGeneration.current;
      const target = trimmed;
      setProbeStatus({ kind: 'testing', url: target });
      const credential: RelayProbeCredential =
        accessToken.length > 0
          ? { mode: 'override', accessToken }
          : removeSavedToken || hasUrlChanged || !initialCredentialConfigured
            ? { mode: 'none' }
            : { mode: 'stored' };
      const current = () =>
        generation === probeGeneration.current &&
        statusRef.current.kind === 'testing' &&
        statusRef.current.url === target;
      try {
        const outcome = await probe(target, credential);
        if (current()) setProbeStatus(outcomeToStatus(target, outcome));
      } catch {
        if (current())
          setProbeStatus({ kind: 'failure', url: target, text: { key: `${BASE}testErrors.unavailable` } });
      }
    },
    async saveRelay() {
      if (!canSave) return;
      const credential: RelayCredentialEdit = removeSavedToken
        ? { action: 'delete' }
        : accessToken.length > 0
          ? { action: 'set', accessToken }
          : { action: 'keep' };
      setSaving(true);
      setError(null);
      try {
        await onSave(trimmed, credential);
        setAccessToken('');
        setVisible(false);
        setRemoveSavedToken(false);
      } catch (failure) {
        if (!(failure instanceof ShownRelayError)) {
          setError({ key: `${BASE}credentials.saveError`, params: { message: messageOf(failure) } });
        }
      } finally {
        setSaving(false);
      }
    },
    async removeRelay() {
      if (saving) return;
      setSaving(true);
      setError(null);
      try {
        await onRemove();
      } catch (failure) {
        if (!(failure instanceof ShownRelayError)) {
          setError({ key: `${BASE}saveError`, params: { message: messageOf(failure) } });
        }
      } finally {
        setSaving(false);
      }
    },
  };
}

export type RelayEditorState = ReturnType<typeof useRelayEditor>;
