import type { SpaceReadiness } from '@/components/app/app-content-state';
import type { EncryptionStatusView } from './app-bootstrap-state';

/** The daemon is told the window is ready only once setup is over and the space is usable. */
export function shouldSignalDaemonLifecycleReady(
  isSetupActive: boolean,
  daemonBootstrapReady: boolean,
  encryptionStatus: EncryptionStatusView | null,
  spaceReadiness: SpaceReadiness,
): boolean {
  return (
    !isSetupActive &&
    daemonBootstrapReady &&
    encryptionStatus?.initialized === true &&
    encryptionStatus.session_ready === true &&
    spaceReadiness === 'ready'
  );
}
