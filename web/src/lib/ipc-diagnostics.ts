/**
 * What the command client needs from error reporting. The reporting module installs its provider
 * with `setIpcDiagnosticsProvider`; until then the inactive one is used: trace ids are fresh random
 * UUIDs and nothing is recorded or reported.
 */
import { installedPageServices, pageServices } from '@/services/registry';

export interface DiagnosticTrace {
  /** 32 hexadecimal digits from an active provider, a hyphenated random UUID otherwise. */
  traceId: string;
  finish: () => void;
}

export interface IpcBreadcrumb {
  category: string;
  message: string;
  level: 'info';
  data: Record<string, unknown>;
}

export interface IpcCaptureContext {
  tags: Record<string, string>;
  extra: Record<string, unknown>;
}

export interface IpcDiagnosticsProvider {
  startTrace(operation: string): DiagnosticTrace;
  addBreadcrumb(breadcrumb: IpcBreadcrumb): void;
  captureException(error: unknown, context: IpcCaptureContext): void;
  isConfigured(): boolean;
}

export const inactiveIpcDiagnostics: IpcDiagnosticsProvider = {
  startTrace: () => ({ traceId: crypto.randomUUID(), finish: () => {} }),
  addBreadcrumb: () => {},
  captureException: () => {},
  isConfigured: () => false,
};

/** The page services' hold on the provider in use. */
export class IpcDiagnosticsSlot {
  provider: IpcDiagnosticsProvider = inactiveIpcDiagnostics;
}

/** Installs the reporting module's provider; null puts the inactive one back. */
export function setIpcDiagnosticsProvider(next: IpcDiagnosticsProvider | null): void {
  pageServices().ipcDiagnostics.provider = next ?? inactiveIpcDiagnostics;
}

export function ipcDiagnostics(): IpcDiagnosticsProvider {
  return installedPageServices()?.ipcDiagnostics.provider ?? inactiveIpcDiagnostics;
}
