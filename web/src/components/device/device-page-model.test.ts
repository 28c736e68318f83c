import { beforeAll, describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { hasOwnText } from '@/test/own-texts';
import { SUPPORTED_LANGUAGES } from '@/i18n/languages';
import { devicesPageEn } from '@/i18n/devices-page-texts.en';
import { connectionSummary, effectiveSelection, selectMobile, type Selection } from '@/hooks/useDevicesPage';
import {
  contentDirectionPatch,
  deriveBadgeKind,
  derivePeerStatusTone,
  directionOf,
  getDeviceIcon,
  localDeviceStatus,
  localRowTone,
  mobileTone,
  restoreDefaultsPatch,
  syncEnabledPatch,
} from './device-panel-model';
import { buildConnectUri } from '@/lib/mobileSyncConnectUri';
import { moveTarget } from './DeviceList';
import { resolveSetupGate } from '@/components/app/app-state';
import { classifyMobileFormError, translateMobileSyncError } from './mobile-sync-errors';
import {
  candidateHosts,
  connectCandidates,
  formatLocalDateTime,
  hostInUse,
  portPatch,
} from './mobile-sync-model';

// Pages load one language; these tests read all six.
beforeAll(() => i18n.loadLanguages([...SUPPORTED_LANGUAGES]));

const t = i18n.getFixedT('en-US');

describe('channel, tone and icon rules', () => {
  it.each([
    ['direct', false, 'lan', true, 'success'],
    ['direct', true, 'lan', false, 'off'],
    ['relay', false, 'relay', true, 'info'],
    ['relay', true, 'outOfLan', true, 'info'],
    ['offline', false, 'offline', true, 'off'],
    ['offline', true, 'outOfLan', false, 'off'],
    ['unknown', true, 'unknown', true, 'off'],
    ['carrier-pigeon', false, 'unknown', true, 'off'],
    [undefined, false, 'unknown', false, 'off'],
  ])(
    'channel %s, LAN-only %s: badge %s; connected %s: tone %s',
    (channel, lanOnly, badge, connected, tone) => {
      expect(deriveBadgeKind(channel, lanOnly)).toBe(badge);
      expect(derivePeerStatusTone(channel, connected)).toBe(tone);
    },
  );

  it('names each badge kind', () => {
    expect(
      ['lan', 'relay', 'offline', 'unknown', 'outOfLan'].map((k) => t(`devices.list.channel.${k}`)),
    ).toEqual(['Direct', 'Relayed', 'Disconnected', '—', 'Off local network']);
  });

  it.each([
    ['Android Tablet', 'phone'],
    ['Anna’s iPhone', 'phone'],
    ['iPad Pro', 'tablet'],
    ['Galaxy TABLET', 'tablet'],
    ['MacBook Air', 'laptop'],
    ['topcat', 'laptop'],
    ['Windows box', 'laptop'],
    ['Linux tower', 'desktop'],
    [undefined, 'desktop'],
    ['', 'desktop'],
  ])('%s gets the %s icon', (name, icon) => {
    expect(getDeviceIcon(name)).toBe(icon);
  });
});

describe('sync directions and the three patches', () => {
  const all = { text: true, image: true, link: true, file: true, codeSnippet: true, richText: true };
  it.each([
    [true, true, { text: true }, { text: true }, 'both'],
    [false, true, { text: true }, { text: true }, 'receive_only'],
    [true, false, { text: true }, { text: true }, 'send_only'],
    [true, true, { text: false }, { text: true }, 'receive_only'],
    [true, true, { text: false }, { text: false }, 'off'],
    [false, false, { text: true }, { text: true }, 'off'],
    [true, true, {}, {}, 'both'],
  ])('send %s receive %s with %o / %o shows %s', (send, receive, sendTypes, receiveTypes, shown) => {
    expect(directionOf('text', send, receive, sendTypes, receiveTypes)).toBe(shown);
  });

  it('the main switch sets both sides and leaves the types', () => {
    expect(syncEnabledPatch(false)).toEqual({ sendEnabled: false, receiveEnabled: false });
  });

  it.each([
    [
      true,
      true,
      { sendEnabled: false, receiveEnabled: true },
      { sendContentTypes: { text: true }, receiveContentTypes: { text: true }, sendEnabled: true },
    ],
    [
      false,
      true,
      { sendEnabled: false, receiveEnabled: false },
      { sendContentTypes: { text: false }, receiveContentTypes: { text: true }, receiveEnabled: true },
    ],
    [
      false,
      false,
      { sendEnabled: false, receiveEnabled: false },
      { sendContentTypes: { text: false }, receiveContentTypes: { text: false } },
    ],
    [
      true,
      false,
      { sendEnabled: true, receiveEnabled: true },
      { sendContentTypes: { text: true }, receiveContentTypes: { text: false } },
    ],
  ])('choosing send %s receive %s with %o sends %o', (send, receive, current, patch) => {
    expect(contentDirectionPatch('text', send, receive, current)).toEqual(patch);
  });

  it('restoring defaults turns everything on, code snippets included', () => {
    expect(restoreDefaultsPatch()).toEqual({
      sendEnabled: true,
      receiveEnabled: true,
      sendContentTypes: all,
      receiveContentTypes: all,
    });
  });
});

describe('the local status', () => {
  const relationship = (groupRelationship: string) => ({
    deviceId: 'me',
    displayName: 'Desk',
    isLocal: true,
    membership: 'active',
    groupRelationship,
    compatibility: 'compatible',
  });
  it.each([
    ['removed', 'unverifiable', 'removed', 'This device was removed'],
    ['active', 'unverifiable', 'recovery_required', 'Space recovery required'],
    ['active', 'pending_local_decision', 'removing', 'Removing device'],
    ['active', 'in_group', undefined, undefined],
  ])('membership %s, relationship %s: %s', (membership, group, kind, label) => {
    const status = localDeviceStatus(
      { localDeviceId: 'me', localMembership: membership, devices: [] },
      relationship(group),
      t,
    );
    expect(status?.kind).toBe(kind);
    expect(status?.label).toBe(label);
  });

  it.each([
    ['online', 'success'],
    ['paused', 'off'],
    ['unknown', 'off'],
    ['removed', 'warning'],
    ['recovery_required', 'warning'],
  ] as const)('a local row of kind %s has a %s dot', (kind, tone) => {
    expect(localRowTone(kind)).toBe(tone);
  });
});

describe('phones and the shared clock', () => {
  const now = 1_700_000_000_000;
  it.each([
    [now - 600_000, 'info'],
    [now - 600_001, 'off'],
    [now, 'info'],
    [null, 'off'],
  ])('seen at %s is %s', (seen, tone) => {
    expect(mobileTone(seen, now)).toBe(tone);
  });
});

describe('selection', () => {
  const rows = { peers: ['p1'], removed: ['r1'], mobile: ['m1'] };
  it.each<[Selection, Selection]>([
    [
      { kind: 'peer', id: 'p1' },
      { kind: 'peer', id: 'p1' },
    ],
    [{ kind: 'peer', id: 'gone' }, { kind: 'local' }],
    [
      { kind: 'removed', id: 'r1' },
      { kind: 'removed', id: 'r1' },
    ],
    [{ kind: 'removed', id: 'p1' }, { kind: 'local' }],
    [{ kind: 'mobile', id: 'new-phone' }, { kind: 'local' }],
    [{ kind: 'local' }, { kind: 'local' }],
  ])('%o shows %o', (stored, shown) => {
    expect(effectiveSelection(stored, rows)).toEqual(shown);
  });

  it('keeps a one-time credential only for the same phone', () => {
    const credential = {
      deviceId: 'm1',
      label: 'P',
      username: 'u',
      password: 'x',
      clientType: 'ios_shortcut',
    };
    const current: Selection = { kind: 'mobile', id: 'm1', pendingCredential: credential };
    expect(selectMobile(current, 'm1')).toBe(current);
    expect(selectMobile(current, 'm2')).toEqual({ kind: 'mobile', id: 'm2' });
    expect(selectMobile({ kind: 'local' }, 'm1')).toEqual({ kind: 'mobile', id: 'm1' });
  });

  it.each([
    ['ArrowDown', 0, 3, 1],
    ['ArrowDown', 2, 3, 2],
    ['ArrowUp', 0, 3, 0],
    ['ArrowUp', 2, 3, 1],
    ['Home', 2, 3, 0],
    ['End', 0, 3, 2],
    ['Enter', 0, 3, null],
    ['ArrowDown', 0, 0, null],
  ])('%s from row %i of %i goes to %s', (key, index, count, target) => {
    expect(moveTarget(key, index, count)).toBe(target);
  });
});

describe('the manual check summary', () => {
  const report = (errors: number) => ({ total: 3, online: 2, offline: 1, errors });
  it.each([
    ['complete', 0, 'success', ''],
    ['complete', 1, 'error', '1 could not be checked; connection status is unconfirmed'],
    [
      'list-failed',
      2,
      'error',
      '2 could not be checked; connection status is unconfirmed\nConnection check complete. Could not update the device list. Please try again.',
    ],
  ])('%s with %i errors is a %s toast', (status, errors, kind, description) => {
    expect(connectionSummary({ status, report: report(errors) }, t)).toEqual({
      kind,
      title: 'Checked 3 devices: 2 online, 1 offline',
      description,
    });
  });
  it('a failed check has no summary', () => {
    expect(connectionSummary({ status: 'failed' }, t)).toBeNull();
  });
});

describe('mobile-sync error texts', () => {
  it.each([
    [{ code: 'FACADE_UNAVAILABLE' }, 'Mobile sync is not enabled in this build'],
    [{ code: 'LAN_LISTENER_DISABLED' }, 'Enable the LAN listener first'],
    [{ code: 'DEVICE_NOT_FOUND' }, 'Device no longer exists; please refresh the list'],
    [{ code: 'INVALID_LAN_PARAMETER', reason: 'Port' }, 'Invalid LAN parameter: Port'],
    [{ code: 'SETTINGS_SAVE_FAILED', message: 'disk full' }, 'Failed to save settings: disk full'],
    [{ code: 'SETTINGS_LOAD_FAILED', message: 'x' }, 'Failed to load settings: x'],
    [{ code: 'ENDPOINT_INFO_FAILED', message: 'x' }, 'Failed to probe current LAN address: x'],
    [{ code: 'LAN_PROBE_FAILED', message: 'x' }, 'Failed to list network interfaces: x'],
    [{ code: 'PERSISTENCE_FAILED', message: 'x' }, 'Save failed: x'],
    [{ code: 'USERNAME_TAKEN' }, 'Error: USERNAME_TAKEN'],
    [{ code: 'USERNAME_TAKEN', message: 'taken' }, 'Error: taken'],
    [new Error('socket closed'), 'Error: socket closed'],
    ['plain', 'Error: plain'],
  ])('%o reads %j', (error, text) => {
    expect(translateMobileSyncError(t, error)).toBe(text);
  });

  it.each([
    [
      { code: 'USERNAME_TAKEN', username: 'anna_1' },
      'register',
      'username',
      'Username "anna_1" is already taken',
    ],
    [
      { code: 'USERNAME_TOO_SHORT', min: 6, got: 2 },
      'register',
      'username',
      'Username is too short (min 6 chars, got 2)',
    ],
    [{ code: 'LABEL_TOO_LONG', max: 64 }, 'edit', 'label', 'Device label is too long (max 64 chars)'],
    [{ code: 'PASSWORD_TOO_SHORT', min: 8 }, 'register', 'password', 'Password is too short (min 8 chars)'],
    [{ code: 'DEVICE_NOT_FOUND' }, 'edit', null, 'Device no longer exists; please refresh the list'],
    [{ code: 'DEVICE_NOT_FOUND' }, 'register', null, 'Error: DEVICE_NOT_FOUND'],
    [{ code: 'LAN_LISTENER_DISABLED' }, 'register', null, 'Enable the LAN listener first'],
    [{ code: 'LAN_LISTENER_DISABLED' }, 'edit', null, 'Error: LAN_LISTENER_DISABLED'],
    [{ code: 'QR_RENDER_FAILED', message: 'x' }, 'register', null, 'QR rendering failed: x'],
    [
      { code: 'NO_LAN_INTERFACE_AVAILABLE' },
      'register',
      null,
      expect.stringContaining('No usable LAN IPv4 address'),
    ],
    [{ code: 'SOMETHING_NEW' }, 'register', null, 'Error: SOMETHING_NEW'],
  ])('%o in %s goes under %s', (error, form, field, text) => {
    const classified = classifyMobileFormError(t, error, form as 'register' | 'edit');
    expect(classified).toEqual(
      field ? { kind: 'field', field, message: text } : { kind: 'form', message: text },
    );
  });
});

describe('phone addresses', () => {
  const interfaces = [
    { name: 'eth0', ipv4: '10.0.0.5' },
    { name: 'wlan0', ipv4: '192.168.1.20' },
    { name: 'eth0:1', ipv4: '10.0.0.5' },
  ];
  it('drops repeated addresses and appends an advertised one no interface has', () => {
    expect(candidateHosts(interfaces, '172.16.0.9')).toEqual([
      { address: '10.0.0.5', name: 'eth0' },
      { address: '192.168.1.20', name: 'wlan0' },
      { address: '172.16.0.9' },
    ]);
    expect(candidateHosts(interfaces, '192.168.1.20')).toHaveLength(2);
  });
  it.each([
    [null, '192.168.1.20', '192.168.1.20'],
    [null, null, '10.0.0.5'],
    ['172.16.0.9', '192.168.1.20', '172.16.0.9'],
  ])('picked %s, advertised %s: uses %s', (picked, advertised, used) => {
    expect(hostInUse(picked, candidateHosts(interfaces, advertised), advertised)).toBe(used);
  });
  it('uses 0.0.0.0 without candidates', () => {
    expect(hostInUse(null, [], null)).toBe('0.0.0.0');
  });
  it('puts the URL in use first, then the advertised one, each once', () => {
    const hosts = candidateHosts(interfaces, null);
    expect(connectCandidates('http://192.168.1.20:42720', 'http://phone.lan:42720', hosts, '42720')).toEqual([
      'http://192.168.1.20:42720',
      'http://phone.lan:42720',
      'http://10.0.0.5:42720',
    ]);
  });
  it('keeps the first 20 candidates of a machine with many interfaces, in their order', () => {
    const many = Array.from({ length: 30 }, (_, i) => ({ name: `br${i}`, ipv4: `10.1.0.${i + 1}` }));
    const hosts = candidateHosts(many, null);
    const candidates = connectCandidates('http://10.1.0.5:42720', 'http://phone.lan:42720', hosts, '42720');
    expect(candidates).toHaveLength(20);
    expect(candidates.slice(0, 4)).toEqual([
      'http://10.1.0.5:42720',
      'http://phone.lan:42720',
      'http://10.1.0.1:42720',
      'http://10.1.0.2:42720',
    ]);
    expect(candidates.at(-1)).toBe('http://10.1.0.19:42720');
    // What the panel hands the builder is a link the format accepts.
    expect(() => buildConnectUri(candidates, 'phone', 'secret')).not.toThrow();
  });
  it.each([
    ['0', 5000, 'invalid'],
    ['65536', 5000, 'invalid'],
    ['80.5', 5000, 'invalid'],
    ['-1', 5000, 'invalid'],
    ['abc', null, 'invalid'],
    ['', 5000, { lanPort: null }],
    ['  ', null, null],
    ['5000', 5000, null],
    ['65535', 5000, { lanPort: 65535 }],
    ['1', null, { lanPort: 1 }],
  ])('port text %j with %s saved sends %o', (text, saved, patch) => {
    expect(portPatch(text, saved)).toEqual(patch);
  });
  it('writes local time with a four-digit year', () => {
    expect(formatLocalDateTime(new Date(2026, 0, 5, 7, 3).getTime())).toBe('2026-01-05 07:03');
  });
});

function leafKeys(tree: object, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'object' && value !== null ? leafKeys(value, `${prefix}${key}.`) : [`${prefix}${key}`],
  );
}

describe('devices page texts', () => {
  const keys = leafKeys(devicesPageEn).filter((key) => !/_(one|few|many|other)$/.test(key));
  it.each(SUPPORTED_LANGUAGES)('%s has every text', (language) => {
    expect(keys.filter((key) => !hasOwnText(language, key))).toEqual([]);
  });
  it('counts members with plural forms', () => {
    expect(t('devices.panel.profile.memberCount', { count: 1 })).toBe('1 member');
    expect(i18n.getFixedT('ru-RU')('devices.panel.profile.memberCount', { count: 5 })).toBe('5 участников');
  });
});

describe('an invitation opened from the devices page', () => {
  const pending = {
    kind: 'invitation_pending' as const,
    code: '123456',
    expiresAtMs: 1,
    deviceName: 'Desk',
    completion: null,
  };
  it.each([
    ['ready', 'ready'],
    ['setup', 'setup'],
    [undefined, 'setup'],
  ] as const)('keeps a %s window as %s', (previous, gate) => {
    expect(resolveSetupGate(pending, true, previous)).toBe(gate);
  });
});
