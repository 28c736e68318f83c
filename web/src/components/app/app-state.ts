import type { SetupFlow } from '@/store/setupRealtimeStore';

export type SetupGate = 'loading' | 'setup' | 'ready';

export function resolveSetupGate(flow: SetupFlow, hydrated: boolean): SetupGate {
  if (!hydrated || flow.kind === 'loading') return 'loading';
  if (flow.kind === 'completed' && flow.completion === null) return 'ready';
  return 'setup';
}
