import { useState } from 'react';
import { useNavigate } from 'react-router';
import { RePairingNotice } from '@/components/device/RePairingNotice';
import { useSetupRealtimeStore } from '@/store/setupRealtimeStore';

export const RE_PAIRING_DISMISSED_KEY = 'zq-re-pairing-notice-dismissed';

type Phase = 'telemetry' | 'done';

function readDismissed(): boolean {
  try {
    return window.localStorage.getItem(RE_PAIRING_DISMISSED_KEY) === '1';
  } catch {
    return false;
  }
}

export type StartupModal = 're-pairing' | 'telemetry' | null;

/** The launch-time notice queue: at most one modal at a time, re-pairing before telemetry. */
export function useStartupModalQueue(rePairingRequired: boolean) {
  const [phase, setPhase] = useState<Phase>('telemetry');
  const [handled, setHandled] = useState(readDismissed);
  const current: StartupModal =
    rePairingRequired && !handled ? 're-pairing' : phase === 'telemetry' ? 'telemetry' : null;
  return {
    current,
    openDevices(navigate: (to: string) => void) {
      setHandled(true);
      setPhase('done');
      navigate('/devices');
    },
    neverShowRePairing() {
      try {
        window.localStorage.setItem(RE_PAIRING_DISMISSED_KEY, '1');
      } catch {
        // Still handled for this run.
      }
      setHandled(true);
    },
    dismissTelemetry() {
      setPhase('done');
    },
  };
}

/** The queue decides which launch-time notice is due; the telemetry notice renders here once it exists. */
export function StartupModals() {
  const { rePairingRequired } = useSetupRealtimeStore();
  const queue = useStartupModalQueue(rePairingRequired);
  const navigate = useNavigate();
  return (
    <>
      <span hidden data-startup-modal={queue.current ?? 'none'} />
      {queue.current === 're-pairing' ? (
        <RePairingNotice
          onOpenDevices={() => queue.openDevices((to) => void navigate(to))}
          onDontShowAgain={() => queue.neverShowRePairing()}
        />
      ) : null}
    </>
  );
}
