import { lazy, Suspense, type ReactNode } from 'react';
import { useAppBootstrap } from '@/hooks/useAppBootstrap';
import { UnlockPage } from '@/components/security/UnlockPage';
import { Toaster } from '@/components/ui/Toaster';
import { useContentUnlocked } from '@/hooks/useContentUnlocked';
import { useProfileRecovery } from '@/hooks/useProfileRecovery';
import { pendingStartupSnapshot, startupViewSnapshot } from '@/lib/startup-progress';
import { exportStartupLogs } from '@/lib/support';
import { useVisualEffectsSampling } from '@/lib/visual-effects-sampler';
import { presentationReady, resolveAppContentState, type AppContentView } from './app-content-state';
import type { SetupGate } from './app-state';
import { AppStateFrame } from './AppStateShell';
import { AppStatusScreen } from './AppStatusScreen';
import { AuthenticatedRoutes } from './AuthenticatedRoutes';
import { useMainWindowPresentation } from './MainWindowReady';
import { StartupProgressScreen } from './StartupProgressScreen';

// First-run set-up and profile recovery are screens of rare starts: they load when shown, and
// an ordinary start parses neither. The unlock screen and the history page stay in the start-up chunk.
const SetupPage = lazy(() => import('@/pages/SetupPage').then((m) => ({ default: m.SetupPage })));
const ProfileRecoveryPage = lazy(() =>
  import('@/components/security/ProfileRecoveryPage').then((m) => ({ default: m.ProfileRecoveryPage })),
);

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
  const gateReady = setupGate === 'ready';
  const boot = useAppBootstrap(!gateReady);
  const ready = boot.daemonBootstrapReady;
  const recovery = useProfileRecovery(ready);
  const backgroundReady = recovery.status?.backgroundReady ?? null;
  const lock = useContentUnlocked(gateReady && ready && backgroundReady === true);
  const status = boot.resolvedEncryptionStatus;

  const inputs = {
    backgroundReady,
    recoveryFailed: recovery.failed,
    startupStatus: boot.startupStatus,
    daemonBootstrapReady: ready,
    retrying: boot.retrying,
    bootstrapFailure: boot.bootstrapFailure !== null,
    versionTooOld: boot.bootstrapFailure?.kind === 'versionTooOld',
    encryptionError: boot.encryptionError !== null,
    setupGate,
    hasEncryptionStatus: status !== null,
    sessionReady: status?.session_ready === true,
    encryptionInitialized: status?.initialized === true,
    contentUnlocked: lock.unlocked,
    spaceReadiness: boot.spaceReadiness,
  };
  const state = resolveAppContentState(inputs);
  useVisualEffectsSampling(gateReady && ready && inputs.sessionReady && inputs.spaceReadiness === 'ready');
  useMainWindowPresentation(presentationReady(state, inputs));

  const setupCompleted = () => {
    boot.setEncryptionStatus({ initialized: true, session_ready: true });
    onSetupComplete();
  };
  const unlocked = () => {
    boot.setEncryptionStatus({ initialized: true, session_ready: true });
    lock.refresh();
  };
  const recovered = () => {
    recovery.refresh();
    lock.refresh();
  };
  const reset = () => boot.setEncryptionStatus({ initialized: false, session_ready: false });
  const phase = boot.spaceReadiness === 'recoveringMembership' ? 'membershipRecovery' : 'default';
  const progress = () => (
    <StartupProgressScreen
      snapshot={
        state.hasStartupTask && boot.startupStatus
          ? startupViewSnapshot(boot.startupStatus, boot.retrying)
          : pendingStartupSnapshot
      }
      phase={phase}
      onRetry={boot.retry}
      onExport={async () => (await exportStartupLogs()) !== null}
    />
  );

  const views: Record<AppContentView, () => ReactNode> = {
    'profile-recovery': () =>
      recovery.status ? (
        <ProfileRecoveryPage status={recovery.status} onRecovered={recovered} onRestart={boot.retry} />
      ) : null,
    // The recovery status comes from the daemon: when it cannot be read the daemon is most often
    // gone, and asking it again changes nothing. The retry brings it back first, then asks.
    'recovery-query-failed': () => (
      <AppStatusScreen
        detail={null}
        failure={null}
        onRetry={() => void boot.retry().then(recovery.refresh)}
      />
    ),
    failure: () => (
      <AppStatusScreen
        detail={boot.encryptionError ?? boot.bootEncryptionError ?? boot.bootstrapFailure?.detail ?? null}
        failure={boot.bootstrapFailure}
        onRetry={boot.retry}
      />
    ),
    upgrade: progress,
    startup: progress,
    setup: () => (
      <>
        <SetupPage onCompleteSetup={setupCompleted} />
        <Toaster />
      </>
    ),
    unlock: () => <UnlockPage onUnlockSucceeded={unlocked} onResetSucceeded={reset} />,
    authenticated: () => <AuthenticatedRoutes fullTitleBar={fullTitleBar} sidebarTitle={sidebarTitle} />,
  };

  return (
    <AppViewTransition viewKey={state.view}>
      {state.view === 'authenticated' ? (
        views.authenticated()
      ) : (
        <AppStateFrame titleBar={fullTitleBar}>
          <Suspense fallback={null}>{views[state.view]()}</Suspense>
        </AppStateFrame>
      )}
    </AppViewTransition>
  );
}
