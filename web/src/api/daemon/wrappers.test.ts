import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, failure, startDaemonHarness } from '@/test/daemon-harness';
import { getEntryDetail, getClipboardEntryResource, restoreClipboardEntry } from './clipboard';
import { DaemonApiError } from './errors';
import { getChangePassphraseErrorCode } from './encryption';
import { getBlobImageObjectUrl } from './image-cache';
import { deviceGroupChoicesFailure, getDeviceGroupChoices, updateMemberSyncPreferences } from './members';
import { buildSearchQuery } from './search';
import {
  CustomRelayMutationError,
  mapCustomRelayError,
  mutateCustomRelay,
  probeRelayUrl,
  updateSettings,
} from './settings';
import { normalizeInvitationCode } from '@/components/device/invitation-code';
import { classifySetupError, redeemInvitation, SetupV2Error, switchSpace } from './setup';

let harness: ReturnType<typeof startDaemonHarness>;
beforeEach(() => {
  harness = startDaemonHarness();
});
afterEach(() => harness.stop());

const apiError = (status: number, body: Record<string, unknown>) =>
  new DaemonApiError('INTERNAL_ERROR', `${status} on /v2/setup/x`, body);

describe('settings', () => {
  it('never sends start-at-login or a passphrase, and drops a network section of only relay URLs', async () => {
    harness.answerWith(() => envelope({ success: true, restartRequired: false }));
    await updateSettings({
      general: { autoStart: true, language: 'en-US' },
      security: { passphrase: 'p', autoUnlockEnabled: true },
      network: { customRelayUrls: ['x'] },
      keyboardShortcuts: { open: { key: 'K' } },
    });
    expect(harness.sent[0]!.body).toEqual({
      general: { language: 'en-US' },
      security: { autoUnlockEnabled: true },
      keyboardShortcuts: { shortcuts: { open: { key: 'K' } } },
    });
  });

  it.each([
    ['custom_relay_invalid_url', 'invalidUrl'],
    ['custom_relay_duplicate', 'duplicate'],
    ['custom_relay_not_found', 'notFound'],
    ['custom_relay_credential_delete_requires_separate_step', 'credentialDeleteRequiresSeparateStep'],
  ])('maps the relay error %s to %s', async (code, kind) => {
    harness.answerWith(() => failure(400, { code, message: 'no' }));
    const error = await mutateCustomRelay({ op: 'add' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CustomRelayMutationError);
    expect(error).toMatchObject({ kind, message: `Custom relay mutation rejected: ${kind}` });
  });

  it('maps a relay code given as text and passes other failures unchanged', () => {
    expect(mapCustomRelayError('custom_relay_duplicate')).toMatchObject({ kind: 'duplicate' });
    const other = new DaemonApiError('INTERNAL_ERROR', '500 on /settings/custom-relays', { code: 'x' });
    expect(mapCustomRelayError(other)).toBe(other);
  });

  it.each([
    [
      { tag: 'success', latencyMs: 12 },
      { kind: 'success', latencyMs: 12 },
    ],
    [
      { tag: 'dns', message: 'nx' },
      { kind: 'dns', message: 'nx' },
    ],
    [{ tag: 'timeout' }, { kind: 'timeout' }],
  ])('re-tags the probe outcome %o', async (reply, expected) => {
    harness.answerWith(() => envelope(reply));
    await expect(probeRelayUrl('wss://r', null)).resolves.toEqual(expected);
  });
});

describe('setup', () => {
  it.each([
    ['123 456', '123-456'],
    ['123-456', '123-456'],
    ['12345', '12345'],
    ['abc def', 'abc def'],
  ])('normalises the invitation code %j to %j', (input, output) => {
    expect(normalizeInvitationCode(input)).toBe(output);
  });

  it('sends the normalised code when redeeming', async () => {
    harness.answerWith(() => envelope({ status: 'pending', joinId: 'j' }));
    await redeemInvitation('123 456', 'pw');
    expect(harness.sent[0]!.body).toEqual({ code: '123-456', passphrase: 'pw' });
  });

  it('defaults preserveUnreadableHistory to false when switching space', async () => {
    harness.answerWith(() => envelope({ status: 'active', joinId: 'j' }));
    await switchSpace({ code: '111222', newPassphrase: 'n' });
    expect(harness.sent[0]!.body).toEqual({
      code: '111-222',
      newPassphrase: 'n',
      preserveUnreadableHistory: false,
    });
  });

  it('turns a redeem 404 "Invitation expired" into invitation_expired', async () => {
    harness.answerWith(() => failure(404, { code: 'not_found', message: 'Invitation expired' }));
    const error = await redeemInvitation('123456', 'pw').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SetupV2Error);
    expect(error).toMatchObject({ kind: 'invitation_expired', raw: 'Invitation expired', httpStatus: 404 });
    expect((error as Error).message).toBe('invitation_expired: Invitation expired');
  });

  it.each([
    ['initialize', 400, { message: 'Device name is required' }, 'device_name_required'],
    ['initialize', 400, { message: 'mismatch' }, 'passphrase_mismatch'],
    ['initialize', 409, { message: 'Setup already completed' }, 'already_setup'],
    ['initialize', 409, { message: 'exists' }, 'already_initialized'],
    ['initialize', 418, { message: '?' }, 'internal'],
    ['redeem', 500, { code: 'sponsor_upgrade_required', message: 'x' }, 'sponsor_upgrade_required'],
    ['redeem', 404, { message: 'unknown code' }, 'invitation_not_found'],
    ['redeem', 409, { message: 'Sponsor declined' }, 'sponsor_declined'],
    ['redeem', 409, { message: 'nope' }, 'sponsor_rejected'],
    ['redeem', 503, { message: 'request timed out' }, 'timeout'],
    ['redeem', 503, { message: 'Connection lost' }, 'connection_lost'],
    ['redeem', 503, { message: 'sponsor offline' }, 'sponsor_unreachable'],
    ['redeem', 503, { message: 'busy' }, 'service_unavailable'],
    ['issueInvitation', 500, { code: 'invitation_directory_rejected' }, 'directory_rejected'],
    ['issueInvitation', 503, { code: 'network_not_started' }, 'network_not_started'],
    ['issueInvitation', 503, { message: 'network not started yet' }, 'network_not_started'],
    ['issueInvitation', 503, { message: 'busy' }, 'service_unavailable'],
    ['cancelInvitation', 409, {}, 'not_issued'],
    ['cancelJoin', 409, {}, 'not_pending'],
    ['reset', 503, {}, 'service_unavailable'],
    ['getState', 500, {}, 'internal'],
    [
      'switchSpace',
      409,
      { code: 'unreadable_history_confirmation_required', message: 'locked' },
      'unreadable_history_confirmation_required',
    ],
    ['switchSpace', 409, { message: 'Complete first-time setup' }, 'not_setup'],
    ['switchSpace', 409, { message: 'migration still in flight' }, 'pending_migration'],
    ['switchSpace', 409, { message: 'space is locked' }, 'not_unlocked'],
    ['switchSpace', 409, { message: 'sponsor did not recognize you' }, 'sponsor_rejected'],
    ['switchSpace', 409, { message: 'other' }, 'internal'],
    ['switchSpace', 500, { message: 'corrupted ciphertext' }, 'invalid_ciphertext'],
    ['switchSpace', 500, { message: 'bad key material' }, 'corrupted_key_material'],
  ] as const)('%s failing with %i %o is %s', (operation, status, body, kind) => {
    expect(classifySetupError(operation, apiError(status, body)).kind).toBe(kind);
  });

  it('classifies a failure without a status as internal, using its message', () => {
    const error = classifySetupError('redeem', new TypeError('Failed to fetch'));
    expect(error).toMatchObject({ kind: 'internal', raw: 'Failed to fetch', httpStatus: undefined });
  });
});

