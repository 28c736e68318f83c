import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Input } from '@/components/ui/primitives';
import { ProbeResult } from './ProbeResult';
import { RelayCredentialFields } from './RelayCredentialFields';
import { useRelayEditor, type RelayEditorOptions } from './useRelayEditor';

const BASE = 'settings.sections.network.customRelays.';
const URL_PLACEHOLDER = 'https://relay.example.net';

export function RelayEditor(options: RelayEditorOptions) {
  const { t } = useTranslation();
  const editor = useRelayEditor(options);
  const { index, removable, initialUrl, initialCredentialConfigured } = options;
  return (
    <div
      className="flex flex-col gap-3 py-4"
      role="group"
      aria-label={t(`${BASE}itemAriaLabel`, { index })}
      data-testid="relay-editor"
    >
      <div className="flex items-center justify-between">
        <span className="text-ui-body font-medium">{t(`${BASE}rowLabel`, { index })}</span>
        {removable && (
          <Button
            variant="ghost"
            size="icon-sm"
            aria-label={t(`${BASE}removeAriaLabel`, { index })}
            disabled={editor.saving}
            onClick={() => void editor.removeRelay()}
          >
            <Trash2 className="size-4" aria-hidden />
          </Button>
        )}
      </div>
      <label className="flex flex-col gap-1.5">
        <span className="text-ui-caption font-medium">{t(`${BASE}urlLabel`)}</span>
        <Input
          value={editor.url}
          placeholder={URL_PLACEHOLDER}
          inputMode="url"
          spellCheck={false}
          disabled={editor.saving}
          onChange={(event) => editor.updateUrl(event.target.value)}
        />
      </label>
      <RelayCredentialFields
        editor={editor}
        index={index}
        initialCredentialConfigured={initialCredentialConfigured}
        isNew={initialUrl.length === 0}
      />
      <div className="flex flex-wrap items-center gap-2">
        <Button
          variant="outline"
          size="sm"
          disabled={!editor.canTest}
          onClick={() => void editor.testAvailability()}
        >
          {t(`${BASE}testButton`)}
        </Button>
        <Button size="sm" disabled={!editor.canSave} onClick={() => void editor.saveRelay()}>
          {t(`${BASE}saveButton`)}
        </Button>
        <span className="text-ui-caption text-muted-foreground">{t(`${BASE}testHint`)}</span>
      </div>
      <ProbeResult status={editor.probeStatus} />
      {editor.error && (
        <p role="alert" className="text-ui-caption text-destructive-text">
          {t(editor.error.key, editor.error.params)}
        </p>
      )}
    </div>
  );
}
