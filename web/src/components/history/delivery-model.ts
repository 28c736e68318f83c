/** How an entry's delivery view reads: its summary, labels and the resend error texts. */
import type { EntryDeliveryView, ResendEntryCommandError } from '@/api/clipboard-delivery';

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
