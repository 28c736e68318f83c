/** Taking over a device from an exported configuration bundle: pick, preview, stage, restart. */
import { useState } from 'react';
import type { ConfigImportPreview, ImportConfigStageResult } from '@/lib/ipc-bindings.generated';
import { commands } from '@/lib/ipc';

export type ConfigImportPhase = 'idle' | 'password' | 'confirm' | 'restarting';
export type ConfigImportErrorKind = 'invalidPassword' | 'incompatible' | 'generic';

function errorKindOf(error: unknown): ConfigImportErrorKind | null {
  const record = error as { kind?: string; code?: string | null } | null;
  if (record?.kind === 'cancelled') return null;
  if (record?.kind === 'daemon' && record.code === 'INVALID_PASSWORD_OR_CORRUPT') return 'invalidPassword';
  if (record?.kind === 'daemon' && record.code === 'INCOMPATIBLE_BUNDLE') return 'incompatible';
  return 'generic';
}

export function useConfigImport(onError: (kind: ConfigImportErrorKind) => void) {
  const [phase, setPhase] = useState<ConfigImportPhase>('idle');
  const [sourcePath, setSourcePath] = useState<string | null>(null);
  const [password, setPassword] = useState('');
  const [preview, setPreview] = useState<ConfigImportPreview | null>(null);
  const [stagedResult, setStagedResult] = useState<ImportConfigStageResult | null>(null);
  const [busy, setBusy] = useState(false);

  const guarded = async (run: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    try {
      await run();
    } catch (error) {
      const kind = errorKindOf(error);
      if (kind) onError(kind);
    } finally {
      setBusy(false);
    }
  };

  return {
    phase,
    sourcePath,
    password,
    setPassword,
    preview,
    stagedResult,
    busy,
    isRestarting: phase === 'restarting',
    pickFile: () =>
      guarded(async () => {
        const path = await commands.pickConfigBundlePath();
        if (!path) return;
        setSourcePath(path);
        setPhase('password');
      }),
    submitPassword: () =>
      guarded(async () => {
        if (!sourcePath) return;
        setPreview(await commands.previewConfigImport(password, sourcePath));
        setPhase('confirm');
      }),
    confirmImport: () =>
      guarded(async () => {
        if (!sourcePath) return;
        const staged = await commands.importConfigPackage(password, sourcePath);
        setStagedResult(staged);
        setPhase('restarting');
        await commands.restartDaemon();
        await commands.restartApp();
      }),
    back: () => setPhase((current) => (current === 'confirm' ? 'password' : current)),
  };
}
