import type { SetupFlow } from '@/store/setupRealtimeStore';

export type SetupGate = 'loading' | 'setup' | 'ready';

/**
 * `previous` is the gate shown so far. An invitation opened while the app was ready comes from the
 * devices page, whose own dialog follows it to the end: the wizard must not take the window over,
 * as it cannot confirm an invitation it did not issue. One found at start-up still shows the wizard.
 */
export function resolveSetupGate(flow: SetupFlow, hydrated: boolean, previous?: SetupGate): SetupGate {
  if (!hydrated || flow.kind === 'loading') return 'loading';
  if (previous === 'ready' && flow.kind === 'invitation_pending') return 'ready';
  if (flow.kind === 'completed' && flow.completion === null) return 'ready';
  return 'setup';
}
