/** An entry's delivery view, asked again on each delivery event for that entry. */
import { useEffect, useRef, useState } from 'react';
import { getEntryDeliveryView, type EntryDeliveryView } from '@/api/clipboard-delivery';
import { parseEntryDeliveryView } from '@/components/history/delivery-model';
import { daemonWs } from '@/lib/daemon-ws';
import { createLogger } from '@/lib/logger';

const log = createLogger('entry-delivery');

export function useEntryDelivery(entryId: string | null) {
  const [delivery, setDelivery] = useState<EntryDeliveryView | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const generation = useRef(0);

  useEffect(() => {
    setDelivery(null);
    setError(null);
    if (!entryId) {
      setLoading(false);
      return;
    }
    let live = true;
    const ask = () => {
      const mine = ++generation.current;
      setLoading(true);
      getEntryDeliveryView(entryId)
        .then((answer) => {
          if (!live || mine !== generation.current) return;
          const view = parseEntryDeliveryView(answer, entryId);
          setDelivery(view);
          setError(null);
        })
        .catch((failure: unknown) => {
          if (!live || mine !== generation.current) return;
          const message = failure instanceof Error ? failure.message : String(failure);
          log.warn({ error: message }, 'failed to load entry delivery view');
          setError(message);
        })
        .finally(() => {
          if (live && mine === generation.current) setLoading(false);
        });
    };
    ask();
    const unsubscribe = daemonWs.subscribe(['clipboard'], (event) => {
      if (event.eventType !== 'clipboard.delivery_status_changed') return;
      if ((event.payload as { entryId?: unknown } | null)?.entryId === entryId) ask();
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [entryId]);

  return { delivery, loading, error };
}
