import { RotateCcw } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Badge, Button, Popover, PopoverContent, PopoverTrigger } from '@/components/ui/primitives';
import type { ShortcutDefinition, ShortcutKeyOverrides } from '@/shortcuts/definitions';
import { KeyRecorder } from './KeyRecorder';
import { SettingRow } from './SettingRow';
import { ShortcutKeys, shortcutKeysText } from './ShortcutKeys';

const BASE = 'settings.sections.shortcuts.';

export interface ShortcutRowProps {
  definition: ShortcutDefinition;
  currentKey: string;
  currentOverrides: ShortcutKeyOverrides;
  isModified: boolean;
  onOverrideChange: (id: string, key: string, clearedIds?: readonly string[]) => void;
  onResetShortcut: (id: string) => void;
}

/** One rebindable shortcut: its keys open a popover with the recorder. */
export function ShortcutRow({
  definition,
  currentKey,
  currentOverrides,
  isModified,
  onOverrideChange,
  onResetShortcut,
}: ShortcutRowProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const label = t(definition.description);
  // The button shows the keys, so its name says them too, after what the button does.
  const editName = currentKey
    ? `${t(`${BASE}edit`)} ${label}, ${shortcutKeysText(currentKey)}`
    : `${t(`${BASE}edit`)} ${label}`;

  return (
    <SettingRow
      label={label}
      labelExtra={
        isModified ? (
          <Badge variant="secondary" className="text-ui-caption">
            {t(`${BASE}modified`)}
          </Badge>
        ) : undefined
      }
    >
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button variant="outline" size="sm" aria-label={editName}>
            {currentKey ? <ShortcutKeys shortcut={currentKey} /> : t(`${BASE}edit`)}
          </Button>
        </PopoverTrigger>
        <PopoverContent align="end" aria-label={label} onEscapeKeyDown={(event) => event.preventDefault()}>
          <div className="flex flex-col gap-3">
            <h3 className="text-ui-body font-semibold">{label}</h3>
            {open && (
              <KeyRecorder
                shortcutId={definition.id}
                scope={definition.scope}
                currentOverrides={currentOverrides}
                onConfirm={(key, clearedIds) => {
                  onOverrideChange(definition.id, key, clearedIds);
                  setOpen(false);
                }}
                onCancel={() => setOpen(false)}
              />
            )}
          </div>
        </PopoverContent>
      </Popover>
      {isModified && (
        <Button
          variant="ghost"
          size="icon-sm"
          title={t(`${BASE}reset`)}
          aria-label={t(`${BASE}reset`)}
          onClick={() => onResetShortcut(definition.id)}
        >
          <RotateCcw className="size-4" aria-hidden />
        </Button>
      )}
    </SettingRow>
  );
}
