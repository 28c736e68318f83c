/** Answers the shell's commands from a table and lets a test emit shell events. */
type Handler = (args: Record<string, unknown>) => unknown;

export interface ShellStub {
  answers: Record<string, Handler>;
  calls: string[];
  emit(event: string, payload?: unknown): void;
  count(cmd: string): number;
}

export class CommandRejection {
  constructor(readonly payload: unknown) {}
}

export function installShellStub(initial: Record<string, Handler> = {}): ShellStub {
  const stub: ShellStub = {
    answers: { ...initial },
    calls: [],
    emit(event, payload = null) {
      window.__ZQ_EVENT__?.(event, JSON.stringify(payload));
    },
    count(cmd) {
      return stub.calls.filter((name) => name === cmd).length;
    },
  };
  window.__ZQ_IPC__ = {
    postMessage: async (json: string) => {
      const { cmd, args } = JSON.parse(json) as { cmd: string; args: Record<string, unknown> };
      stub.calls.push(cmd);
      const handler = stub.answers[cmd];
      if (!handler) return JSON.stringify({ ok: false, payload: { code: 'NotFound', message: cmd } });
      try {
        const value = await handler(args ?? {});
        if (value instanceof CommandRejection) return JSON.stringify({ ok: false, payload: value.payload });
        return JSON.stringify({ ok: true, payload: value ?? null });
      } catch (error) {
        return JSON.stringify({ ok: false, payload: String(error) });
      }
    },
  };
  return stub;
}
