import { Eye, EyeOff } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button, Input } from '@/components/ui/primitives';
import { cn } from '@/lib/cn';
import type { RelayEditorState } from './useRelayEditor';

const BASE = 'settings.sections.network.customRelays.';

export function RelayCredentialStatus({ configured }: { configured: boolean }) {
  const { t } = useTranslation();
  return (
    <span className="text-ui-caption text-muted-foreground inline-flex items-center gap-1.5">
      <span
        className={cn('size-2 rounded-full', configured ? 'bg-emerald-500' : 'bg-foreground/30')}
        aria-hidden
      />
      {t(configured ? `${BASE}credentials.configured` : `${BASE}credentials.notConfigured`)}
    </span>
  );
}

export function RelayCredentialFields({
  editor,
  index,
  initialCredentialConfigured,
  isNew,
}: {
  editor: RelayEditorState;
  index: number;
  initialCredentialConfigured: boolean;
  isNew: boolean;
}) {
  const { t } = useTranslation();
  const savedUnchanged = !isNew && !editor.hasUrlChanged;
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between gap-2">
        <span className="text-ui-caption font-medium">{t(`${BASE}tokenLabel`)}</span>
        {savedUnchanged && <RelayCredentialStatus configured={initialCredentialConfigured} />}
      </div>
      <div className="flex items-center gap-2">
        <Input
          type={editor.visible ? 'text' : 'password'}
          autoComplete="off"
          className="flex-1"
          aria-label={t(`${BASE}credentials.inputAriaLabel`, { index })}
          placeholder={t(`${BASE}credentials.placeholder`)}
          value={editor.accessToken}
          disabled={editor.saving || editor.removeSavedToken}
          onChange={(event) => editor.updateAccessToken(event.target.value)}
        />
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label={t(`${BASE}credentials.toggleVisibility`)}
          disabled={editor.saving || editor.accessToken.length === 0}
          onClick={editor.toggleVisible}
        >
          {editor.visible ? (
            <EyeOff className="size-4" aria-hidden />
          ) : (
            <Eye className="size-4" aria-hidden />
          )}
        </Button>
      </div>
      {savedUnchanged && initialCredentialConfigured && (
        <Button
          variant="link"
          size="sm"
          className="self-start px-0"
          disabled={editor.saving}
          onClick={editor.toggleTokenRemoval}
        >
          {t(editor.removeSavedToken ? `${BASE}cancelRemoveSavedToken` : `${BASE}removeSavedToken`)}
        </Button>
      )}
      {editor.removeSavedToken && (
        <p className="text-ui-caption text-amber-700 dark:text-amber-400">
          {t(`${BASE}pendingTokenRemoval`)}
        </p>
      )}
    </div>
  );
}
