import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';
import { errorBodyOf } from './errors';
import { normalizeInvitationCode } from '@/components/device/invitation-code';

export class SetupV2Error extends Error {
  readonly kind: string;
  readonly raw: string;
  readonly httpStatus?: number;
  constructor(kind: string, raw: string, httpStatus?: number) {
    super(`${kind}: ${raw}`);
    this.name = 'SetupV2Error';
    this.kind = kind;
    this.raw = raw;
    this.httpStatus = httpStatus;
  }
}

export type SetupOperation =
  | 'initialize'
  | 'redeem'
  | 'issueInvitation'
  | 'cancelInvitation'
  | 'cancelJoin'
  | 'reset'
  | 'getState'
  | 'switchSpace';

function statusOf(error: unknown): number | undefined {
  const message = error instanceof Error ? error.message : undefined;
  const match = message ? /^(\d{3}) on /.exec(message) : null;
  return match ? Number(match[1]) : undefined;
}

function rawTextOf(error: unknown): string {
  const bodyMessage = errorBodyOf(error)?.message;
  if (typeof bodyMessage === 'string') return bodyMessage;
  if (error instanceof Error) return error.message;
  return String(error);
}

function classifyRedeemLike(status: number | undefined, text: string): string | undefined {
  if (status === 404) return text.includes('expired') ? 'invitation_expired' : 'invitation_not_found';
  if (status === 400) return text.includes('device name') ? 'device_name_required' : 'passphrase_mismatch';
  return undefined;
}

function classify503Join(text: string): string {
  if (text.includes('timed out') || text.includes('timeout')) return 'timeout';
  if (text.includes('connection lost')) return 'connection_lost';
  if (text.includes('sponsor')) return 'sponsor_unreachable';
  return 'service_unavailable';
}

const INVITATION_BODY_CODES: Record<string, string> = {
  invitation_no_publishable_address: 'no_publishable_address',
  invitation_local_publication_failed: 'local_publication_failed',
  invitation_directory_transport_failed: 'directory_transport_failed',
  invitation_directory_rejected: 'directory_rejected',
  invitation_directory_invalid_response: 'directory_invalid_response',
};

function classifyKind(
  operation: SetupOperation,
  status: number | undefined,
  text: string,
  code?: string,
): string {
  switch (operation) {
    case 'initialize':
      if (status === 400)
        return text.includes('device name') ? 'device_name_required' : 'passphrase_mismatch';
      if (status === 409) return text.includes('completed') ? 'already_setup' : 'already_initialized';
      if (status === 503) return 'service_unavailable';
      return 'internal';
    case 'redeem': {
      if (code === 'sponsor_upgrade_required') return 'sponsor_upgrade_required';
      const common = classifyRedeemLike(status, text);
      if (common) return common;
      if (status === 409) return text.includes('declined') ? 'sponsor_declined' : 'sponsor_rejected';
      if (status === 503) return classify503Join(text);
      return 'internal';
    }
    case 'issueInvitation': {
      const mapped = code !== undefined ? INVITATION_BODY_CODES[code] : undefined;
      if (mapped) return mapped;
      if (status === 503) {
        return code === 'network_not_started' || text.includes('not started')
          ? 'network_not_started'
          : 'service_unavailable';
      }
      return 'internal';
    }
    case 'cancelInvitation':
      if (status === 409) return 'not_issued';
      if (status === 503) return 'service_unavailable';
      return 'internal';
    case 'cancelJoin':
      if (status === 409) return 'not_pending';
      if (status === 503) return 'service_unavailable';
      return 'internal';
    case 'reset':
    case 'getState':
      return status === 503 ? 'service_unavailable' : 'internal';
    case 'switchSpace': {
      if (code === 'sponsor_upgrade_required') return 'sponsor_upgrade_required';
      if (code === 'unreadable_history_confirmation_required')
        return 'unreadable_history_confirmation_required';
      const common = classifyRedeemLike(status, text);
      if (common) return common;
      if (status === 409) {
        if (text.includes('first-time setup')) return 'not_setup';
        if (text.includes('still in flight')) return 'pending_migration';
        if (text.includes('locked')) return 'not_unlocked';
        if (text.includes('declined')) return 'sponsor_declined';
        if (text.includes('did not recognise') || text.includes('did not recognize'))
          return 'sponsor_rejected';
        return 'internal';
      }
      if (status === 503) return classify503Join(text);
      if (status === 500) {
        if (text.includes('corrupted ciphertext')) return 'invalid_ciphertext';
        if (text.includes('key material')) return 'corrupted_key_material';
        return 'internal';
      }
      return 'internal';
    }
  }
}

export function classifySetupError(operation: SetupOperation, error: unknown): SetupV2Error {
  const status = statusOf(error);
  const raw = rawTextOf(error);
  const kind = classifyKind(operation, status, raw.toLowerCase(), errorBodyOf(error)?.code);
  return new SetupV2Error(kind, raw, status);
}

async function guarded<T>(operation: SetupOperation, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    throw classifySetupError(operation, error);
  }
}


export interface SetupState {
  hasCompleted: boolean;
  currentInvitation: { code: string; expiresAtMs: number } | null;
  deviceName: string;
  rePairingRequired: boolean;
}

export type JoinResponse = { status: string; joinId: string } & Record<string, unknown>;

export const initializeSpace = (body: {
  passphrase: string;
  passphraseConfirm: string;
  deviceName?: string;
}) =>
  guarded('initialize', () =>
    daemonClient.callEnveloped<{ spaceId: string; selfDeviceId: string; fingerprint: string }>(() =>
      sdk.setupV2Initialize({ body, throwOnError: true }),
    ),
  );

export const issuePairingInvitation = () =>
  guarded('issueInvitation', () =>
    daemonClient.callEnveloped<{ code: string; expiresAtMs: number }>(() =>
      sdk.setupV2IssueInvitation({ throwOnError: true }),
    ),
  );

export const redeemInvitation = (code: string, passphrase: string) =>
  guarded('redeem', () =>
    daemonClient.callEnveloped<JoinResponse>(() =>
      sdk.setupV2Redeem({ body: { code: normalizeInvitationCode(code), passphrase }, throwOnError: true }),
    ),
  );

export const cancelInvitation = () =>
  guarded('cancelInvitation', async () => {
    await daemonClient.callSdk(() => sdk.setupV2Cancel({ throwOnError: true }));
  });

export const cancelJoinSpace = (joinId: string) =>
  guarded('cancelJoin', () =>
    daemonClient.callEnveloped<JoinResponse>(() =>
      sdk.setupV2CancelJoin({ body: { joinId }, throwOnError: true }),
    ),
  );

export const resetSetup = () =>
  guarded('reset', async () => {
    await daemonClient.callSdk(() => sdk.setupV2Reset({ throwOnError: true }));
  });

export const getSetupState = () =>
  guarded('getState', () =>
    daemonClient.callEnveloped<SetupState>(() => sdk.setupV2GetState({ throwOnError: true })),
  );

export const switchSpace = (args: {
  code: string;
  newPassphrase: string;
  preserveUnreadableHistory?: boolean;
}) =>
  guarded('switchSpace', () =>
    daemonClient.callEnveloped<JoinResponse>(() =>
      sdk.setupV2SwitchSpace({
        body: {
          code: normalizeInvitationCode(args.code),
          newPassphrase: args.newPassphrase,
          preserveUnreadableHistory: args.preserveUnreadableHistory ?? false,
        },
        throwOnError: true,
      }),
    ),
  );
