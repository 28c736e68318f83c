import { useMemo } from 'react';
import { Dialog } from '@/components/ui/dialogs';
import { DEVICE_STATE_CHANGED } from '@/contexts/device-trust-state';
import { useDeviceTrust } from '@/contexts/DeviceTrustContext';
import { decisionFingerprint } from './device-group-presentation';
import { DeviceTrustDecisionContent, DeviceTrustDecisionTitle } from './DeviceTrustDecisionContent';
import { DeviceTrustDecisionResult, DeviceTrustDecisionResultTitle } from './DeviceTrustDecisionResult';
import { useDeviceTrustDesktopEffects } from './useDeviceTrustDesktopEffects';

// A decision cannot be put off: every close request (Escape, a press outside) is refused.
const refuseClose = () => {};

export function DeviceTrustDialogHost() {
  const trust = useDeviceTrust();
  useDeviceTrustDesktopEffects(trust.snapshot);
  const groups = trust.deviceGroups;
  const issue = groups?.issues[0] ?? null;
  const decision = trust.decision;
  const viewKey = useMemo(
    () => (issue ? `${decisionFingerprint(issue)}|${trust.decisionError === DEVICE_STATE_CHANGED}` : ''),
    [issue, trust.decisionError],
  );
  const open = decision !== null || issue !== null;
  return (
    <Dialog
      open={open}
      onOpenChange={refuseClose}
      showCloseButton={false}
      className="sm:max-w-[30rem]"
      title={
        decision ? (
          <DeviceTrustDecisionResultTitle decision={decision} />
        ) : groups && issue ? (
          <DeviceTrustDecisionTitle groups={groups} />
        ) : null
      }
    >
      {decision ? (
        <DeviceTrustDecisionResult decision={decision} />
      ) : groups && issue ? (
        <DeviceTrustDecisionContent key={viewKey} groups={groups} />
      ) : null}
    </Dialog>
  );
}
