import { useEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { overrideEncryptionStatus, useGetEncryptionSessionStatusQuery } from '@/api/daemon/app-api';
import { useAppDispatch } from '@/store';
import { retryDaemonBootstrap, useDaemonBootstrap } from '@/bootstrap/daemon-connection';
import { setupStore, useContentUnlocked, useProfileRecovery, useSpaceReadiness } from '@/bootstrap/stand-ins';
import { Toaster } from '@/components/ui/Toaster';
import { presentationReady, resolveAppContentState, type AppContentView } from './app-content-state';
import type { SetupGate } from './app-state';
import { AuthenticatedRoutes } from './AuthenticatedRoutes';
import { useMainWindowPresentation } from './MainWindowReady';
import {
  AppStateFrame,
  NotAvailableYet,
  SetupScreen,
  StartupScreen,
  StatusScreen,
  UnlockScreen,
} from './StateScreens';

/** Swaps views at once: no exit animation, the new view starts in its final state. */
export function AppViewTransition({ viewKey, children }: { viewKey: string; children: ReactNode }) {
  return (
    <div key={viewKey} className="flex h-full min-h-0 w-full" data-view={viewKey}>
      {children}
    </div>
  );
}

export interface AppContentProps {
  fullTitleBar: ReactNode;
  setupGate: SetupGate;
  sidebarTitle: ReactNode;
  onSetupComplete: () => void;
}

export function AppContent({ fullTitleBar, setupGate, sidebarTitle, onSetupComplete }: AppContentProps) {
  const { t } = useTranslation();
  const bootstrap = useDaemonBootstrap();
  const ready = bootstrap.daemonBootstrapReady;
  const recovery = useProfileRecovery(ready);
  const gateReady = setupGate === 'ready';
  const lock = useContentUnlocked(gateReady && ready && recovery.backgroundReady === true);
  const encryption = useGetEncryptionSessionStatusQuery(undefined, { skip: !ready });
  const spaceReadiness = useSpaceReadiness();
  const dispatch = useAppDispatch();
  // The setup, unlock and reset screens report their outcome through these.
  const setupCompleted = () => {
    void dispatch(overrideEncryptionStatus({ initialized: true, session_ready: true }));
    onSetupComplete();
  };
  const unlocked = () => {
    void dispatch(overrideEncryptionStatus({ initialized: true, session_ready: true }));
    lock.refetch();
  };
  const reset = () => void dispatch(overrideEncryptionStatus({ initialized: false, session_ready: false }));

  useEffect(() => {
    if (ready) setupStore.hydrateFromDaemon();
  }, [ready]);

  const status = encryption.data;
  const inputs = {
    backgroundReady: recovery.backgroundReady,
    recoveryFailed: recovery.recoveryFailed,
    startupStatus: null,
    daemonBootstrapReady: ready,
    retrying: bootstrap.retrying,
    bootstrapFailure: bootstrap.bootstrapFailure !== null,
    versionTooOld: bootstrap.bootstrapFailure?.kind === 'versionTooOld',
    encryptionError: encryption.isError && !status,
    setupGate,
    hasEncryptionStatus: status !== undefined,
    sessionReady: status?.session_ready === true,
    encryptionInitialized: status?.initialized === true,
    contentUnlocked: lock.contentUnlocked,
    spaceReadiness,
  };
  const state = resolveAppContentState(inputs);
  useMainWindowPresentation(presentationReady(state, inputs));

  const encryptionErrorText =
    encryption.isError && encryption.error && 'message' in encryption.error
      ? String(encryption.error.message)
      : null;

  const views: Record<AppContentView, () => ReactNode> = {
    'profile-recovery': () => <NotAvailableYet title={t('recovery.title')} />,
    'recovery-query-failed': () => <StatusScreen detail={null} onRetry={recovery.refetch} />,
    failure: () => (
      <StatusScreen
        detail={encryptionErrorText ?? bootstrap.error ?? bootstrap.bootstrapFailure?.detail ?? null}
        onRetry={retryDaemonBootstrap}
      />
    ),
    upgrade: () => (
      <StartupScreen phase={spaceReadiness === 'recoveringMembership' ? 'membershipRecovery' : 'default'} />
    ),
    startup: () => (
      <StartupScreen phase={spaceReadiness === 'recoveringMembership' ? 'membershipRecovery' : 'default'} />
    ),
    setup: () => (
      <>
        <SetupScreen onComplete={setupCompleted} />
        <Toaster />
      </>
    ),
    unlock: () => <UnlockScreen onUnlocked={unlocked} onReset={reset} />,
    authenticated: () => <AuthenticatedRoutes fullTitleBar={fullTitleBar} sidebarTitle={sidebarTitle} />,
  };

  return (
    <AppViewTransition viewKey={state.view}>
      {state.view === 'authenticated' ? (
        views.authenticated()
      ) : (
        <AppStateFrame titleBar={fullTitleBar}>{views[state.view]()}</AppStateFrame>
      )}
    </AppViewTransition>
  );
}
