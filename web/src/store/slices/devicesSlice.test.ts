import { configureStore } from '@reduxjs/toolkit';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import i18n, { SUPPORTED_LANGUAGES } from '@/i18n';
import { envelope, failure, startDaemonHarness, type SentRequest } from '@/test/daemon-harness';
import { hasOwnText } from '@/test/own-texts';
import {
  devicesSlice,
  fetchLocalDeviceInfo,
  fetchNetworkRecoveryStatus,
  fetchSpaceMembers,
  LOCAL_DEVICE_ERROR,
  membersFromPeerSnapshot,
  refreshDeviceConnections,
  requestNetworkRecovery,
  setSpaceMembers,
  SPACE_MEMBERS_ERROR,
  updateMemberSyncPreferences,
  type SpaceMember,
} from './devicesSlice';

const newStore = () => configureStore({ reducer: { devices: devicesSlice.reducer } });

const member = (peerId: string, extra: Partial<SpaceMember> = {}): SpaceMember => ({
  peerId,
  deviceName: peerId.toUpperCase(),
  pairingState: 'Trusted',
  lastSeenAtMs: null,
  connected: true,
  channel: 'direct',
  connectionAddress: '10.0.0.2:4000',
  ...extra,
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

let harness: ReturnType<typeof startDaemonHarness>;
beforeEach(() => {
  harness = startDaemonHarness(() => failure(404, { code: 'not_found', message: 'no route' }));
});
afterEach(() => harness.stop());

const calls = (path: string) => harness.sent.filter((r: SentRequest) => r.url.pathname === path).length;

describe('member list', () => {
  it('keeps the record objects of members a snapshot did not change', () => {
    const store = newStore();
    store.dispatch(setSpaceMembers([member('a'), member('b'), member('c')]));
    const [a, b, c] = store.getState().devices.spaceMembers;
    const snapshot = membersFromPeerSnapshot({
      peers: [a, { ...b, connected: false }, c].map((m) => ({ ...m, addresses: [], isPaired: true })),
    });
    store.dispatch(setSpaceMembers(snapshot!.map((m) => ({ ...m, lastSeenAtMs: null }))));
    const next = store.getState().devices.spaceMembers;
    expect(next[0]).toBe(a);
    expect(next[1]).not.toBe(b);
    expect(next[1]!.connected).toBe(false);
    expect(next[2]).toBe(c);
  });

  it('gives a peer without name, pairing state or channel the defaults', () => {
    expect(membersFromPeerSnapshot({ peers: [{ peerId: 'p', connected: true }] })).toEqual([
      {
        peerId: 'p',
        deviceName: '',
        pairingState: 'Trusted',
        lastSeenAtMs: null,
        connected: true,
        channel: 'unknown',
        connectionAddress: null,
      },
    ]);
  });

  it.each([[undefined], [null], [{}], [{ peers: 'x' }], ['text']])(
    'ignores a peers payload without its list (%j)',
    (payload) => {
      expect(membersFromPeerSnapshot(payload)).toBeNull();
    },
  );

  it('shows the skeleton only for an empty list, and keeps the list when a fetch fails', async () => {
    const store = newStore();
    const reply = deferred<Response>();
    harness.answerWith(() => reply.promise);
    const first = store.dispatch(fetchSpaceMembers());
    expect(store.getState().devices.spaceMembersLoading).toBe(true);
    reply.resolve(envelope([member('a')]));
    await first;
    harness.answerWith(() => failure(500, { code: 'internal', message: 'boom' }));
    const second = store.dispatch(fetchSpaceMembers());
    expect(store.getState().devices.spaceMembersLoading).toBe(false);
    await second;
    expect(store.getState().devices.spaceMembers).toEqual([member('a')]);
    expect(store.getState().devices.spaceMembersError).toBe(SPACE_MEMBERS_ERROR);
  });

  it('stores the local device failure as its text', async () => {
    const store = newStore();
    await store.dispatch(fetchLocalDeviceInfo());
    expect(store.getState().devices).toMatchObject({
      localDeviceLoading: false,
      localDeviceError: LOCAL_DEVICE_ERROR,
    });
  });

  it.each(SUPPORTED_LANGUAGES)(
    'both failures read in %s, each language in its own words',
    async (language) => {
      await i18n.loadLanguages([...SUPPORTED_LANGUAGES]);
      const t = i18n.getFixedT(language);
      for (const key of [LOCAL_DEVICE_ERROR, SPACE_MEMBERS_ERROR]) {
        expect(hasOwnText(language, key)).toBe(true);
        if (language !== 'zh-CN') expect(t(key)).not.toBe(i18n.getFixedT('zh-CN')(key));
      }
    },
  );
});

describe('connection check', () => {
  it('lets a manual request join an automatic check and skips a second manual one', async () => {
    const probe = deferred<Response>();
    harness.answerWith((r) => {
      if (r.url.pathname === '/presence/refresh') return probe.promise;
      return envelope([member('a')]);
    });
    const store = newStore();
    const automatic = store.dispatch(refreshDeviceConnections());
    const manual = store.dispatch(refreshDeviceConnections('manual'));
    expect(store.getState().devices.connectionRefreshTrigger).toBe('manual');
    const skipped = store.dispatch(refreshDeviceConnections('manual'));
    const report = { total: 1, online: 1, offline: 0, errors: 0 };
    probe.resolve(envelope(report));
    const [a, m, s] = await Promise.all([automatic, manual, skipped]);
    expect(a.payload).toEqual({ status: 'complete', report });
    expect(m.payload).toEqual({ status: 'complete', report });
    expect((s.meta as { condition?: boolean }).condition).toBe(true);
    expect(calls('/presence/refresh')).toBe(1);
    expect(store.getState().devices.connectionRefresh).toEqual({ status: 'complete', report });
    expect(store.getState().devices.spaceMembers).toEqual([member('a')]);
  });

  it('reports a failed list with the probe report and a failed probe as failed', async () => {
    const report = { total: 2, online: 1, offline: 1, errors: 0 };
    harness.answerWith((r) =>
      r.url.pathname === '/presence/refresh'
        ? envelope(report)
        : failure(500, { code: 'internal', message: 'x' }),
    );
    const store = newStore();
    await store.dispatch(refreshDeviceConnections());
    expect(store.getState().devices.connectionRefresh).toEqual({ status: 'list-failed', report });
    harness.answerWith(() => failure(503, { code: 'unavailable', message: 'x' }));
    await store.dispatch(refreshDeviceConnections('manual'));
    expect(store.getState().devices.connectionRefresh).toEqual({ status: 'failed' });
  });
});

describe('network recovery', () => {
  it('discards a status that arrives after a newer request was sent', async () => {
    const status = deferred<Response>();
    harness.answerWith((r) =>
      r.method === 'GET' ? status.promise : envelope({ phase: 'recovering', retryable: false }),
    );
    const store = newStore();
    const older = store.dispatch(fetchNetworkRecoveryStatus());
    await store.dispatch(requestNetworkRecovery());
    status.resolve(envelope({ phase: 'idle', retryable: true }));
    await older;
    expect(store.getState().devices.networkRecovery).toEqual({ phase: 'recovering', retryable: false });
    expect(store.getState().devices.networkRecoveryRequestId).toBeNull();
  });
});

describe('member sync preferences', () => {
  const all = { text: true, image: true, link: true, file: true, codeSnippet: true, richText: true };
  const prefs = { sendEnabled: true, receiveEnabled: true, sendContentTypes: all, receiveContentTypes: all };

  async function withStored() {
    const store = newStore();
    harness.answerWith(() => envelope(prefs));
    await store.dispatch({
      type: 'devices/fetchMemberSyncPreferences/fulfilled',
      payload: { deviceId: 'd', preferences: prefs },
    });
    return store;
  }

  it('shows a change at once and keeps the record when the daemon confirms it', async () => {
    const store = await withStored();
    const confirmed = { ...prefs, sendEnabled: false, sendContentTypes: { ...all, image: false } };
    harness.answerWith((r) => (r.method === 'PATCH' ? envelope(null) : envelope(confirmed)));
    const change = store.dispatch(
      updateMemberSyncPreferences({
        deviceId: 'd',
        patch: { sendEnabled: false, sendContentTypes: { image: false } },
      }),
    );
    const optimistic = store.getState().devices.memberSyncPreferences.d!;
    expect(optimistic).toEqual(confirmed);
    expect(store.getState().devices.memberSyncPreferencesLoading.d).toBe(false);
    await change;
    expect(store.getState().devices.memberSyncPreferences.d).toBe(optimistic);
  });

  it('keeps the optimistic value when the change fails', async () => {
    const store = await withStored();
    harness.answerWith(() => failure(500, { code: 'internal', message: 'x' }));
    const result = await store.dispatch(
      updateMemberSyncPreferences({ deviceId: 'd', patch: { receiveEnabled: false } }),
    );
    expect(result.payload).toBe('Failed to update member sync preferences');
    expect(store.getState().devices.memberSyncPreferences.d!.receiveEnabled).toBe(false);
  });
});