describe('clipboard', () => {
  it('resolves a missing entry detail or resource to null', async () => {
    harness.answerWith(() => failure(404, { code: 'not_found', message: 'gone' }));
    await expect(getEntryDetail('e1')).resolves.toBeNull();
    await expect(getClipboardEntryResource('e1')).resolves.toBeNull();
  });

  it('passes other failures on', async () => {
    harness.answerWith(() => failure(410, { code: 'payload_gone', message: 'gone' }));
    await expect(getEntryDetail('e1')).rejects.toMatchObject({ code: 'PAYLOAD_UNAVAILABLE' });
  });

  it.each([
    [{ filePathsOnly: true, plainOnly: true }, 'file_paths=true'],
    [{ plainOnly: true }, 'plain=true'],
    [{}, ''],
  ])('restores with %o as query %j', async (options, query) => {
    await restoreClipboardEntry('e1', options);
    const params = new URLSearchParams(harness.sent[0]!.url.search);
    params.delete('auth');
    expect(params.toString()).toBe(query);
    expect(harness.sent[0]!.url.pathname).toBe('/clipboard/restore/e1');
  });
});

describe('search', () => {
  it('always sends the query and only non-empty filters', () => {
    expect(
      buildSearchQuery({ query: '', tags: [], contentTypes: ['text'], timePreset: '', limit: 20 }),
    ).toEqual({
      query: '',
      contentTypes: ['text'],
      limit: 20,
    });
  });
});

