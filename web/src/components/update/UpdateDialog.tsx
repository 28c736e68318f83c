/**
 * The main window's update dialog (About and the sidebar's indicator share it): the release, its
 * notes and progress, Later and Update now, and for the indicator a background download with its
 * cancel. It reports its own closing and install outcome to the daemon's update telemetry.
 */
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Loader2 } from 'lucide-react';
import {
  captureUpdateActionInvoked,
  captureUpdateDismissed,
  toUiPhase,
  type DismissSource,
} from '@/api/update-telemetry';
import { Dialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { useUpdate } from '@/contexts/UpdateContext';
import { downloadPercent } from '@/contexts/update-state';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { createLogger } from '@/lib/logger';
import { UpdateDetails } from './UpdateDetails';

const log = createLogger('update-dialog');

export interface BackgroundDownloadControls {
  start: () => void;
  cancel: () => void;
  cancelling: boolean;
}

export interface UpdateDialogProps {
  open: boolean;
  onClose: () => void;
  /** Offered by the sidebar's indicator only. */
  backgroundDownload?: BackgroundDownloadControls;
}

export function UpdateDialog({ open, onClose, backgroundDownload }: UpdateDialogProps) {
  const { t } = useTranslation();
  const { state, installUpdate } = useUpdate();
  const phaseRef = useRef(state.phase);
  phaseRef.current = state.phase;
  const reason = useRef<DismissSource | null>(null);
  useShortcutLayer({ layer: 'modal', scope: 'modal', enabled: open });

  const close = (why?: DismissSource) => {
    if (why) reason.current = why;
    const phase = toUiPhase(phaseRef.current);
    if (phase) captureUpdateDismissed(phase, reason.current ?? 'dialog_closed');
    reason.current = null;
    onClose();
  };

  const busy = state.phase === 'downloading' || state.phase === 'installing';
  const info = state.info;

  const updateNow = async () => {
    if (!info || phaseRef.current === 'installing') return;
    captureUpdateActionInvoked('install', 'started');
    try {
      await installUpdate();
      close();
    } catch (error) {
      captureUpdateActionInvoked('install', 'failed');
      log.error({ err: error }, 'Failed to install the update');
      toast.error(t('update.installFailed'));
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next) close();
      }}
      title={t('update.title')}
      className="sm:max-w-[30rem]"
    >
      <div className="mt-4 flex flex-col gap-4" data-testid="update-dialog">
        <UpdateDetails
          currentVersion={info?.currentVersion}
          version={info?.version}
          body={info?.body}
          phase={state.phase}
          percent={downloadPercent(state.downloaded, state.total)}
          showReadyHint={state.phase === 'ready'}
        />
        <div className="flex flex-wrap justify-end gap-2">
          {backgroundDownload && state.phase === 'available' ? (
            <Button
              variant="ghost"
              className="mr-auto"
              onClick={() => {
                // The download goes on in the shell; the dialog need not stay for it.
                backgroundDownload.start();
                close();
              }}
            >
              {t('update.downloadInBackground')}
            </Button>
          ) : null}
          {backgroundDownload && state.phase === 'downloading' ? (
            <Button
              variant="ghost"
              className="mr-auto"
              disabled={backgroundDownload.cancelling}
              onClick={backgroundDownload.cancel}
            >
              {backgroundDownload.cancelling ? t('update.cancelling') : t('update.cancelDownload')}
            </Button>
          ) : null}
          <Button variant="outline" disabled={busy} onClick={() => close('dialog_later')}>
            {t('update.later')}
          </Button>
          <Button disabled={busy} onClick={() => void updateNow()}>
            {state.phase === 'installing' ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {t('update.updateNow')}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
