import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, failure, startDaemonHarness } from '@/test/daemon-harness';
import { isResendEntryError, resendEntry } from './clipboard-delivery';
import {
  fetchClipboardResourceText,
  filterToContentTypes,
  filterToTags,
  getResourceImageUrl,
  type Filter,
} from './clipboard-items';
import { DaemonApiError } from './daemon/errors';
import { cancelFileTransfer } from './file-transfer';
import { deriveListenUrl, isMobileSyncError, registerMobileDevice, updateMobileDevice } from './mobile-sync';
import { resetSpace, unlockSpaceWithPassphrase } from './security';

let harness: ReturnType<typeof startDaemonHarness>;
beforeEach(() => {
  harness = startDaemonHarness();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
});
afterEach(() => harness.stop());

describe('mobile sync', () => {
  it('maps a known code with its details', async () => {
    harness.answerWith(() =>
      failure(400, { code: 'USERNAME_TOO_SHORT', message: 'short', details: { min: 3, got: 1 } }),
    );
    const error = await registerMobileDevice({ label: 'Phone', username: 'a' }).catch((e: unknown) => e);
    expect(error).toEqual({ code: 'USERNAME_TOO_SHORT', min: 3, got: 1 });
    expect(isMobileSyncError(error)).toBe(true);
  });

  it('maps the daemon runtime being unavailable', async () => {
    harness.answerWith(() => failure(503, { code: 'runtime_unavailable', message: 'x' }));
    await expect(registerMobileDevice({ label: 'Phone' })).rejects.toEqual({ code: 'FACADE_UNAVAILABLE' });
  });

  it('passes an unknown code through as the daemon client error', async () => {
    harness.answerWith(() => failure(400, { code: 'SOMETHING_ELSE', message: 'x' }));
    const error = await registerMobileDevice({ label: 'Phone' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DaemonApiError);
    expect(isMobileSyncError(error)).toBe(false);
  });

  it('sends only label, username and password when updating a device', async () => {
    harness.answerWith(() => envelope({}));
    await updateMobileDevice({ deviceId: 'm/1', label: 'Phone', password: 'pw', extra: 1 } as never);
    expect(harness.sent[0]!.url.pathname).toBe('/mobile-sync/devices/m%2F1');
    expect(harness.sent[0]!.body).toEqual({ label: 'Phone', password: 'pw' });
  });

  it.each([
    [{ password: null }, '{"label":"Phone","username":"anna_1","password":null}'],
    [{}, '{"label":"Phone","username":"anna_1"}'],
    [{ password: ' pw ' }, '{"label":"Phone","username":"anna_1","password":" pw "}'],
  ])('carries the password choice %o into the body', async (choice, wire) => {
    harness.answerWith(() => envelope({}));
    await updateMobileDevice({ deviceId: 'm1', label: 'Phone', username: 'anna_1', ...choice });
    expect(JSON.stringify(harness.sent[0]!.body)).toBe(wire);
  });

  it.each([
    [{}, 'http://0.0.0.0:42720'],
    [{ lanAdvertiseIp: '192.0.2.4', lanPort: 5000 }, 'http://192.0.2.4:5000'],
  ])('derives the listen address of %o', (view, url) => {
    expect(deriveListenUrl(view)).toBe(url);
  });
});

describe('entry delivery', () => {
  it('sends null peers for all devices and maps known resend codes', async () => {
    harness.answerWith(() =>
      failure(409, {
        code: 'ENTRY_NOT_RESENDABLE',
        message: 'no',
        details: { entryId: 'e', reason: 'payloadLost' },
      }),
    );
    const error = await resendEntry({ entryId: 'e' }).catch((e: unknown) => e);
    expect(harness.sent[0]!.body).toEqual({ entryId: 'e', peers: null });
    expect(error).toEqual({ code: 'ENTRY_NOT_RESENDABLE', entryId: 'e', reason: 'payloadLost' });
    expect(isResendEntryError(error)).toBe(true);
  });

  it('turns a transport failure into DISPATCH with its message', async () => {
    harness.answerWith(() => {
      throw new TypeError('Failed to fetch');
    });
    await expect(resendEntry({ entryId: 'e', targetDeviceIds: ['d'] })).rejects.toEqual({
      code: 'DISPATCH',
      message: 'SDK request failed',
    });
  });
});

describe('clipboard items', () => {
  it.each([
    ['all', undefined, undefined],
    ['favorited', undefined, 'favorited'],
    ['text', 'text', undefined],
    ['image', undefined, 'image'],
    ['richtext', 'html', undefined],
    ['link', undefined, 'link'],
    ['code', undefined, 'code'],
    ['file', 'file', undefined],
  ] as [Filter, string | undefined, string | undefined][])(
    'filter %s gives types %s and tag %s',
    (filter, types, tag) => {
      expect(filterToContentTypes(filter)).toBe(types);
      expect(filterToTags(filter)).toBe(tag);
    },
  );

  const resource = { blobId: null, mimeType: 'text/plain', sizeBytes: 0, url: null, inlineData: null };

  it('decodes inline text as UTF-8 and fetches the rest', async () => {
    const inline = btoa(String.fromCharCode(...new TextEncoder().encode('héllo 世界')));
    await expect(fetchClipboardResourceText({ ...resource, inlineData: inline })).resolves.toBe('héllo 世界');
    harness.answerWith(() => new Response('from blob', { headers: { 'Content-Type': 'text/plain' } }));
    await expect(fetchClipboardResourceText({ ...resource, url: '/clipboard/blobs/b' })).resolves.toBe(
      'from blob',
    );
    await expect(fetchClipboardResourceText(resource)).rejects.toThrow(
      'Resource has neither inlineData nor url',
    );
  });

  it('prefers the resource URL, then a data URL, for images', () => {
    expect(getResourceImageUrl({ ...resource, url: '/x' })).toBe('/x');
    expect(getResourceImageUrl({ ...resource, mimeType: 'image/png', inlineData: 'AAA' })).toBe(
      'data:image/png;base64,AAA',
    );
    expect(getResourceImageUrl(resource)).toBeNull();
  });
});

describe('security', () => {
  it.each([
    [{ code: 'WRONG_PASSPHRASE', message: 'x' }, { code: 'WRONG_PASSPHRASE' }],
    [{ code: 'INTERNAL' }, { code: 'INTERNAL', message: 'unlock failed' }],
    [{ code: 'runtime_unavailable', message: 'x' }, { code: 'FACADE_UNAVAILABLE' }],
    [
      { code: 'weird', message: 'x' },
      { code: 'INTERNAL', message: '400 on /encryption/unlock-with-passphrase' },
    ],
  ])('maps an unlock failure %o to %o', async (body, mapped) => {
    harness.answerWith(() => failure(400, body));
    await expect(unlockSpaceWithPassphrase('pw')).rejects.toEqual(mapped);
  });

  it.each([
    [
      { code: 'STORAGE_FAILED', message: 'disk' },
      { code: 'STORAGE_FAILED', message: 'disk' },
    ],
    [{ code: 'KEY_MATERIAL_WIPE_FAILED' }, { code: 'KEY_MATERIAL_WIPE_FAILED', message: '' }],
    [{ code: 'runtime_unavailable' }, { code: 'FACADE_UNAVAILABLE' }],
  ])('maps a reset failure %o to %o', async (body, mapped) => {
    harness.answerWith(() => failure(500, body));
    await expect(resetSpace()).rejects.toEqual(mapped);
  });
});

describe('file transfer', () => {
  it('cancels a transfer as the local user', async () => {
    harness.answerWith(() => Response.json({}));
    await cancelFileTransfer('t 1');
    expect(harness.sent[0]!.url.pathname).toBe('/clipboard/cancel-transfer/t%201');
    expect(harness.sent[0]!.body).toEqual({ reason: 'local_user' });
  });
});
