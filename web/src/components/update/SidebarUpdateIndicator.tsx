/**
 * The sidebar's sign that a release is known. It opens the update dialog, with a background
 * download and its cancel, or the package-manager dialog, and reports what the user did.
 */
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CircleArrowDown } from 'lucide-react';
import { captureUpdateActionInvoked } from '@/api/update-telemetry';
import { Tooltip } from '@/components/ui/primitives';
import { useUpdate } from '@/contexts/UpdateContext';
import { createLogger } from '@/lib/logger';
import { UpdatePrompt, useUpdatePrompt } from './UpdatePrompt';
import type { BackgroundDownloadControls } from './UpdateDialog';

const log = createLogger('update-indicator');

export function SidebarUpdateIndicator() {
  const { t } = useTranslation();
  const { state, downloadUpdate, cancelDownload } = useUpdate();
  const prompt = useUpdatePrompt({ substituteAvailable: false });
  const [cancelling, setCancelling] = useState(false);
  // A cancelled download also rejects; that is the user's choice, not a failure.
  const cancelRequested = useRef(false);

  const backgroundDownload: BackgroundDownloadControls = {
    cancelling,
    start: () => {
      cancelRequested.current = false;
      captureUpdateActionInvoked('download_bg', 'started');
      downloadUpdate().catch((error: unknown) => {
        if (cancelRequested.current) return;
        captureUpdateActionInvoked('download_bg', 'failed');
        log.error({ err: error }, 'Background download failed');
      });
    },
    cancel: () => {
      if (cancelling) return;
      setCancelling(true);
      cancelRequested.current = true;
      cancelDownload()
        .then(() => captureUpdateActionInvoked('download_bg', 'cancelled'))
        .catch(() => {
          // Logged by the update context; the download goes on.
          cancelRequested.current = false;
        })
        .finally(() => setCancelling(false));
    },
  };

  const known = state.info !== null && state.phase !== 'idle';
  return (
    <>
      {known ? (
        <Tooltip content={t('update.title')} side="right" sideOffset={6} delayDuration={300}>
          <button
            type="button"
            aria-label={t('update.title')}
            data-zq-drag-region="false"
            data-testid="sidebar-update-indicator"
            data-phase={state.phase}
            onClick={prompt.show}
            className="text-primary hover:bg-foreground/8 relative flex size-8 items-center justify-center rounded-lg transition-colors"
          >
            <CircleArrowDown className={state.phase === 'downloading' ? 'size-4 animate-pulse' : 'size-4'} />
            {state.phase === 'ready' ? (
              <span className="bg-primary absolute top-1 right-1 size-1.5 rounded-full" aria-hidden />
            ) : null}
          </button>
        </Tooltip>
      ) : null}
      <UpdatePrompt prompt={prompt} backgroundDownload={backgroundDownload} />
    </>
  );
}
