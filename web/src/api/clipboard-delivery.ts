import * as sdk from './generated/sdk.gen';
import { daemonClient } from './daemon/client';
import { errorBodyOf, isDaemonApiError } from './daemon/errors';

export type DeliveryStatus =
  | { tag: 'pending' | 'delivered' | 'duplicate' | 'unreachable' | 'superseded' }
  | { tag: 'failed'; reason: 'localPolicy' | 'peerRejected' | 'peerIncompatible' | 'io' | 'internal' };

export interface EntryDeliveryView {
  entryId: string;
  source:
    { tag: 'local' } | { tag: 'remote'; deviceId: string; deviceName: string | null } | { tag: 'historical' };
  deliveries: {
    targetDeviceId: string;
    targetDeviceName: string | null;
    status: DeliveryStatus;
    reasonDetail: string | null;
    updatedAtMs: number | null;
  }[];
}

export interface ResendReport {
  accepted: number;
  duplicate: number;
  offline: number;
  errored: number;
  pending: number;
}

const RESEND_CODES = [
  'SYNCHRONIZATION_DISABLED',
  'ENTRY_NOT_FOUND',
  'ENTRY_NOT_RESENDABLE',
  'TARGET_NOT_TRUSTED',
  'NO_ELIGIBLE_TARGETS',
  'STORAGE',
  'DISPATCH',
] as const;
export type ResendEntryCommandError = { code: (typeof RESEND_CODES)[number] } & Record<string, unknown>;

export function isResendEntryError(value: unknown): value is ResendEntryCommandError {
  if (typeof value !== 'object' || value === null) return false;
  const code = (value as { code?: unknown }).code;
  return typeof code === 'string' && (RESEND_CODES as readonly string[]).includes(code);
}

export function mapResendError(error: unknown): ResendEntryCommandError {
  const body = errorBodyOf(error);
  if (isDaemonApiError(error) && body?.code && (RESEND_CODES as readonly string[]).includes(body.code)) {
    const details = typeof body.details === 'object' && body.details !== null ? body.details : {};
    return { ...details, code: body.code as ResendEntryCommandError['code'] };
  }
  return { code: 'DISPATCH', message: error instanceof Error ? error.message : String(error) };
}

export function getEntryDeliveryView(entryId: string): Promise<EntryDeliveryView> {
  return daemonClient.callEnveloped(() =>
    sdk.getClipboardEntryDelivery({ path: { id: entryId }, throwOnError: true }),
  );
}

export async function resendEntry(args: {
  entryId: string;
  targetDeviceIds?: string[];
}): Promise<ResendReport> {
  try {
    return await daemonClient.callEnveloped<ResendReport>(() =>
      sdk.resendClipboardEntry({
        body: { entryId: args.entryId, peers: args.targetDeviceIds ?? null },
        throwOnError: true,
      }),
    );
  } catch (error) {
    throw mapResendError(error);
  }
}
