/**
 * Offering a known release: the in-app update dialog, or the package-manager dialog for installs
 * the program cannot update itself, with the open and close events the update telemetry wants.
 */
import { useCallback, useRef, useState } from 'react';
import {
  captureUpdateDialogOpened,
  captureUpdateDismissed,
  toUiPhase,
  type UiUpdatePhase,
} from '@/api/update-telemetry';
import { useUpdate } from '@/contexts/UpdateContext';
import { PackageManagerUpdateDialog } from './PackageManagerUpdateDialog';
import { UpdateDialog, type BackgroundDownloadControls } from './UpdateDialog';

export type UpdatePromptKind = 'update' | 'package-manager';

export interface UpdatePromptOptions {
  /**
   * About reports a phase the wire has no name for ("idle", "installing") as "available"; the
   * sidebar's indicator reports nothing then.
   */
  substituteAvailable: boolean;
}

export function useUpdatePrompt({ substituteAvailable }: UpdatePromptOptions) {
  const { state, isManualUpdate } = useUpdate();
  const latest = useRef({ phase: state.phase, isManualUpdate });
  latest.current = { phase: state.phase, isManualUpdate };
  const [which, setWhich] = useState<UpdatePromptKind | null>(null);

  const wirePhase = useCallback(
    (): UiUpdatePhase | null => toUiPhase(latest.current.phase) ?? (substituteAvailable ? 'available' : null),
    [substituteAvailable],
  );

  const show = useCallback(() => {
    const phase = wirePhase();
    if (phase) captureUpdateDialogOpened('sidebar_icon', phase);
    setWhich(latest.current.isManualUpdate ? 'package-manager' : 'update');
  }, [wirePhase]);

  const close = useCallback(() => setWhich(null), []);

  return { which, show, close, wirePhase };
}

export function UpdatePrompt({
  prompt,
  backgroundDownload,
}: {
  prompt: ReturnType<typeof useUpdatePrompt>;
  backgroundDownload?: BackgroundDownloadControls;
}) {
  const { installKind, updateInfo } = useUpdate();
  return (
    <>
      <UpdateDialog
        open={prompt.which === 'update'}
        onClose={prompt.close}
        backgroundDownload={backgroundDownload}
      />
      <PackageManagerUpdateDialog
        open={prompt.which === 'package-manager'}
        onOpenChange={(open) => {
          if (open) return;
          const phase = prompt.wirePhase();
          if (phase) captureUpdateDismissed(phase, 'package_manager_dialog_closed');
          prompt.close();
        }}
        installKind={installKind}
        updateInfo={updateInfo}
      />
    </>
  );
}
