/**
 * Error reporting for the main window. Nothing leaves the page unless the user's telemetry choice
 * is on, and clipboard contents never do: store state is attached without the clipboard and
 * file-transfer slices, replays mask all text and inputs, and session tokens are scrubbed.
 */
import * as Sentry from '@sentry/react';
import type { Breadcrumb, ErrorEvent, Log } from '@sentry/react';
import { Component, useEffect, type ReactNode } from 'react';
import { createRoutesFromChildren, matchRoutes, useLocation, useNavigationType } from 'react-router';
import { redactSensitiveArgs, scrubAuthDeep, scrubAuthFromText } from './redact';
import { setLogSink } from './logger';
import { setIpcDiagnosticsProvider } from './ipc-diagnostics';
import { onTelemetryFlagChange, setTelemetryFlag, telemetryEnabled } from './telemetry-gate';
import type { DeviceMeta } from './commands';

const DSN = __ZQ_DIAGNOSTICS_DSN__;
export const diagnosticsConfigured = DSN.length > 0;

let clientReady = false;

type Transport = ReturnType<typeof Sentry.makeFetchTransport>;

/** The wrapped transport: envelopes are dropped before queueing while telemetry is off. */
export function gateTransport(inner: Transport, isEnabled: () => boolean = telemetryEnabled): Transport {
  return {
    send(envelope) {
      if (!isEnabled()) return Promise.resolve({});
      return inner.send(envelope);
    },
    flush(timeout) {
      return inner.flush(timeout);
    },
  };
}

export function tracesSampler(
  context: { parentSampled?: boolean },
  isEnabled: () => boolean = telemetryEnabled,
): number {
  if (!isEnabled()) return 0;
  if (typeof context.parentSampled === 'boolean') return context.parentSampled ? 1 : 0;
  return __ZQ_DEV_BUILD__ ? 1.0 : 0.1;
}

export function beforeSendEvent(
  event: ErrorEvent,
  isEnabled: () => boolean = telemetryEnabled,
): ErrorEvent | null {
  if (!isEnabled()) return null;
  if (event.exception?.values?.[0]?.type === 'ResizeObserver loop limit exceeded') return null;
  if (event.extra) event.extra = redactSensitiveArgs(event.extra);
  if (event.request?.url) event.request.url = scrubAuthFromText(event.request.url);
  return scrubAuthDeep(event);
}

export function beforeBreadcrumb(
  breadcrumb: Breadcrumb,
  isEnabled: () => boolean = telemetryEnabled,
): Breadcrumb | null {
  if (!isEnabled()) return null;
  const out = { ...breadcrumb };
  if (out.data) out.data = scrubAuthDeep(redactSensitiveArgs(out.data));
  if (typeof out.message === 'string') out.message = scrubAuthFromText(out.message);
  return out;
}

export function beforeSendLog(log: Log, isEnabled: () => boolean = telemetryEnabled): Log | null {
  if (!isEnabled()) return null;
  const out = { ...log };
  if (out.attributes) out.attributes = scrubAuthDeep(redactSensitiveArgs(out.attributes));
  if (typeof out.message === 'string') out.message = scrubAuthFromText(out.message);
  return out;
}

function syncReplayWithFlag(enabled: boolean): void {
  if (!clientReady) return;
  const replay = Sentry.getReplay();
  if (!replay) return;
  if (enabled) {
    if (!replay.getReplayId()) replay.startBuffering();
  } else {
    void replay.stop();
  }
}

export function initializeDiagnostics(): void {
  if (!diagnosticsConfigured || clientReady) return;
  Sentry.init({
    dsn: DSN,
    environment: __ZQ_DEV_BUILD__ ? 'development' : 'production',
    release: __ZQ_APP_VERSION__,
    transport: (options) => gateTransport(Sentry.makeFetchTransport(options)),
    tracesSampler: (context) => tracesSampler(context),
    replaysSessionSampleRate: 0,
    replaysOnErrorSampleRate: 1.0,
    integrations: [
      Sentry.reactRouterV7BrowserTracingIntegration({
        useEffect,
        useLocation,
        useNavigationType,
        createRoutesFromChildren,
        matchRoutes,
      }),
      Sentry.replayIntegration({
        maskAllText: true,
        maskAllInputs: true,
        blockAllMedia: true,
        // Recorded network entries carry request URLs, and with them the session token.
        beforeAddRecordingEvent: (event) => scrubAuthDeep(event),
      }),
      Sentry.consoleLoggingIntegration({ levels: ['log', 'info', 'warn', 'error'] }),
    ],
    beforeSend: (event) => beforeSendEvent(event),
    beforeBreadcrumb: (breadcrumb) => beforeBreadcrumb(breadcrumb),
    beforeSendLog: (log) => beforeSendLog(log),
    // Request spans name their URL; the session token travels in it.
    beforeSendTransaction: (event) => (telemetryEnabled() ? scrubAuthDeep(event) : null),
    initialScope: {
      tags: { platform: frameworkPlatformName() ?? 'unknown' },
    },
  });
  clientReady = true;
  setLogSink((level, message, attributes) => {
    const log = Sentry.logger;
    const fn =
      level === 'fatal' ? log.fatal : level === 'error' ? log.error : level === 'warn' ? log.warn : log.info;
    if (attributes) fn(message, attributes);
    else fn(message);
  });
  onTelemetryFlagChange(syncReplayWithFlag);
  syncReplayWithFlag(telemetryEnabled());
  setIpcDiagnosticsProvider({
    startTrace: startDiagnosticTrace,
    addBreadcrumb: recordDiagnosticBreadcrumb,
    captureException: (error, context) => captureDiagnosticException(error, context),
    isConfigured: () => true,
  });
}

