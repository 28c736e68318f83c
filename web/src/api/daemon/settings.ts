import * as sdk from '../generated/sdk.gen';
import { daemonClient } from './client';
import { errorBodyOf } from './errors';

export type SettingsDto = Record<string, unknown> & {
  general?: Record<string, unknown>;
};

type Section = Record<string, unknown>;

export interface SettingsPatchInput {
  general?: Section;
  sync?: Section;
  retentionPolicy?: Section;
  security?: Section;
  pairing?: Section;
  keyboardShortcuts?: Record<string, unknown>;
  fileSync?: Section;
  network?: Section;
  quickPanel?: Section;
}

const GENERAL_FIELDS = [
  'startupMode',
  'restoreLastEntryOnStartup',
  'autoCheckUpdate',
  'autoDownloadUpdate',
  'theme',
  'themeColor',
  'themeColorLight',
  'themeColorDark',
  'themeOverridesLight',
  'themeOverridesDark',
  'language',
  'deviceName',
  'updateChannel',
  'telemetryEnabled',
  'usageAnalyticsEnabled',
  'debugMode',
];
const SYNC_FIELDS = ['syncEnabled', 'autoSyncEnabled', 'syncFrequency', 'contentTypes', 'syncOnRestore'];
const RETENTION_FIELDS = ['enabled', 'rules', 'skipPinned', 'evaluation'];
const SECURITY_FIELDS = ['encryptionEnabled', 'autoUnlockEnabled'];
const PAIRING_FIELDS = ['stepTimeout', 'userVerificationTimeout', 'sessionTimeout', 'maxRetries'];
const FILE_SYNC_FIELDS = [
  'fileSyncEnabled',
  'smallFileThreshold',
  'maxFileSize',
  'fileCacheQuotaPerDevice',
  'fileRetentionHours',
  'fileAutoCleanup',
  'autoSaveDir',
];

function pick(section: Section, fields: readonly string[]): Section {
  const out: Section = {};
  for (const field of fields) {
    if (field in section && section[field] !== undefined) out[field] = section[field];
  }
  return out;
}

/** Only the fields the daemon accepts here; never start-at-login or a passphrase. */
export function shapeSettingsPatch(input: SettingsPatchInput): Record<string, unknown> {
  const patch: Record<string, unknown> = {};
  if (input.general) patch.general = pick(input.general, GENERAL_FIELDS);
  if (input.sync) patch.sync = pick(input.sync, SYNC_FIELDS);
  if (input.retentionPolicy) patch.retentionPolicy = pick(input.retentionPolicy, RETENTION_FIELDS);
  if (input.security) patch.security = pick(input.security, SECURITY_FIELDS);
  if (input.pairing) patch.pairing = pick(input.pairing, PAIRING_FIELDS);
  if (input.keyboardShortcuts) patch.keyboardShortcuts = { shortcuts: input.keyboardShortcuts };
  if (input.fileSync) patch.fileSync = pick(input.fileSync, FILE_SYNC_FIELDS);
  if (input.network) {
    const rest: Section = {};
    for (const [key, value] of Object.entries(input.network)) {
      if (key !== 'customRelayUrls' && value !== undefined) rest[key] = value;
    }
    if (Object.keys(rest).length > 0) patch.network = rest;
  }
  if (input.quickPanel) patch.quickPanel = { ...input.quickPanel };
  return patch;
}

export function getSettings(): Promise<SettingsDto> {
  return daemonClient.callEnveloped(() => sdk.getSettings({ throwOnError: true }));
}

export async function updateSettings(
  input: SettingsPatchInput,
): Promise<{ success: boolean; restartRequired: boolean }> {
  const reply = await daemonClient.callEnveloped<{ success: boolean; restartRequired: boolean }>(() =>
    sdk.updateSettings({ body: shapeSettingsPatch(input), throwOnError: true }),
  );
  return { success: reply.success, restartRequired: reply.restartRequired };
}

export function getCustomRelays(): Promise<unknown[]> {
  return daemonClient.callEnveloped(() => sdk.getCustomRelays({ throwOnError: true }));
}

export type CustomRelayMutationErrorKind =
  'invalidUrl' | 'duplicate' | 'notFound' | 'credentialDeleteRequiresSeparateStep';

export class CustomRelayMutationError extends Error {
  readonly kind: CustomRelayMutationErrorKind;
  constructor(kind: CustomRelayMutationErrorKind) {
    super(`Custom relay mutation rejected: ${kind}`);
    this.name = 'CustomRelayMutationError';
    this.kind = kind;
  }
}

const RELAY_CODES: Record<string, CustomRelayMutationErrorKind> = {
  custom_relay_invalid_url: 'invalidUrl',
  custom_relay_duplicate: 'duplicate',
  custom_relay_not_found: 'notFound',
  custom_relay_credential_delete_requires_separate_step: 'credentialDeleteRequiresSeparateStep',
};

export function mapCustomRelayError(error: unknown): unknown {
  const code =
    typeof error === 'string' && error.startsWith('custom_relay_') ? error : errorBodyOf(error)?.code;
  const kind = code !== undefined ? RELAY_CODES[code] : undefined;
  return kind ? new CustomRelayMutationError(kind) : error;
}

export async function mutateCustomRelay(mutation: Record<string, unknown>): Promise<unknown> {
  try {
    return await daemonClient.callEnveloped(() =>
      sdk.mutateCustomRelay({ body: mutation, throwOnError: true }),
    );
  } catch (error) {
    throw mapCustomRelayError(error);
  }
}

export type RelayProbeOutcome =
  | { kind: 'success'; latencyMs: number }
  | { kind: 'invalidUrl' | 'dns' | 'tls' | 'handshake' | 'other'; message: string }
  | { kind: 'timeout' };

export async function probeRelayUrl(url: string, credential: unknown): Promise<RelayProbeOutcome> {
  const reply = await daemonClient.callEnveloped<{ tag: string; latencyMs?: number; message?: string }>(() =>
    sdk.probeRelayUrl({ body: { url, credential }, throwOnError: true }),
  );
  switch (reply.tag) {
    case 'success':
      return { kind: 'success', latencyMs: reply.latencyMs ?? 0 };
    case 'timeout':
      return { kind: 'timeout' };
    case 'invalidUrl':
    case 'dns':
    case 'tls':
    case 'handshake':
      return { kind: reply.tag, message: reply.message ?? '' };
    default:
      return { kind: 'other', message: reply.message ?? '' };
  }
}
