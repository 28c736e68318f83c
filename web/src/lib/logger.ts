import pino, { type Logger } from 'pino';
import { installedPageServices, pageServices } from '@/services/registry';
import { traceManager } from './ipc';
import { redactSensitiveArgs, scrubAuthFromText } from './redact';

export type LogLevel = 'trace' | 'debug' | 'info' | 'warn' | 'error' | 'fatal';
export type LogSink = (
  level: LogLevel,
  message: string,
  attributes: Record<string, unknown> | undefined,
) => void;

/** Where info-and-above records go besides the console; error reporting installs itself here. */
export class LogRouting {
  private sink: LogSink | null = null;

  setSink(next: LogSink | null): void {
    this.sink = next;
  }

  get active(): boolean {
    return this.sink !== null;
  }

  forward(level: LogLevel, message: string, attributes: Record<string, unknown> | undefined): void {
    this.sink?.(level, message, attributes);
  }
}

export function setLogSink(next: LogSink | null): void {
  pageServices().logRouting.setSink(next);
}

// A log line carries a trace id only when exactly one traced native command is in flight; with
// several we cannot tell which one it belongs to.
function singleInFlightTrace(): string | undefined {
  return traceManager.getCurrentTrace()?.traceId;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

function argumentText(value: unknown): string {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  if (typeof value === 'string') return value;
  if (
    value === null ||
    value === undefined ||
    typeof value === 'number' ||
    typeof value === 'boolean' ||
    typeof value === 'bigint'
  ) {
    return String(value);
  }
  try {
    const json = JSON.stringify(value);
    return json === undefined ? String(value) : json;
  } catch {
    return String(value);
  }
}

/** Builds the forwarded form of one record: the message text and the merged attributes. */
export function buildTransmittedRecord(
  args: readonly unknown[],
  bindings: readonly Record<string, unknown>[],
): { message: string; attributes: Record<string, unknown> | undefined } {
  const redacted = args.map((arg) => redactSensitiveArgs(arg));
  const message = scrubAuthFromText(redacted.map(argumentText).join(' '));
  const attributes: Record<string, unknown> = {};
  for (const arg of redacted) {
    if (isPlainObject(arg)) Object.assign(attributes, arg);
  }
  const traceId = singleInFlightTrace();
  if (traceId) attributes.trace_id = traceId;
  for (const binding of bindings) {
    if (typeof binding.module === 'string') attributes.module = binding.module;
  }
  return { message, attributes: Object.keys(attributes).length > 0 ? attributes : undefined };
}

const LEVELS: readonly LogLevel[] = ['trace', 'debug', 'info', 'warn', 'error', 'fatal'];

function toLevel(label: string): LogLevel {
  return (LEVELS as readonly string[]).includes(label) ? (label as LogLevel) : 'info';
}

export const logger: Logger = pino({
  level: __ZQ_DEV_BUILD__ ? 'debug' : 'info',
  browser: {
    asObject: false,
    transmit: {
      level: 'info',
      send(level, logEvent) {
        // Lines logged before the page's services exist stay on the console.
        const routing = installedPageServices()?.logRouting;
        if (!routing?.active) return;
        const bindings = (logEvent.bindings ?? []) as Record<string, unknown>[];
        const { message, attributes } = buildTransmittedRecord(logEvent.messages, bindings);
        routing.forward(toLevel(level), message, attributes);
      },
    },
  },
});

/** A child logger for one module; its name reaches error reporting as the attribute `module`. */
export function createLogger(module: string): Logger {
  return logger.child({ module });
}
