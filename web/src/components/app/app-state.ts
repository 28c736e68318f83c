export type SetupGate = 'loading' | 'setup' | 'ready';

export type SetupFlowKind = 'loading' | 'entry' | 'invitation_pending' | 'completed';

export interface SetupFlow {
  kind: SetupFlowKind;
  completion?: unknown;
}

export function resolveSetupGate(flow: SetupFlow, hydrated: boolean): SetupGate {
  if (!hydrated || flow.kind === 'loading') return 'loading';
  if (flow.kind === 'completed' && (flow.completion === null || flow.completion === undefined))
    return 'ready';
  return 'setup';
}
