/**
 * The main window's bootstrap state: connecting, watching for a terminal failure, the encryption
 * status, the space readiness and the one-time lifecycle-ready signal, plus the user's retry.
 */
import { errorMessage } from '@/lib/error-text';
import { useCallback, useEffect, useReducer, useRef, useState, useSyncExternalStore } from 'react';
import { daemonClient } from '@/api/daemon/client';
import { getEncryptionState } from '@/api/daemon/encryption';
import { getLifecycleStatus, signalLifecycleReady } from '@/api/daemon/system';
import type { SpaceReadiness } from '@/components/app/app-content-state';
import {
  appBootstrapReducer,
  initialAppBootstrapState,
  type AppBootstrapState,
  type EncryptionStatusView,
} from '@/lib/app-bootstrap-state';
import { DaemonBootstrapFailedError } from '@/lib/daemon-connection-info';
import { shouldSignalDaemonLifecycleReady } from '@/lib/daemon-lifecycle-ready';
import {
  getStartupSnapshot,
  startupFailed,
  subscribeStartup,
  type DaemonStartupStatus,
} from '@/lib/daemon-startup-progress';
import { connectDaemonWs, reconnectDaemonWs, useDaemonConnected } from '@/lib/daemon-ws-bootstrap';
import { commands, reportError } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { useEncryptionState } from './useEncryptionState';

const log = createLogger('daemon-ws-bootstrap');

export const FAILURE_WATCH_MS = 1000;
export const LIFECYCLE_POLL_MS = 1000;
/**
 * How long the start-up screen waits for the daemon's lifecycle to become "Ready" once it is
 * connected and unlocked. Data upgrades and membership recovery have screens of their own, so
 * what is left here is quick when it works; a minute, as long as the wait for the connection,
 * tells a hopeless start from a slow one and gives the user the failure screen's way out.
 */
export const LIFECYCLE_READY_DEADLINE_MS = 60_000;
export const LIFECYCLE_DEADLINE_DETAIL =
  'The background service did not finish starting within 60 seconds (its lifecycle never reported "Ready").';

const noop = () => () => {};

function failureOf(error: unknown) {
  return error instanceof DaemonBootstrapFailedError ? error.failure : null;
}

export interface AppBootstrap extends AppBootstrapState {
  startupStatus: DaemonStartupStatus | null;
  encryptionLoading: boolean;
  encryptionError: string | null;
  resolvedEncryptionStatus: EncryptionStatusView | null;
  spaceReadiness: SpaceReadiness;
  /** Settles once the retry has run its course (at once while another one runs). */
  retry: () => Promise<void>;
  setEncryptionStatus: (status: EncryptionStatusView) => void;
}

async function fetchEncryptionStatus(): Promise<EncryptionStatusView> {
  const state = await getEncryptionState();
  return { initialized: state.initialized, session_ready: state.sessionReady };
}