describe('encryption and members', () => {
  it.each([
    [
      new DaemonApiError('INTERNAL_ERROR', '400 on /encryption/passphrase', { code: 'SPACE_LOCKED' }),
      'SPACE_LOCKED',
    ],
    [new DaemonApiError('INTERNAL_ERROR', '400 on /encryption/passphrase', { code: 'other' }), null],
    [new Error('x'), null],
  ])('change-passphrase code of %o is %s', (error, code) => {
    expect(getChangePassphraseErrorCode(error)).toBe(code);
  });

  it('writes the preferences and reads them back', async () => {
    harness.answerWith(({ method }) =>
      method === 'PATCH' ? Response.json({}) : envelope({ sendEnabled: false, receiveEnabled: true }),
    );
    await expect(updateMemberSyncPreferences('d1', { sendEnabled: false })).resolves.toEqual({
      sendEnabled: false,
      receiveEnabled: true,
    });
    expect(harness.sent.map((r) => r.method)).toEqual(['PATCH', 'GET']);
  });

  it('fills omitted fields of a pending join with null', async () => {
    harness.answerWith(() => envelope({ deviceTrust: { currentJoin: { status: 'pending', joinId: 'j' } } }));
    const choices = await getDeviceGroupChoices();
    expect(choices.deviceTrust.currentJoin).toEqual({
      status: 'pending',
      joinId: 'j',
      targetSpaceId: null,
      sponsorDeviceId: null,
      sponsorIdentityFingerprint: null,
    });
  });

  it.each([
    [{ code: 'device_group_choices_unlock_required' }, 'unlock_required'],
    [{ code: 'device_group_choices_recovery_required' }, 'recovery_required'],
    [{ code: 'other' }, 'unavailable'],
  ])('classifies a choices failure %o as %s', (body, kind) => {
    expect(deviceGroupChoicesFailure(new DaemonApiError('INTERNAL_ERROR', '409 on /x', body))).toBe(kind);
  });

  it('classifies an aborted choices query as unavailable', () => {
    expect(deviceGroupChoicesFailure(new DOMException('aborted', 'AbortError'))).toBe('unavailable');
  });
});

describe('image cache', () => {
  it('releases the least recently used object URL when the 129th image is cached', async () => {
    let n = 0;
    const created: string[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
      const url = `blob:${++n}`;
      created.push(url);
      return url;
    });
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    harness.answerWith(() => new Response(new Uint8Array([1]), { headers: { 'Content-Type': 'image/png' } }));
    for (let i = 0; i < 128; i++) await getBlobImageObjectUrl(`/clipboard/thumbnails/${i}`);
    expect(revoke).not.toHaveBeenCalled();
    await getBlobImageObjectUrl('/clipboard/thumbnails/0'); // a hit makes #0 the most recent
    await getBlobImageObjectUrl('/clipboard/thumbnails/128');
    expect(revoke).toHaveBeenCalledWith('blob:2');
  });

  it('shares one fetch between concurrent callers and caches nothing on failure', async () => {
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    harness.answerWith(() => new Response('', { status: 500 }));
    const [a, b] = await Promise.all([getBlobImageObjectUrl('/p'), getBlobImageObjectUrl('/p')]);
    expect([a, b]).toEqual([null, null]);
    expect(harness.sent).toHaveLength(1);
    harness.answerWith(() => new Response(new Uint8Array([1])));
    await expect(getBlobImageObjectUrl('/p')).resolves.toBe('blob:x');
  });
});

describe('encryption status in the store', () => {
  it('reads GET /encryption/state and can be overridden after setup', async () => {
    const { configureStore } = await import('@reduxjs/toolkit');
    const { appApi, overrideEncryptionStatus } = await import('./app-api');
    const store = configureStore({
      reducer: { [appApi.reducerPath]: appApi.reducer },
      middleware: (getDefault) => getDefault().concat(appApi.middleware),
    });
    harness.answerWith(() => envelope({ initialized: false, sessionReady: true }));
    const result = await store.dispatch(appApi.endpoints.getEncryptionSessionStatus.initiate());
    expect(result.data).toEqual({ initialized: false, session_ready: true });
    await store.dispatch(overrideEncryptionStatus({ initialized: true, session_ready: true }));
    expect(appApi.endpoints.getEncryptionSessionStatus.select()(store.getState()).data).toEqual({
      initialized: true,
      session_ready: true,
    });
  });

  it('turns a failure into a query error with its message', async () => {
    const { configureStore } = await import('@reduxjs/toolkit');
    const { appApi } = await import('./app-api');
    const store = configureStore({
      reducer: { [appApi.reducerPath]: appApi.reducer },
      middleware: (getDefault) => getDefault().concat(appApi.middleware),
    });
    harness.answerWith(() => failure(423, { code: 'locked', message: 'locked' }));
    const result = await store.dispatch(appApi.endpoints.getEncryptionSessionStatus.initiate());
    expect(result.error).toEqual({ message: '423 on /encryption/state' });
  });
});
