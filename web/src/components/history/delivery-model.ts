/** How an entry's delivery view reads: its summary, labels and the resend error texts. */
import type { DeliveryStatus, EntryDeliveryView, ResendEntryCommandError } from '@/api/clipboard-delivery';

export type DeliverySummary =
  'synced' | 'syncing' | 'partial' | 'failed' | 'waiting' | 'superseded' | 'pending';

export function summarizeDelivery(view: EntryDeliveryView | null | undefined): DeliverySummary | null {
  if (!view || view.source.tag === 'historical' || view.deliveries.length === 0) return null;
  const tags = view.deliveries.map((target) => target.status.tag);
  const all = (test: (tag: string) => boolean) => tags.every(test);
  const any = (tag: string) => tags.includes(tag as never);
  if (all((tag) => tag === 'delivered' || tag === 'duplicate')) return 'synced';
  if (all((tag) => tag === 'failed')) return 'failed';
  if (any('failed')) return 'partial';
  if (all((tag) => tag === 'superseded')) return 'superseded';
  if (any('superseded')) return 'partial';
  if (any('unreachable') && any('delivered')) return 'partial';
  if (all((tag) => tag === 'unreachable')) return 'waiting';
  if (any('delivered') && any('pending')) return 'syncing';
  if (any('unreachable')) return 'waiting';
  return 'pending';
}

const STATUS_TAGS = new Set(['pending', 'delivered', 'duplicate', 'unreachable', 'superseded', 'failed']);
const FAILURE_REASONS = new Set(['localPolicy', 'peerRejected', 'peerIncompatible', 'io', 'internal']);

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const optionalText = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/**
 * The daemon's delivery view, checked before anything renders it: a view this page cannot read
 * (a remote source or a target without a device id, an unknown status) is refused with an error
 * that says what is wrong, instead of failing later inside the badge. An unknown failure reason
 * reads as an internal one.
 */
export function parseEntryDeliveryView(value: unknown, entryId: string): EntryDeliveryView {
  const fail = (what: string): never => {
    throw new Error(`malformed delivery view for ${entryId}: ${what}`);
  };
  if (!isRecord(value)) return fail('not an object');
  const source = isRecord(value.source) ? value.source : fail('no source');
  let parsedSource: EntryDeliveryView['source'];
  if (source.tag === 'local' || source.tag === 'historical') parsedSource = { tag: source.tag };
  else if (source.tag === 'remote') {
    if (typeof source.deviceId !== 'string' || source.deviceId === '')
      return fail('remote source without a device id');
    parsedSource = { tag: 'remote', deviceId: source.deviceId, deviceName: optionalText(source.deviceName) };
  } else return fail(`unknown source ${String(source.tag)}`);
  if (!Array.isArray(value.deliveries)) return fail('no target list');
  const deliveries = value.deliveries.map((target, index) => {
    if (!isRecord(target) || typeof target.targetDeviceId !== 'string' || target.targetDeviceId === '')
      return fail(`target ${index} without a device id`);
    const status = isRecord(target.status) ? target.status : fail(`target ${index} without a status`);
    if (typeof status.tag !== 'string' || !STATUS_TAGS.has(status.tag))
      return fail(`target ${index} with an unknown status`);
    const parsedStatus = (
      status.tag === 'failed'
        ? {
            tag: 'failed',
            reason:
              typeof status.reason === 'string' && FAILURE_REASONS.has(status.reason)
                ? status.reason
                : 'internal',
          }
        : { tag: status.tag }
    ) as DeliveryStatus;
    return {
      targetDeviceId: target.targetDeviceId,
      targetDeviceName: optionalText(target.targetDeviceName),
      status: parsedStatus,
      reasonDetail: optionalText(target.reasonDetail),
      updatedAtMs: typeof target.updatedAtMs === 'number' ? target.updatedAtMs : null,
    };
  });
  return {
    entryId: typeof value.entryId === 'string' ? value.entryId : entryId,
    source: parsedSource,
    deliveries,
  };
}

export function shortId(id: string): string {
  return id.length <= 10 ? id : `${id.slice(0, 8)}…`;
}

export function deviceLabel(name: string | null | undefined, id: string): string {
  return name && name.trim() !== '' ? name : shortId(id);
}

/** A target still worth a resend: anything not delivered. */
export function targetResendable(tag: string): boolean {
  return tag === 'failed' || tag === 'unreachable' || tag === 'superseded' || tag === 'pending';
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

export function resendErrorText(error: unknown, entryId: string, t: Translate): string {
  const record = (
    typeof error === 'object' && error !== null ? error : {}
  ) as Partial<ResendEntryCommandError> & Record<string, unknown>;
  const entryIdShort = shortId(typeof record.entryId === 'string' ? record.entryId : entryId);
  switch (record.code) {
    case 'SYNCHRONIZATION_DISABLED':
      return t('delivery.resend.error.synchronizationDisabled');
    case 'ENTRY_NOT_FOUND':
      return t('delivery.resend.error.entryNotFound', { entryIdShort });
    case 'ENTRY_NOT_RESENDABLE':
      if (record.reason === 'remoteOrigin' || record.reason === 'payloadLost')
        return t(`delivery.resend.error.notResendable.${record.reason}`, { entryIdShort });
      break;
    case 'TARGET_NOT_TRUSTED':
      return t('delivery.resend.error.targetNotTrusted', { device: String(record.deviceId ?? '') });
    case 'NO_ELIGIBLE_TARGETS':
      return t('delivery.resend.error.noEligibleTargets');
  }
  const message =
    typeof record.message === 'string'
      ? record.message
      : error instanceof Error
        ? error.message
        : String(error);
  return t('delivery.resend.error.internal', { message });
}
