import { describe, expect, it, vi } from 'vitest';
import { PREPARE_SHOW_EVENT, completeShow, startShowProtocol, type ShowProtocolDeps } from './show-protocol';

function fakeDeps(overrides: Partial<ShowProtocolDeps> = {}) {
  const calls: string[] = [];
  const handlers = new Map<string, () => void>();
  const deps: ShowProtocolDeps = {
    listen: vi.fn(async (event: string, handler: () => void) => {
      calls.push(`listen ${event}`);
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
    markReady: vi.fn(async () => calls.push('ready')),
    setLayout: vi.fn(async (scale: number, expanded: boolean, windowScale: number) =>
      calls.push(`layout ${scale} ${expanded} ${windowScale}`),
    ),
    finalizeShow: vi.fn(async () => calls.push('finalize')),
    readScale: () => 1.25,
    onPrepare: () => calls.push('reset'),
    onError: (message) => calls.push(`error ${message}`),
    ...overrides,
  };
  return { deps, calls, handlers };
}

describe('quick panel show protocol', () => {
  it('reports ready only after it listens, then answers each prepared show in order', async () => {
    const { deps, calls, handlers } = fakeDeps();
    const stop = await startShowProtocol(deps);
    expect(calls).toEqual([`listen ${PREPARE_SHOW_EVENT}`, 'ready']);

    handlers.get(PREPARE_SHOW_EVENT)?.();
    await vi.waitFor(() => expect(calls).toContain('finalize'));
    expect(calls.slice(2)).toEqual(['reset', 'layout 1.25 false 1.25', 'finalize']);

    stop();
    expect(handlers.has(PREPARE_SHOW_EVENT)).toBe(false);
  });

  it('still shows the window when the layout call fails', async () => {
    const { deps, calls } = fakeDeps({ setLayout: vi.fn(async () => Promise.reject(new Error('no'))) });
    await completeShow(deps);
    expect(calls).toEqual(['reset', 'error Failed to apply quick panel layout', 'finalize']);
  });

  it('keeps listening when reporting ready fails', async () => {
    const { deps, calls, handlers } = fakeDeps({ markReady: vi.fn(async () => Promise.reject('gone')) });
    await startShowProtocol(deps);
    expect(calls).toContain('error Failed to report quick panel ready');
    expect(handlers.has(PREPARE_SHOW_EVENT)).toBe(true);
  });
});