export function useAppBootstrap(isSetupActive: boolean): AppBootstrap {
  const [state, dispatch] = useReducer(appBootstrapReducer, initialAppBootstrapState);
  const retryingRef = useRef(false);
  const signalledRef = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // 1. Start-up status: followed only until the bootstrap is ready; the last one stays.
  const ready = state.daemonBootstrapReady;
  const liveStatus = useSyncExternalStore(ready ? noop : subscribeStartup, getStartupSnapshot);
  const lastStatus = useRef<DaemonStartupStatus | null>(null);
  if (!ready) lastStatus.current = liveStatus;
  const startupStatus = ready ? lastStatus.current : liveStatus;
  const serviceReady = startupStatus?.service_ready === true;

  // 2. Connecting, again whenever the daemon reports its services ready or not.
  useEffect(() => {
    if (retryingRef.current) return;
    let current = true;
    connectDaemonWs().then(
      () => {
        if (current) dispatch({ type: 'connectionReady' });
      },
      (error: unknown) => {
        if (current)
          dispatch({ type: 'connectionFailed', error: errorMessage(error), failure: failureOf(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [serviceReady]);

  // A reconnection started by the shell's events (not by this unit) also makes the bootstrap ready,
  // so the view cannot stay behind on a connection that was replaced meanwhile.
  const connected = useDaemonConnected();
  useEffect(() => {
    if (connected && !retryingRef.current) dispatch({ type: 'connectionReady' });
  }, [connected]);

  // 3. Failure watch until ready or a failure is recorded.
  const watching = !ready && state.bootstrapFailure === null;
  useEffect(() => {
    if (!watching) return;
    let current = true;
    const timer = setInterval(() => {
      if (retryingRef.current) return;
      commands
        .getDaemonBootstrapFailure()
        .then((failure) => {
          if (!current || !failure) return;
          const snapshot = getStartupSnapshot();
          if (snapshot === null || startupFailed(snapshot) || failure.kind === 'versionTooOld') {
            dispatch({ type: 'bootstrapFailed', failure });
            reportError(new Error(`Daemon bootstrap failed: ${failure.kind}`), {
              kind: failure.kind,
              detail: failure.detail,
              observedVersion: failure.observedVersion,
              expectedVersion: failure.expectedVersion,
            });
          }
        })
        .catch(() => undefined);
    }, FAILURE_WATCH_MS);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [watching]);

  // 4. Encryption status.
  const [fetched, setFetched] = useState<{
    status: EncryptionStatusView | null;
    error: string | null;
    loading: boolean;
  }>({ status: null, error: null, loading: false });
  const fetchGeneration = useRef(0);
  const loadEncryption = useCallback(() => {
    const mine = ++fetchGeneration.current;
    setFetched((previous) => ({ ...previous, loading: true }));
    return fetchEncryptionStatus().then(
      (status) => {
        if (mine === fetchGeneration.current && mounted.current)
          setFetched({ status, error: null, loading: false });
        return status;
      },
      (error: unknown) => {
        if (mine === fetchGeneration.current && mounted.current)
          setFetched({
            status: null,
            error: errorMessage(error) || 'Failed to check encryption status',
            loading: false,
          });
        throw error;
      },
    );
  }, []);
  useEffect(() => {
    if (!ready || isSetupActive) return;
    loadEncryption().catch(() => undefined);
  }, [ready, isSetupActive, loadEncryption]);
  useEncryptionState(() => dispatch({ type: 'encryptionReady' }));

  const resolvedEncryptionStatus = state.encryptionOverride ?? fetched.status ?? null;
  const encryptionError = resolvedEncryptionStatus
    ? null
    : (state.bootEncryptionError ?? fetched.error ?? null);

  // 5. Space readiness.
  const [spaceReadiness, setSpaceReadiness] = useState<SpaceReadiness>('checking');
  const spaceConditions =
    !isSetupActive &&
    ready &&
    resolvedEncryptionStatus?.initialized === true &&
    resolvedEncryptionStatus.session_ready === true;
  useEffect(() => {
    if (!spaceConditions) {
      setSpaceReadiness('checking');
      return;
    }
    let current = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    // Runs only while the answer keeps the start-up screen up ("checking"); past it the failure
    // screen shows, and the polling goes on, so a late "Ready" still opens the app.
    let deadline: ReturnType<typeof setTimeout> | null = null;
    let expired = false;
    const armDeadline = () => {
      if (deadline !== null || expired) return;
      deadline = setTimeout(() => {
        deadline = null;
        if (!current) return;
        expired = true;
        log.warn({}, 'daemon lifecycle not ready before the start-up deadline');
        dispatch({
          type: 'bootstrapFailed',
          failure: {
            kind: 'unavailable',
            detail: LIFECYCLE_DEADLINE_DETAIL,
            observedVersion: null,
            expectedVersion: null,
          },
        });
      }, LIFECYCLE_READY_DEADLINE_MS);
    };
    const disarmDeadline = () => {
      if (deadline !== null) clearTimeout(deadline);
      deadline = null;
    };
    const ask = () => {
      getLifecycleStatus().then(
        (status) => {
          if (!current) return;
          if (status.state === 'Ready') {
            disarmDeadline();
            if (expired) dispatch({ type: 'connectionReady' });
            setSpaceReadiness('ready');
            return;
          }
          const recovering = status.pendingReason === 'membership_recovery';
          if (recovering) disarmDeadline();
          else armDeadline();
          setSpaceReadiness(recovering ? 'recoveringMembership' : 'checking');
          timer = setTimeout(ask, LIFECYCLE_POLL_MS);
        },
        () => {
          if (!current) return;
          armDeadline();
          setSpaceReadiness('checking');
          timer = setTimeout(ask, LIFECYCLE_POLL_MS);
        },
      );
    };
    armDeadline();
    ask();
    return () => {
      current = false;
      if (timer !== null) clearTimeout(timer);
      disarmDeadline();
    };
  }, [spaceConditions]);

  // 6. Lifecycle-ready signal, at most once for the life of the view.
  useEffect(() => {
    if (signalledRef.current) return;
    if (!shouldSignalDaemonLifecycleReady(isSetupActive, ready, resolvedEncryptionStatus, spaceReadiness))
      return;
    signalledRef.current = true;
    signalLifecycleReady().catch((error: unknown) => {
      signalledRef.current = false;
      console.error('Failed to signal daemon lifecycle ready:', error);
    });
  }, [isSetupActive, ready, resolvedEncryptionStatus, spaceReadiness]);

  // 7. Retry.
  const retry = useCallback(() => {
    if (retryingRef.current) return Promise.resolve();
    retryingRef.current = true;
    dispatch({ type: 'retryStarted' });
    return (async () => {
      try {
        let restartFailed = false;
        try {
          await commands.restartDaemon();
        } catch (error) {
          // A refused restart has already announced app://shutting-down, which closed our
          // socket while we still count ourselves connected: reconnect from scratch.
          restartFailed = true;
          log.warn({ error: errorMessage(error) }, 'restart_daemon failed; reconnecting');
        }
        await (restartFailed ? reconnectDaemonWs() : connectDaemonWs());
        await daemonClient.refreshSession();
        await loadEncryption();
        if (mounted.current) dispatch({ type: 'connectionReady' });
      } catch (error) {
        if (mounted.current)
          dispatch({ type: 'connectionFailed', error: errorMessage(error), failure: failureOf(error) });
      } finally {
        retryingRef.current = false;
        if (mounted.current) dispatch({ type: 'retryFinished' });
      }
    })();
  }, [loadEncryption]);

  const setEncryptionStatus = useCallback(
    (status: EncryptionStatusView) => dispatch({ type: 'encryptionStatusSet', status }),
    [],
  );

  return {
    ...state,
    startupStatus,
    encryptionLoading: fetched.loading,
    encryptionError,
    resolvedEncryptionStatus,
    spaceReadiness,
    retry,
    setEncryptionStatus,
  };
}
