/** Resending an entry to every peer or to one, never twice at once across the page's views. */
import { useCallback, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { resendEntry } from '@/api/clipboard-delivery';
import { resendErrorText } from '@/components/history/delivery-model';
import { toast } from '@/components/ui/toast-store';
import { createLogger } from '@/lib/logger';
import { pageServices } from '@/services/registry';

const log = createLogger('resend-action');

export function useResendAction() {
  const { t } = useTranslation();
  const store = pageServices().history.resends;
  useSyncExternalStore(store.subscribe, store.getVersion);

  const report = useCallback(
    async (entryId: string, peers: string[] | undefined, end: () => void) => {
      try {
        const result = await resendEntry({ entryId, targetDeviceIds: peers });
        const total = result.accepted + result.duplicate + result.offline + result.errored + result.pending;
        toast.success(t('delivery.resend.success.summary', { accepted: result.accepted, total }));
      } catch (error) {
        log.warn(
          { error: String((error as { code?: string })?.code ?? error) },
          'resend entry command failed',
        );
        toast.error(resendErrorText(error, entryId, t as never));
      } finally {
        end();
      }
    },
    [t],
  );

  const resendAll = useCallback(
    async (entryId: string) => {
      if (!entryId || !store.beginEntry(entryId)) return;
      await report(entryId, undefined, () => store.endEntry(entryId));
    },
    [store, report],
  );

  const resendToPeer = useCallback(
    async (entryId: string, deviceId: string) => {
      if (!entryId || !deviceId || !store.beginPeer(entryId, deviceId)) return;
      await report(entryId, [deviceId], () => store.endPeer(entryId, deviceId));
    },
    [store, report],
  );

  return {
    isEntryInFlight: (entryId: string) => store.isEntryInFlight(entryId),
    isPeerInFlight: (entryId: string, deviceId: string) => store.isPeerInFlight(entryId, deviceId),
    hasAnyPeerInFlight: (entryId: string) => store.hasAnyPeerInFlight(entryId),
    resendAll,
    resendToPeer,
  };
}
