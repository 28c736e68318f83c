/**
 * The panel page's root: its own daemon connection, the content lock, the show handshake and
 * the toast host. The launcher mounts only while the daemon is ready and content is unlocked;
 * the 50 ms fallback still shows the window otherwise, with the state that explains why.
 */
import { startTransition, useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Loader2, Lock } from 'lucide-react';
import { toast } from '@/components/ui/toast-store';
import { Toaster } from '@/components/ui/Toaster';
import { useContentUnlocked } from '@/hooks/useContentUnlocked';
import { connectDaemonWs, useDaemonConnected } from '@/lib/daemon-ws-bootstrap';
import { errorText } from '@/lib/error-text';
import { commands, listen } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { useThemeSync } from '@/lib/theme';
import { usePageServices } from '@/services/context';
import { ClipboardHistoryPanel } from './ClipboardHistoryPanel';
import { useEscapeDismisses } from './escape-dismisses';
import { readPanelScale } from './panel-scale';
import { LauncherStandby, ShowProtocol } from './show-protocol';
import { setQuickPanelLayout } from './window-layout';

const log = createLogger('quick-panel-app');

type DaemonState = { status: 'connecting' } | { status: 'ready' } | { status: 'failed'; error: string };

/**
 * The page's daemon connection. The page lives for the whole run, so a failed first attempt is
 * not the last word: it follows every later connection of the page's bootstrap (the shell's
 * restart of the daemon reconnects it), and while it has none each show tries again.
 */
function dismissWithoutList() {
  commands
    .dismissQuickPanel()
    .catch((error: unknown) => log.warn({ error: errorText(error) }, 'Could not dismiss the quick panel'));
}

function useDaemonReady(showRequestId: number): DaemonState {
  const connected = useDaemonConnected();
  const [attempt, setAttempt] = useState<DaemonState>({ status: 'connecting' });
  const [round, setRound] = useState(0);
  const [triedForShow, setTriedForShow] = useState(showRequestId);
  if (triedForShow !== showRequestId) {
    setTriedForShow(showRequestId);
    // Against the state as updated, not as drawn: a failure taken in just before the show but
    // not drawn yet is still tried again. Each retry is a new state object, so the attempt below
    // starts even when the failure in between was never drawn.
    if (!connected)
      setAttempt((previous) => (previous.status === 'failed' ? { status: 'connecting' } : previous));
  }
  const latestShow = useRef(showRequestId);
  latestShow.current = showRequestId;
  useEffect(() => {
    if (connected || attempt.status !== 'connecting') return;
    let live = true;
    const startedForShow = latestShow.current;
    connectDaemonWs().then(
      () => undefined,
      (error: unknown) => {
        if (!live) return;
        // A show that came while this attempt ran gets an attempt of its own.
        if (latestShow.current !== startedForShow) setRound((previous) => previous + 1);
        else setAttempt({ status: 'failed', error: errorText(error) });
      },
    );
    return () => {
      live = false;
    };
  }, [connected, attempt, round]);
  // A connection made since (by a retry here or the bootstrap's own reconnect) ends the failure.
  useEffect(() => {
    if (connected)
      setAttempt((previous) => (previous.status === 'connecting' ? previous : { status: 'connecting' }));
  }, [connected]);
  return connected ? { status: 'ready' } : attempt;
}

/** The page's half of the show handshake, for the life of the page. */
function useShowProtocol() {
  const services = usePageServices();
  const [showRequestId, setShowRequestId] = useState(0);
  const [preparedRequestId, setPreparedRequestId] = useState(0);
  const protocol = useRef<ShowProtocol | null>(null);
  const [standby] = useState(() => new LauncherStandby());
  useEffect(() => {
    const instance = new ShowProtocol({
      listen: (event, handler) => listen(event, () => handler()),
      markReady: () => commands.markQuickPanelReady(),
      setLayout: setQuickPanelLayout,
      finalizeShow: () => commands.finalizeQuickPanelShow(),
      refreshVisualEffects: () => services.visualEffects.refresh(),
      readScale: readPanelScale,
      // A hidden page runs no frames and throttles its timers, and the window is shown only
      // once a launcher is ready for this show: the one waiting takes it at once, else one is
      // mounted within this task.
      onRequest: (id) => {
        // The launcher taken is ready; the page catches up in slices, so the answers of the
        // show's own calls are not held up behind a render.
        if (standby.claim(id)) startTransition(() => setShowRequestId(id));
        else flushSync(() => setShowRequestId(id));
      },
      onPrepared: setPreparedRequestId,
      warn: (message, error) => log.warn({ error: errorText(error) }, message),
    });
    protocol.current = instance;
    void instance.start();
    return () => {
      instance.dispose();
      protocol.current = null;
    };
  }, [services, standby]);
  const finalize = useCallback((id: number) => void protocol.current?.finalize(id), []);
  return { showRequestId, preparedRequestId, finalize, standby };
}

function StatusScreen({ children }: { children: React.ReactNode }) {
  return (
    <div
      className="text-muted-foreground flex h-full flex-col items-center justify-center gap-2 px-6 text-center text-[0.8125rem]"
      data-testid="quick-panel-status"
    >
      {children}
    </div>
  );
}

function ContentLocked() {
  const { t } = useTranslation();
  const open = () =>
    commands.showContentUnlock().catch((error: unknown) => {
      log.warn({ error: errorText(error) }, 'Could not open content unlock window');
      toast.error(t('quickPanel.history.locked.openFailed'));
    });
  return (
    <StatusScreen>
      <Lock className="size-6" />
      <span>{t('quickPanel.history.locked.description')}</span>
      <button
        type="button"
        className="bg-primary text-primary-foreground rounded-md px-3 py-1 text-[0.8125rem]"
        onClick={() => void open()}
      >
        {t('quickPanel.history.locked.action')}
      </button>
    </StatusScreen>
  );
}

export function QuickPanelApp({ opaque = false }: { opaque?: boolean }) {
  const { t } = useTranslation();
  const { showRequestId, preparedRequestId, finalize, standby } = useShowProtocol();
  const daemon = useDaemonReady(showRequestId);
  const ready = daemon.status === 'ready';
  useThemeSync(ready);
  const lock = useContentUnlocked(ready);
  const unlocked = lock.unlocked;
  const launcherMounted = ready && unlocked === true;

  // Escape hides the panel while it explains why there is no list (connecting, unavailable,
  // locked), as it does over the list, where the launcher handles it.
  useEscapeDismisses(!launcherMounted, dismissWithoutList);

  let content: React.ReactNode;
  if (daemon.status === 'connecting')
    content = (
      <StatusScreen>
        <Loader2 className="size-4 animate-spin" />
        {t('quickPanel.loading')}
      </StatusScreen>
    );
  // A lock check that failed says nothing about the lock (the shell or the daemon is down): the
  // panel has no history to offer then, and no lock for the user to open.
  else if (daemon.status === 'failed' || lock.failed)
    content = <StatusScreen>{t('quickPanel.unavailable')}</StatusScreen>;
  else if (unlocked !== true) content = <ContentLocked />;
  else
    content = <ClipboardHistoryPanel showRequestId={showRequestId} onPrepared={finalize} standby={standby} />;

  return (
    <div
      className={opaque ? 'quick-panel-root quick-panel-opaque' : 'quick-panel-root'}
      data-testid="quick-panel"
      data-show-request={showRequestId}
      data-prepared-request={preparedRequestId}
    >
      {launcherMounted ? content : <div className="quick-panel-card h-full">{content}</div>}
      <Toaster />
    </div>
  );
}
