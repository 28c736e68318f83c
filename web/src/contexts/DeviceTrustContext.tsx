import { createContext, useContext, useEffect, useMemo, useReducer, useRef, type ReactNode } from 'react';
import { chooseDeviceGroup, deviceGroupChoicesFailure, getDeviceGroupChoices } from '@/api/daemon/members';
import type {
  DeviceGroupChoices,
  DeviceGroupChoiceOutcome,
  DeviceTrustSnapshot,
} from '@/components/device/device-trust-types';
import { daemonWs } from '@/lib/daemon-ws';
import {
  DeviceTrustController,
  deviceTrustReducer,
  initialDeviceTrustState,
  type DeviceTrustDeps,
  type DeviceTrustState,
} from './device-trust-state';

export interface DeviceTrustContextValue extends Omit<DeviceTrustState, 'acknowledging'> {
  snapshot: DeviceTrustSnapshot | null;
  refresh(): Promise<void>;
  choose(issueId: string, choiceId: string, confirmLocalRemoval: boolean): Promise<void>;
  acknowledgeDecision(): Promise<void>;
  cancelLocalConfirmation(): void;
}

const DeviceTrustContext = createContext<DeviceTrustContextValue | null>(null);

export type DeviceTrustApi = Pick<DeviceTrustDeps, 'query' | 'submit' | 'classify'>;

export const daemonDeviceTrustApi: DeviceTrustApi = {
  query: () => getDeviceGroupChoices() as unknown as Promise<DeviceGroupChoices>,
  submit: async ({ issueId, choiceId, expectedRevision, confirmLocalRemoval }) =>
    (await chooseDeviceGroup(issueId, choiceId, expectedRevision, confirmLocalRemoval)) as {
      outcome: DeviceGroupChoiceOutcome;
    },
  classify: deviceGroupChoicesFailure,
};

export function DeviceTrustProvider({
  enabled,
  children,
  api = daemonDeviceTrustApi,
}: {
  enabled: boolean;
  children: ReactNode;
  api?: DeviceTrustApi;
}) {
  const [state, dispatch] = useReducer(deviceTrustReducer, initialDeviceTrustState);
  const controllerRef = useRef<DeviceTrustController | null>(null);
  controllerRef.current ??= new DeviceTrustController({ ...api, apply: dispatch });
  const controller = controllerRef.current;
  const shown = useRef(state.deviceGroups);
  shown.current = state.deviceGroups;

  useEffect(() => {
    if (!enabled) return;
    const unsubscribe = daemonWs.subscribe(['device-trust', 'system'], (event) => {
      if (event.eventType === 'system.refresh_required') void controller.requestRefresh(true);
      else if (event.eventType === 'device-trust.changed') {
        const revision = (event.payload as { revision?: unknown } | null)?.revision;
        const wanted = typeof revision === 'number' && Number.isFinite(revision) ? revision : 0;
        void (wanted > 0 ? controller.requestRefresh(false, wanted) : controller.requestRefresh(true));
      }
    });
    const stopReconnect = daemonWs.onReconnect(() => void controller.requestRefresh(true));
    const onVisible = () => {
      if (document.visibilityState === 'visible') void controller.requestRefresh(true);
    };
    const onFocus = () => void controller.requestRefresh(true);
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('focus', onFocus);
    void controller.requestRefresh(true);
    return () => {
      unsubscribe();
      stopReconnect();
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('focus', onFocus);
    };
  }, [enabled, controller]);

  const value = useMemo<DeviceTrustContextValue>(() => {
    const visible: Partial<DeviceTrustState> = { ...state };
    delete visible.acknowledging;
    return {
      ...(visible as Omit<DeviceTrustState, 'acknowledging'>),
      snapshot: state.deviceGroups?.deviceTrust ?? null,
      refresh: () => (enabled ? controller.requestRefresh(true) : Promise.resolve()),
      choose: (issueId, choiceId, confirmLocalRemoval) =>
        enabled
          ? controller.choose(shown.current, issueId, choiceId, confirmLocalRemoval)
          : Promise.resolve(),
      acknowledgeDecision: () => {
        dispatch({ type: 'acknowledged' });
        return enabled ? controller.requestRefresh(true) : Promise.resolve();
      },
      cancelLocalConfirmation: () => dispatch({ type: 'confirmation_cancelled' }),
    };
  }, [state, enabled, controller]);

  return <DeviceTrustContext.Provider value={value}>{children}</DeviceTrustContext.Provider>;
}

export function useDeviceTrust(): DeviceTrustContextValue {
  const value = useContext(DeviceTrustContext);
  if (!value) throw new Error('useDeviceTrust must be used within DeviceTrustProvider');
  return value;
}
