import { Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import type { CustomRelayMutation, CustomRelayMutationResult } from '@/contexts/setting-store';
import type { CustomRelay } from '@/contexts/setting-types';
import { RelayEditor } from './RelayEditor';
import type { RelayEditorOptions } from './useRelayEditor';

// Rising for the life of the page, so a discarded row's key is never reused by a new one.
let newRowCounter = 0;
const nextRowId = () => `new-relay-${++newRowCounter}`;

export function CustomRelayUrlsField({
  relays,
  onSave,
  probe,
}: {
  relays: readonly CustomRelay[];
  onSave: (mutation: CustomRelayMutation) => Promise<CustomRelayMutationResult>;
  probe?: RelayEditorOptions['probe'];
}) {
  const { t } = useTranslation();
  const [newRows, setNewRows] = useState<string[]>(() => (relays.length === 0 ? [nextRowId()] : []));
  const rowsRef = useRef(newRows);
  rowsRef.current = newRows;

  // An empty list always keeps one row to fill in.
  useEffect(() => {
    if (relays.length === 0 && rowsRef.current.length === 0) setNewRows([nextRowId()]);
  }, [relays.length]);

  const dropRow = (id: string) => setNewRows((rows) => rows.filter((row) => row !== id));

  return (
    <div className="flex flex-col">
      <div className="divide-foreground/10 flex flex-col divide-y">
        {relays.map((relay, position) => (
          <RelayEditor
            key={relay.url}
            index={position + 1}
            removable
            initialUrl={relay.url}
            initialCredentialConfigured={relay.credentialConfigured}
            probe={probe}
            onSave={(url, credential) => onSave({ action: 'edit', previousUrl: relay.url, url, credential })}
            onRemove={() => onSave({ action: 'delete', url: relay.url })}
          />
        ))}
        {newRows.map((id, position) => (
          <RelayEditor
            key={id}
            index={relays.length + position + 1}
            removable={relays.length > 0 || newRows.length > 1}
            initialUrl=""
            initialCredentialConfigured={false}
            probe={probe}
            onSave={async (url, credential) => {
              await onSave({ action: 'add', url, credential });
              dropRow(id);
            }}
            onRemove={async () => dropRow(id)}
          />
        ))}
      </div>
      <Button
        variant="outline"
        size="sm"
        className="my-3 self-start"
        disabled={newRows.length > 0}
        onClick={() => setNewRows((rows) => (rows.length > 0 ? rows : [...rows, nextRowId()]))}
      >
        <Plus className="size-4" aria-hidden />
        {t('settings.sections.network.customRelays.addButton')}
      </Button>
    </div>
  );
}
