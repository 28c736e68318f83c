/**
 * The updater window: a found release with its notes, and skip, later, a background download with
 * its cancel, and the install. Copies the program cannot update in place (portable, deb, rpm) are
 * sent to the download page instead and never download or install here.
 */
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Loader2 } from 'lucide-react';
import * as api from '@/api/updater';
import appIcon from '@/assets/app-icon-128.png';
import {
  ManualUpdateHint,
  manualKindOf,
  openDownloadPage,
} from '@/components/update/PackageManagerUpdateDialog';
import { ReleaseNotes } from '@/components/update/ReleaseNotes';
import { Button, Progress } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { downloadPercent } from '@/contexts/update-state';
import { currentWindow } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { useThemeSync } from '@/lib/theme';
import {
  afterFailure,
  applyAvailable,
  applyDownloadEvent,
  applySnapshot,
  INITIAL_WINDOW_STATE,
  type WindowState,
} from './updater-state';

const log = createLogger('updater-window');

const APP_NAME = 'Morvessa';

type ManualKind = ReturnType<typeof manualKindOf>;

function closeWindow(): void {
  currentWindow()
    .close()
    .catch((error: unknown) => log.error({ err: error }, '关闭 updater 窗口失败'));
}

export function UpdaterWindow() {
  const { t } = useTranslation();
  const progressLabelId = useId();
  useThemeSync(true);

  const [state, setState] = useState<WindowState>(INITIAL_WINDOW_STATE);
  // Actions read the newest state between renders (a re-check compares versions, for example).
  const stateRef = useRef(state);
  const update = useCallback((next: (current: WindowState) => WindowState) => {
    stateRef.current = next(stateRef.current);
    setState(stateRef.current);
  }, []);

  const [manualKind, setManualKind] = useState<ManualKind>(null);
  const [cancelling, setCancelling] = useState(false);
  const [preparing, setPreparing] = useState(false);
  const [installPending, setInstallPending] = useState(false);

  useEffect(() => {
    let live = true;
    api
      .getInstallKind()
      .then((kind) => live && setManualKind(manualKindOf(kind)))
      .catch((error: unknown) => log.warn({ err: error }, '获取安装类型失败；按可自更新处理'));

    void Promise.allSettled([api.getDownloadProgress(), api.getAutoDownloadUpdate()]).then(
      ([snapshot, autoUpdate]) => {
        if (!live) return;
        if (snapshot.status === 'fulfilled') update((s) => applySnapshot(s, snapshot.value));
        else log.error({ err: snapshot.reason }, '获取下载状态失败');
        if (autoUpdate.status === 'fulfilled') update((s) => ({ ...s, autoUpdate: autoUpdate.value }));
        else log.error({ err: autoUpdate.reason }, '获取自动下载设置失败');
      },
    );

    const unlisteners: Array<() => void> = [];
    const keep = (stop: () => void) => (live ? unlisteners.push(stop) : stop());
    api
      .subscribeUpdateAvailable((found) => update((s) => applyAvailable(s, found)))
      .then(keep)
      .catch((error: unknown) => log.error({ err: error }, '订阅 update-available 失败'));
    api
      .subscribeUpdateProgress((message) => update((s) => applyDownloadEvent(s, message)))
      .then(keep)
      .catch((error: unknown) => log.error({ err: error }, '订阅 update-progress 失败'));

    return () => {
      live = false;
      unlisteners.forEach((stop) => stop());
    };
  }, [update]);

  const openReleasePage = () => void openDownloadPage((error) => log.error({ err: error }, '打开发布页失败'));

  const skip = () => {
    const info = stateRef.current.info;
    if (!info) {
      closeWindow();
      return;
    }
    api
      .skipVersion(info.version)
      .then(closeWindow)
      .catch((error: unknown) => log.error({ err: error }, '跳过版本失败'));
  };

  const setAutoUpdate = (next: boolean) => {
    const previous = stateRef.current.autoUpdate;
    update((s) => ({ ...s, autoUpdate: next }));
    api.setAutoDownloadUpdate(next).catch((error: unknown) => {
      update((s) => ({ ...s, autoUpdate: previous }));
      log.error({ err: error }, '设置自动下载失败');
    });
  };

  const download = async () => {
    if (manualKind) {
      openReleasePage();
      return;
    }
    const offered = stateRef.current.info?.version;
    if (offered !== undefined) {
      // The release may have moved on since the window opened; never download a stale one.
      setPreparing(true);
      try {
        const latest = await api.checkForUpdate();
        if (latest === null) {
          update((s) => ({ ...s, phase: 'idle', info: null }));
          return;
        }
        // The check's broadcast has already put the newer release here; the user confirms it.
        if (latest.version !== offered) return;
      } catch (error) {
        log.warn({ err: error }, '下载前重新检查失败；下载已缓存版本');
      } finally {
        setPreparing(false);
      }
    }
    update((s) => ({ ...s, phase: 'downloading', downloaded: 0, total: null }));
    try {
      await api.downloadUpdate();
    } catch (error) {
      log.error({ err: error }, '后台下载更新失败');
      try {
        const snapshot = await api.getDownloadProgress();
        update((s) => applySnapshot(s, snapshot));
      } catch (syncError) {
        log.error({ err: syncError }, '下载失败后同步进度失败');
        update(afterFailure);
      }
    }
  };

  const install = async () => {
    if (manualKind) {
      openReleasePage();
      return;
    }
    setInstallPending(true);
    try {
      await api.installUpdate((progress) =>
        update((s) => ({
          ...s,
          phase: progress.phase,
          downloaded: progress.downloaded,
          total: progress.total,
        })),
      );
    } catch (error) {
      log.error({ err: error }, '安装更新失败');
      update(afterFailure);
    } finally {
      setInstallPending(false);
    }
  };

  const cancel = () => {
    if (cancelling) return;
    setCancelling(true);
    api
      .cancelDownload()
      .catch((error: unknown) => log.error({ err: error }, '取消下载失败'))
      .finally(() => setCancelling(false));
  };

  const { phase, info } = state;
  const percent = downloadPercent(state.downloaded, state.total);
  const busy = phase === 'downloading' || phase === 'installing';
  const upToDate = phase === 'idle' && info === null;

  let subtitle: string | null = null;
  if (upToDate) subtitle = t('updater.window.upToDateBody');
  else if (phase === 'ready' && info)
    subtitle = t('updater.window.readySubtitle', { app: APP_NAME, version: info.version });
  else if (info)
    subtitle = t('updater.window.subtitle', {
      app: APP_NAME,
      version: info.version,
      currentVersion: info.currentVersion || '?',
    });

  let primaryLabel = t('updater.window.downloadUpdate');
  if (manualKind) primaryLabel = t('update.packageManager.openReleasePage');
  else if (phase === 'ready') primaryLabel = t('update.installNow');

  return (
    <div className="bg-background flex h-full flex-col gap-4 p-6" data-testid="updater" data-phase={phase}>
      <header className="flex items-start gap-4">
        <img src={appIcon} alt="" className="size-12 shrink-0 rounded-xl" draggable={false} />
        <div className="flex min-w-0 flex-col gap-1">
          <h1 className="text-ui-section font-semibold">
            {upToDate ? t('updater.window.upToDateTitle') : t('updater.window.title')}
          </h1>
          {subtitle ? (
            <p className="text-ui-body text-muted-foreground" data-testid="updater-subtitle">
              {subtitle}
            </p>
          ) : null}
        </div>
      </header>

      {busy ? (
        <div className="flex flex-col gap-1.5" data-testid="updater-progress">
          <div className="text-ui-caption text-muted-foreground flex justify-between">
            <span id={progressLabelId}>
              {phase === 'installing' ? t('update.installing') : t('update.downloading')}
            </span>
            {percent !== null ? <span className="tabular-nums">{percent}%</span> : null}
          </div>
          <Progress value={percent} aria-labelledby={progressLabelId} />
        </div>
      ) : null}

      {!upToDate && info ? (
        <section className="flex min-h-0 flex-1 flex-col gap-1.5">
          <h2 className="text-ui-caption text-muted-foreground font-semibold">{t('update.releaseNotes')}</h2>
          <div className="bg-foreground/4 min-h-0 flex-1 overflow-y-auto rounded-lg border p-3">
            <ReleaseNotes content={info.body} fallback={t('update.noNotes')} headingLevel={3} />
          </div>
        </section>
      ) : (
        <div className="flex-1" />
      )}

      {!busy && !upToDate ? (
        manualKind ? (
          <ManualUpdateHint kind={manualKind} />
        ) : (
          <label className="text-ui-caption flex items-center gap-2">
            <Switch
              size="sm"
              checked={state.autoUpdate}
              onCheckedChange={setAutoUpdate}
              aria-label={t('updater.window.autoUpdate')}
            />
            <span>{t('updater.window.autoUpdate')}</span>
          </label>
        )
      ) : null}

      <footer className="flex items-center gap-2 [&>button]:shrink-0 [&>button]:whitespace-nowrap">
        {phase === 'downloading' ? (
          <>
            <Button variant="outline" disabled={cancelling} onClick={cancel}>
              {cancelling ? t('update.cancelling') : t('update.cancelDownload')}
            </Button>
            <Button variant="secondary" className="ml-auto" onClick={closeWindow}>
              {t('update.downloadInBackground')}
            </Button>
          </>
        ) : phase === 'installing' ? (
          <Button className="ml-auto" disabled>
            <Loader2 className="size-4 animate-spin" aria-hidden />
            {t('update.installing')}
          </Button>
        ) : upToDate ? (
          <Button className="ml-auto" onClick={closeWindow}>
            {t('updater.window.close')}
          </Button>
        ) : (
          <>
            <Button variant="ghost" disabled={preparing} onClick={skip}>
              {t('updater.window.skipThisVersion')}
            </Button>
            <div className="flex-1" />
            <Button variant="outline" disabled={preparing} onClick={closeWindow}>
              {t('updater.window.remindMeLater')}
            </Button>
            <Button
              disabled={preparing || !info || installPending}
              onClick={() => void (phase === 'ready' ? install() : download())}
            >
              {preparing ? (
                <>
                  <Loader2 className="size-4 animate-spin" aria-hidden />
                  {t('updater.window.checking')}
                </>
              ) : (
                primaryLabel
              )}
            </Button>
          </>
        )}
      </footer>
    </div>
  );
}