function frameworkPlatformName(): string | undefined {
  // The shell injects no framework interface object into its windows; only a foreign host would.
  const iface = (window as unknown as { __ZQ_FRAMEWORK__?: { platform?: unknown } }).__ZQ_FRAMEWORK__;
  return typeof iface?.platform === 'string' ? iface.platform : undefined;
}

export function setDiagnosticsEnabled(enabled: boolean): void {
  setTelemetryFlag(enabled);
}

export function applyDiagnosticDeviceContext(meta: DeviceMeta): void {
  if (!clientReady) return;
  Sentry.setUser({ id: meta.deviceId });
  Sentry.setTags({
    'device.id': meta.deviceId,
    'device.role': 'webview',
    'device.host_role': meta.deviceRole,
    'device.platform': meta.platform,
    'app.version': meta.appVersion,
    'app.channel': meta.appChannel,
  });
}

export interface DiagnosticContext {
  tags?: Record<string, string>;
  extra?: Record<string, unknown>;
}

export function captureDiagnosticException(error: unknown, context?: DiagnosticContext): void {
  if (!clientReady) return;
  Sentry.captureException(error, {
    tags: context?.tags,
    extra: context?.extra ? redactSensitiveArgs(context.extra) : undefined,
  });
}

export function recordDiagnosticBreadcrumb(breadcrumb: Breadcrumb): void {
  if (!clientReady) return;
  Sentry.addBreadcrumb(breadcrumb);
}

export function writeDiagnosticLog(
  level: 'info' | 'warn' | 'error',
  message: string,
  attributes?: Record<string, unknown>,
): void {
  if (!clientReady) return;
  Sentry.logger[level](message, attributes ? redactSensitiveArgs(attributes) : undefined);
}

export type UserIntent =
  | 'copy_clipboard'
  | 'paste_clipboard'
  | 'open_settings'
  | 'pair_device'
  | 'delete_entry'
  | 'search_entries'
  | 'toggle_favorite';

export function captureUserIntent(intent: UserIntent, context?: Record<string, unknown>): void {
  if (!clientReady) return;
  Sentry.addBreadcrumb({ category: 'user_intent', level: 'info', message: intent, data: context });
}

export function startDiagnosticTrace(operation: string): { traceId: string; finish: () => void } {
  if (clientReady) {
    const span = Sentry.startInactiveSpan({ name: operation, op: 'ui.action', forceTransaction: true });
    return { traceId: span.spanContext().traceId, finish: () => span.end() };
  }
  return { traceId: crypto.randomUUID(), finish: () => {} };
}

// Store state attached to reports: never the clipboard history or file transfers.
const PRIVATE_SLICES = new Set(['clipboard', 'fileTransfer']);

export function redactStoreState(state: unknown): unknown {
  if (typeof state !== 'object' || state === null) return state;
  const kept: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(state as Record<string, unknown>)) {
    if (!PRIVATE_SLICES.has(key)) kept[key] = value;
  }
  return redactSensitiveArgs(kept);
}

export function createDiagnosticsEnhancer() {
  if (!diagnosticsConfigured) return undefined;
  return Sentry.createReduxEnhancer({
    stateTransformer: (state: unknown) => redactStoreState(state),
    actionTransformer: (action: { type: string }) => ({ type: action.type }),
  });
}

export function DiagnosticsErrorBoundary({
  fallback,
  children,
}: {
  fallback: ReactNode;
  children: ReactNode;
}) {
  if (diagnosticsConfigured)
    return <Sentry.ErrorBoundary fallback={<>{fallback}</>}>{children}</Sentry.ErrorBoundary>;
  return <FallbackBoundary fallback={fallback}>{children}</FallbackBoundary>;
}

// A build without reporting has no use for the reporting library's boundary: this one only swaps
// in the fallback, so such a build leaves the library out of every page.
class FallbackBoundary extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
