import { describe, expect, it } from 'vitest';
import { deviceLabel, parseEntryDeliveryView, summarizeDelivery } from './delivery-model';

const target = (id: unknown, status: unknown = { tag: 'delivered' }) => ({
  targetDeviceId: id,
  targetDeviceName: null,
  status,
  reasonDetail: null,
  updatedAtMs: 1,
});

describe('the daemon delivery view as the page reads it', () => {
  it('keeps a well-formed view, reading an unknown failure reason as internal', () => {
    const view = parseEntryDeliveryView(
      {
        entryId: 'e-1',
        source: { tag: 'remote', deviceId: 'peer-123456789', deviceName: null },
        deliveries: [target('peer-1'), target('peer-2', { tag: 'failed', reason: 'cosmicRays' })],
      },
      'e-1',
    );
    expect(view.source).toEqual({ tag: 'remote', deviceId: 'peer-123456789', deviceName: null });
    expect(view.deliveries[1]!.status).toEqual({ tag: 'failed', reason: 'internal' });
    expect(summarizeDelivery(view)).toBe('partial');
    if (view.source.tag === 'remote')
      expect(deviceLabel(view.source.deviceName, view.source.deviceId)).toBe('peer-123…');
  });

  it.each([
    ['not an object', null, /not an object/],
    [
      'a remote source without a device id',
      { source: { tag: 'remote', deviceId: null }, deliveries: [] },
      /device id/,
    ],
    ['an unknown source', { source: { tag: 'elsewhere' }, deliveries: [] }, /unknown source/],
    ['no target list', { source: { tag: 'local' }, deliveries: null }, /target list/],
    ['a target without a device id', { source: { tag: 'local' }, deliveries: [target(null)] }, /target 0/],
    ['an unknown status', { source: { tag: 'local' }, deliveries: [target('p', { tag: 'lost' })] }, /status/],
  ])('refuses %s with an error naming the entry', (_name, answer, message) => {
    expect(() => parseEntryDeliveryView(answer, 'e-9')).toThrow(message);
    expect(() => parseEntryDeliveryView(answer, 'e-9')).toThrow(/e-9/);
  });
});
