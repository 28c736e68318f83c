/** Taking over a device from an exported configuration bundle: pick, preview, stage, restart. */
import { useCallback, useRef, useState } from 'react';
import type {
  ConfigCommandError,
  ConfigImportPreview,
  ImportConfigStageResult,
} from '@/lib/ipc-bindings.generated';
import { errorText } from '@/lib/error-text';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';

const log = createLogger('config-import');

export type ConfigImportPhase = 'idle' | 'password' | 'confirm' | 'restarting';
export type ConfigImportErrorKind = 'invalidPassword' | 'incompatible' | 'generic';

export function asConfigError(error: unknown): ConfigCommandError | null {
  return typeof error === 'object' && error !== null && 'kind' in error
    ? (error as ConfigCommandError)
    : null;
}

export const isCancelled = (error: unknown): boolean => asConfigError(error)?.kind === 'cancelled';

export function classify(error: unknown): ConfigImportErrorKind {
  const record = asConfigError(error);
  if (record?.kind === 'daemon' && record.code === 'INVALID_PASSWORD_OR_CORRUPT') return 'invalidPassword';
  if (record?.kind === 'daemon' && record.code === 'INCOMPATIBLE_BUNDLE') return 'incompatible';
  return 'generic';
}

export interface ConfigImportCallbacks {
  onError?: (kind: ConfigImportErrorKind, error: unknown) => void;
  onStaged?: (result: ImportConfigStageResult) => void;
}

export function useConfigImport({ onError, onStaged }: ConfigImportCallbacks = {}) {
  const [phase, setPhase] = useState<ConfigImportPhase>('idle');
  const [sourcePath, setSourcePath] = useState<string | null>(null);
  const [password, setPassword] = useState('');
  const [preview, setPreview] = useState<ConfigImportPreview | null>(null);
  const [stagedResult, setStagedResult] = useState<ImportConfigStageResult | null>(null);
  const [busy, setBusy] = useState(false);
  const phaseRef = useRef(phase);
  phaseRef.current = phase;
  const callbacks = useRef({ onError, onStaged });
  callbacks.current = { onError, onStaged };

  const fail = (message: string, error: unknown) => {
    log.error({ error: errorText(error) }, message);
    callbacks.current.onError?.(classify(error), error);
  };

  const pickFile = useCallback(async () => {
    try {
      const path = await commands.pickConfigBundlePath();
      if (!path) return;
      setSourcePath(path);
      setPassword('');
      setPreview(null);
      setPhase('password');
    } catch (error) {
      if (isCancelled(error)) return;
      log.error({ error: errorText(error) }, 'Failed to pick config bundle');
      callbacks.current.onError?.('generic', error);
    }
  }, []);

  const submitPassword = async () => {
    if (!sourcePath) return;
    setBusy(true);
    try {
      setPreview(await commands.previewConfigImport(password, sourcePath));
      setPhase('confirm');
    } catch (error) {
      if (!isCancelled(error)) fail('Failed to preview config import', error);
    } finally {
      setBusy(false);
    }
  };

  const confirmImport = async () => {
    if (!sourcePath) return;
    setBusy(true);
    let staged: ImportConfigStageResult;
    try {
      staged = await commands.importConfigPackage(password, sourcePath);
    } catch (error) {
      setBusy(false);
      if (!isCancelled(error)) fail('Failed to import config', error);
      setPhase('confirm');
      return;
    }
    setStagedResult(staged);
    setPhase('restarting');
    // The bundle is staged: the passphrase has done its work and is not kept a moment longer.
    setPassword('');
    callbacks.current.onStaged?.(staged);
    try {
      await commands.restartDaemon();
      await commands.restartApp();
    } catch (error) {
      // Staying in "restarting": the staged bundle applies at the next start whatever happens.
      fail('Failed to restart after staging config import', error);
    } finally {
      setBusy(false);
    }
  };

  const back = useCallback(() => {
    if (phaseRef.current === 'restarting') return;
    setPreview(null);
    setPhase((current) => (current === 'confirm' ? 'password' : current));
  }, []);

  const reset = useCallback(() => {
    if (phaseRef.current === 'restarting') return;
    setPhase('idle');
    setSourcePath(null);
    setPassword('');
    setPreview(null);
  }, []);

  return {
    phase,
    sourcePath,
    password,
    setPassword,
    preview,
    stagedResult,
    busy,
    isRestarting: phase === 'restarting',
    pickFile,
    submitPassword,
    confirmImport,
    back,
    reset,
  };
}
