/** Storage, lifecycle, diagnostics, analytics, network recovery and presence. */
import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';

export const getStorageStats = () =>
  daemonClient.callEnveloped<{
    totalBytes: number;
    databaseBytes: number;
    vaultBytes: number;
    cacheBytes: number;
    logsBytes: number;
  }>(() => sdk.getStorageStats({ throwOnError: true }));

export const clearCache = async (confirmed: boolean): Promise<void> => {
  await daemonClient.callSdk(() => sdk.clearStorageCache({ body: { confirmed }, throwOnError: true }));
};

export const listUpgradeBackups = () =>
  daemonClient.callEnveloped<unknown[]>(() => sdk.listUpgradeBackups({ throwOnError: true }));

export const deleteUpgradeBackup = async (id: string, confirmed: boolean): Promise<void> => {
  await daemonClient.callEnveloped(() =>
    sdk.deleteUpgradeBackup({ path: { id }, body: { confirmed }, throwOnError: true }),
  );
};

export const signalLifecycleReady = async (): Promise<void> => {
  await daemonClient.callSdk(() => sdk.signalLifecycleReady({ throwOnError: true }));
};

export interface LifecycleStatus {
  state: 'Idle' | 'Pending' | 'Ready' | 'WatcherFailed' | 'NetworkFailed';
  pendingReason?: string | null;
}

export const getLifecycleStatus = () =>
  daemonClient.callEnveloped<LifecycleStatus>(() => sdk.getLifecycleStatus({ throwOnError: true }));

export const updateDebugMode = (enabled: boolean) =>
  daemonClient.callEnveloped<{ debugMode: boolean; restartRequired: boolean }>(() =>
    sdk.updateDebugMode({ body: { enabled }, throwOnError: true }),
  );

export const exportLogs = (sinceHours = 24) =>
  daemonClient.callEnveloped(() => sdk.exportLogs({ body: { sinceHours }, throwOnError: true }));

export const getDiagnosticCaptureStatus = () =>
  daemonClient.callEnveloped(() => sdk.getDiagnosticCaptureStatus({ throwOnError: true }));

export const startDiagnosticCapture = (durationSeconds = 600) =>
  daemonClient.callEnveloped(() =>
    sdk.startDiagnosticCapture({ body: { durationSeconds }, throwOnError: true }),
  );

export const stopDiagnosticCapture = (captureId: string) =>
  daemonClient.callEnveloped(() => sdk.stopDiagnosticCapture({ body: { captureId }, throwOnError: true }));

export const captureUiEvent = async (event: Record<string, unknown>): Promise<void> => {
  await daemonClient.callSdk(() => sdk.captureUiEvent({ body: event, throwOnError: true }));
};

export interface NetworkRecoveryStatus {
  phase: 'idle' | 'recovering' | 'retryScheduled' | 'failed';
  retryable: boolean;
  nextRetryInMs?: number;
}

export const getNetworkRecoveryStatus = () =>
  daemonClient.callEnveloped<NetworkRecoveryStatus>(() =>
    sdk.getNetworkRecoveryStatus({ throwOnError: true }),
  );

export const recoverNetwork = () =>
  daemonClient.callEnveloped<NetworkRecoveryStatus>(() => sdk.recoverNetwork({ throwOnError: true }));

export const refreshPresence = () =>
  daemonClient.callEnveloped<{ total: number; online: number; offline: number; errors: number }>(() =>
    sdk.refreshPresence({ throwOnError: true }),
  );
