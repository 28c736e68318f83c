import { useCallback, useEffect, useRef, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import {
  exportLogs,
  getDiagnosticCaptureStatus,
  startDiagnosticCapture,
  stopDiagnosticCapture,
  updateDebugMode,
} from '@/api/daemon/system';
import { useSetting } from '@/contexts/SettingContext';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button, Tooltip, TooltipProvider } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { toast } from '@/components/ui/toast-store';
import { errorText } from '@/lib/error-text';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import {
  CAPTURE_DURATION_SECONDS,
  CAPTURE_POLL_MS,
  EXPORT_SINCE_HOURS,
  captureDescription,
  exportMessageKey,
  readCaptureStatus,
  readDaemonExport,
  type CaptureStatus,
  type ExportOutcome,
} from './logs-settings-model';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';

const log = createLogger('logs-settings');
const T = 'settings.sections.general.logs.';

type DebugDialog = 'closed' | 'confirming' | 'restarting';

/** The General section's Logs group: debug mode, detailed capture, export and the log folder. */
export function LogsSettings() {
  const { t } = useTranslation();
  const { setting, loading, reloadSetting } = useSetting();
  const [debugSaving, setDebugSaving] = useState(false);
  const [dialog, setDialog] = useState<DebugDialog>('closed');
  const [capture, setCapture] = useState<CaptureStatus | null>(null);
  const [captureUnavailable, setCaptureUnavailable] = useState(false);
  const [captureBusy, setCaptureBusy] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [lastPath, setLastPath] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const debugMode = setting?.general?.debugMode === true;

  const readCapture = useCallback(async (): Promise<CaptureStatus | null> => {
    try {
      const status = readCaptureStatus(await getDiagnosticCaptureStatus());
      if (mounted.current) {
        setCapture(status);
        setCaptureUnavailable(false);
      }
      return status;
    } catch (error) {
      log.warn({ error: errorText(error) }, 'Failed to read detailed capture status');
      if (mounted.current) setCaptureUnavailable(true);
      return null;
    }
  }, []);

  useEffect(() => {
    void readCapture();
  }, [readCapture]);

  const polling = captureUnavailable || capture?.mode === 'detailed';
  useEffect(() => {
    if (!polling) return;
    const timer = setInterval(() => void readCapture(), CAPTURE_POLL_MS);
    return () => clearInterval(timer);
  }, [polling, readCapture]);

  const switchDebugOff = async () => {
    setDebugSaving(true);
    try {
      const reply = await updateDebugMode(false);
      await reloadSetting();
      if (reply?.restartRequired) toast.info(t(`${T}debug.restartToast`));
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to change debug mode');
      toast.error(t(`${T}debug.error`));
    } finally {
      setDebugSaving(false);
    }
  };

  const confirmDebug = async () => {
    setDialog('restarting');
    try {
      await updateDebugMode(true);
      await commands.restartDaemon();
      await commands.restartApp();
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to enable debug mode and restart');
      toast.error(t(`${T}debug.error`));
      try {
        await reloadSetting();
      } catch (reloadError) {
        log.warn({ error: errorText(reloadError) }, 'Failed to reload debug mode after restart failure');
      }
      if (mounted.current) setDialog('confirming');
    }
  };

  const changeCapture = async (on: boolean) => {
    setCaptureBusy(true);
    try {
      if (on) {
        setCapture(readCaptureStatus(await startDiagnosticCapture(CAPTURE_DURATION_SECONDS)));
      } else if (capture?.captureId) {
        await stopDiagnosticCapture(capture.captureId);
        await readCapture();
      }
    } catch (error) {
      // The change may have landed although its reply was lost: only a status that still
      // differs from the wanted one is a failure worth telling.
      const status = await readCapture();
      if (status?.mode !== (on ? 'detailed' : 'standard')) {
        log.error({ error: errorText(error) }, 'Failed to change detailed capture state');
        toast.error(t(`${T}capture.error`));
      }
    } finally {
      if (mounted.current) setCaptureBusy(false);
    }
  };

  const exportArchive = async () => {
    setExporting(true);
    try {
      let path: string;
      let outcome: ExportOutcome;
      try {
        ({ path, outcome } = readDaemonExport(await exportLogs(EXPORT_SINCE_HOURS)));
      } catch (error) {
        log.warn({ error: errorText(error) }, 'Daemon export unavailable; using retained logs');
        const fallback = await commands.exportStartupLogs();
        if (fallback === null || fallback === undefined) return;
        path = fallback;
        outcome = 'offline';
      }
      if (mounted.current) setLastPath(path);
      if (outcome === 'complete') toast.success(t(exportMessageKey(outcome)));
      else toast.info(t(exportMessageKey(outcome)));
      try {
        await commands.revealPath(path);
      } catch (error) {
        log.warn({ error: errorText(error) }, 'Failed to reveal exported log archive');
      }
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to export logs');
      toast.error(t(`${T}export.error`));
    } finally {
      if (mounted.current) setExporting(false);
    }
  };

  const copyPath = async () => {
    if (!lastPath) return;
    try {
      await navigator.clipboard.writeText(lastPath);
      toast.success(t(`${T}export.copySuccess`));
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to copy log export path');
      toast.error(t(`${T}export.copyError`));
    }
  };

  const openFolder = async () => {
    try {
      await commands.openLogsDirectory();
    } catch (error) {
      log.error({ error: errorText(error) }, 'Failed to open logs directory');
    }
  };

  const description = captureDescription(capture, captureUnavailable);
  const captureOn = capture?.mode === 'detailed';
  const captureSwitch = (
    <Switch
      aria-label={t(`${T}capture.label`)}
      checked={captureOn}
      disabled={loading || captureBusy || captureUnavailable || capture === null}
      onCheckedChange={(on) => void changeCapture(on)}
    />
  );

  return (
    <SettingGroup title={t('settings.sections.general.logsDirectory.title')}>
      <SettingRow label={t(`${T}debug.label`)} description={t(`${T}debug.description`)}>
        <Switch
          aria-label={t(`${T}debug.label`)}
          checked={debugMode}
          disabled={loading || debugSaving}
          onCheckedChange={(on) => (on ? setDialog('confirming') : void switchDebugOff())}
        />
      </SettingRow>
      <SettingRow
        label={t(`${T}capture.label`)}
        description={
          <span data-testid="capture-description">
            {t(description.key, { minutes: description.minutes })}
          </span>
        }
      >
        {captureOn ? (
          <TooltipProvider>
            <Tooltip content={t(`${T}capture.tooltip`, { minutes: description.minutes ?? 1 })}>
              <span>{captureSwitch}</span>
            </Tooltip>
          </TooltipProvider>
        ) : (
          captureSwitch
        )}
      </SettingRow>
      <SettingRow label={t(`${T}export.label`)} description={t(`${T}export.description`)}>
        <div className="flex flex-col items-end gap-1">
          <Button variant="outline" disabled={exporting || loading} onClick={() => void exportArchive()}>
            {exporting ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {exporting ? t(`${T}export.exporting`) : t(`${T}export.button`)}
          </Button>
          {lastPath ? (
            <div className="flex max-w-[18rem] items-center gap-2">
              <span
                className="text-ui-caption text-muted-foreground truncate"
                title={lastPath}
                data-testid="export-path"
              >
                {lastPath}
              </span>
              <Button variant="link" size="sm" className="px-0" onClick={() => void copyPath()}>
                {t(`${T}export.copyPath`)}
              </Button>
            </div>
          ) : null}
        </div>
      </SettingRow>
      <SettingRow
        label={t('settings.sections.general.logsDirectory.label')}
        description={t('settings.sections.general.logsDirectory.description')}
      >
        <Button variant="outline" onClick={() => void openFolder()}>
          {t('settings.sections.general.logsDirectory.button')}
        </Button>
      </SettingRow>
      <AlertDialog
        open={dialog !== 'closed'}
        onOpenChange={(open) => {
          // Once the restart runs, nothing may close the dialog: the window is about to go away.
          if (!open && dialog === 'confirming') setDialog('closed');
        }}
        title={dialog === 'restarting' ? t(`${T}debug.restartingTitle`) : t(`${T}debug.confirmTitle`)}
        description={
          dialog === 'restarting' ? t(`${T}debug.restartingDescription`) : t(`${T}debug.confirmDescription`)
        }
        actions={
          dialog === 'restarting' ? (
            <Loader2 className="size-5 animate-spin" aria-label={t(`${T}debug.restartingTitle`)} />
          ) : (
            <>
              <Button variant="outline" data-dialog-cancel onClick={() => setDialog('closed')}>
                {t(`${T}debug.cancel`)}
              </Button>
              <Button onClick={() => void confirmDebug()}>{t(`${T}debug.confirm`)}</Button>
            </>
          )
        }
      />
    </SettingGroup>
  );
}
