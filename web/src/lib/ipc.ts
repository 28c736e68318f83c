/**
 * The pages' one client of the shell's commands. Every call carries a trace record, leaves a
 * breadcrumb with its arguments redacted, has the typed-error envelope removed (an error reply is
 * thrown as its error value) and reports failures that are not part of normal product flow.
 *
 * Page code reaches the native side only through this module and the generated bindings; the
 * bridge itself stays behind it (a lint rule keeps it so).
 */
import { invoke } from './bridge';
import { commandParameters, commands as generatedCommands } from './ipc-bindings.generated';
import { USER_FACING_ERROR_CODES } from './error-severity.generated';
import { ipcDiagnostics } from './ipc-diagnostics';
import { redactSensitiveArgs } from './redact';

export { redactSensitiveArgs };

// The framework's own facilities: shell events, window calls and the page's identity.
export { Channel, currentWindow, emit, isShellWebview, listen, windowLabel } from './bridge';
export type { AppWindow, BridgeEvent, BridgeEvents, EventHandler, UnlistenFn } from './bridge';

/** Opens an address in the system's handler; navigation never happens inside a webview. */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('plugin:opener|open_url', { url });
}

/**
 * A call to one of the framework's own facilities ("plugin:<facility>|<call>"), which the shell
 * checks against the window's permissions; shell commands go through `commands` instead.
 */
export function invokeFacility<T>(
  call: `plugin:${string}|${string}`,
  args: Record<string, unknown> = {},
): Promise<T> {
  return invoke<T>(call, args);
}

/** The wire form of the trace argument. */
export type TraceArg = { trace_id: string; timestamp: number } | null;

export interface TraceContext {
  traceId: string;
  /** Milliseconds since the Unix epoch when the call began. */
  startTime: number;
  /** The camelCase command name. */
  operation: string;
}

export class TraceManager {
  private readonly active = new Map<TraceContext, () => void>();

  startTrace(operation: string): TraceContext {
    const { traceId, finish } = ipcDiagnostics().startTrace(operation);
    const trace: TraceContext = { traceId, startTime: Date.now(), operation };
    this.active.set(trace, finish);
    return trace;
  }

  endTrace(trace: TraceContext): void {
    const finish = this.active.get(trace);
    this.active.delete(trace);
    finish?.();
  }

  /** The trace in flight when there is exactly one; with several it would be a guess. */
  getCurrentTrace(): TraceContext | null {
    if (this.active.size !== 1) return null;
    const [only] = this.active.keys();
    return only ?? null;
  }
}

export const traceManager = new TraceManager();

const userFacingCodes: ReadonlySet<string> = new Set(USER_FACING_ERROR_CODES);

export function isTypedErrorEnvelope(
  value: unknown,
): value is { status: string; data?: unknown; error?: unknown } {
  return (
    typeof value === 'object' &&
    value !== null &&
    'status' in value &&
    typeof (value as { status: unknown }).status === 'string'
  );
}

/**
 * Configuration-bundle records carry a kind instead: a file dialog the user closed and a bundle
 * passphrase that does not open the bundle are answers the page handles, not faults.
 */
function isExpectedConfigError(error: object): boolean {
  const { kind, code } = error as { kind?: unknown; code?: unknown };
  return kind === 'cancelled' || (kind === 'daemon' && code === 'INVALID_PASSWORD_OR_CORRUPT');
}

export function isExpectedCommandError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false;
  if (isExpectedConfigError(error)) return true;
  if (!('code' in error)) return false;
  const code = (error as { code: unknown }).code;
  return typeof code === 'string' && userFacingCodes.has(code);
}

/** An error object reporting can group: error records become `ShellCommandError(<code>)`. */
export function toReportableError(error: unknown, command: string): unknown {
  if (error instanceof Error) return error;
  if (typeof error === 'object' && error !== null && 'code' in error) {
    const code = String((error as { code: unknown }).code);
    const wrapped = new Error(`Command "${command}" failed with code ${code}`, {
      cause: redactSensitiveArgs(error),
    });
    wrapped.name = `ShellCommandError(${code})`;
    return wrapped;
  }
  return error;
}

/** For page code outside the client: reports an error unless it is normal product flow. */
export function reportError(error: unknown, context: Record<string, unknown> = {}): void {
  const diagnostics = ipcDiagnostics();
  if (!diagnostics.isConfigured() || isExpectedCommandError(error)) return;
  diagnostics.captureException(error, { tags: {}, extra: context });
}

type Generated = typeof generatedCommands;
type DropTrace<P extends unknown[]> = P extends [...infer A, TraceArg] ? A : P;
type Unwrap<R> = R extends { status: 'ok'; data: infer D }
  ? D
  : R extends { status: 'error'; error: unknown }
    ? never
    : R;

export type TypedCommands = {
  [K in keyof Generated]: Generated[K] extends (...args: infer P) => Promise<infer R>
    ? (...args: DropTrace<P>) => Promise<Unwrap<R>>
    : Generated[K];
};

function breadcrumbArgs(name: string, params: readonly string[], args: unknown[]): Record<string, unknown> {
  // The visual-effects commands run at frame rate; their arguments are not worth a breadcrumb.
  if (name.toLowerCase().includes('visualeffects')) return {};
  const record: Record<string, unknown> = {};
  params.forEach((param, index) => {
    if (param !== 'trace' && index < args.length) record[param] = args[index];
  });
  return redactSensitiveArgs(record);
}

async function callCommand(
  name: string,
  fn: (...args: unknown[]) => Promise<unknown>,
  args: unknown[],
): Promise<unknown> {
  const trace = traceManager.startTrace(name);
  const traceArg: TraceArg = { trace_id: trace.traceId, timestamp: trace.startTime };
  const params = commandParameters[name] ?? [];
  const loggedArgs = breadcrumbArgs(name, params, args);
  const diagnostics = ipcDiagnostics();
  diagnostics.addBreadcrumb({
    category: 'shell_command',
    message: name,
    level: 'info',
    data: { traceId: trace.traceId, args: loggedArgs },
  });
  try {
    // The shell reads only the keys a command declares, so the trace must travel as `trace`;
    // a command without one (getShellPid) gets nothing.
    const callArgs = params.map((param, index) => (param === 'trace' ? traceArg : args[index]));
    const outcome = await fn(...callArgs);
    if (isTypedErrorEnvelope(outcome)) {
      if (outcome.status === 'ok') return outcome.data;
      throw outcome.error;
    }
    return outcome;
  } catch (error) {
    if (!isExpectedCommandError(error)) {
      diagnostics.captureException(toReportableError(error, name), {
        tags: { command: name, traceId: trace.traceId },
        extra: { args: loggedArgs },
      });
    }
    throw error;
  } finally {
    traceManager.endTrace(trace);
  }
}

export const commands: TypedCommands = new Proxy(generatedCommands, {
  get(target, property, receiver) {
    if (typeof property !== 'string') return undefined;
    const value: unknown = Reflect.get(target, property, receiver);
    if (typeof value !== 'function') return value;
    return (...args: unknown[]) =>
      callCommand(property, value as (...a: unknown[]) => Promise<unknown>, args);
  },
}) as unknown as TypedCommands;

// Whole-program tests drive the real shell through WebDriver. The shell marks such a run before
// the page loads, and only then can a test script reach the command client.
declare global {
  interface Window {
    __ZQ_AUTOMATION__?: boolean;
    __zqCommands?: TypedCommands;
  }
}
if (typeof window !== 'undefined' && window.__ZQ_AUTOMATION__ === true) {
  window.__zqCommands = commands;
}
