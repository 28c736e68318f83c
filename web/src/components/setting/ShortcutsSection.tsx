import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { usePlatform } from '@/lib/platform';
import { SHORTCUT_DEFINITIONS, type ShortcutDefinition, type ShortcutScope } from '@/shortcuts/definitions';
import { QuickPanelShortcutRow } from './QuickPanelShortcutRow';
import { SettingGroup } from './SettingGroup';
import { ShortcutRow } from './ShortcutRow';
import { useShortcutSettings, type ShortcutSettings } from './useShortcutSettings';

export const QUICK_PANEL_SHORTCUT_ID = 'global.toggleQuickPanel';

const BASE = 'settings.sections.shortcuts.';

/** The groups shown, in order; the quick panel's own keys only where the panel runs (Linux here). */
export function shortcutGroups(
  linux: boolean,
  definitions: readonly ShortcutDefinition[] = SHORTCUT_DEFINITIONS,
): { scope: ShortcutScope; definitions: ShortcutDefinition[] }[] {
  const scopes: ShortcutScope[] = linux ? ['global', 'clipboard', 'quickPanel'] : ['global', 'clipboard'];
  return scopes
    .map((scope) => ({ scope, definitions: definitions.filter((definition) => definition.scope === scope) }))
    .filter((group) => group.definitions.length > 0);
}

/** One shortcut's row with the editing state's current key and handlers. */
export function ShortcutDefinitionRow({
  definition,
  settings,
}: {
  definition: ShortcutDefinition;
  settings: ShortcutSettings;
}) {
  const Row = definition.id === QUICK_PANEL_SHORTCUT_ID ? QuickPanelShortcutRow : ShortcutRow;
  return (
    <Row
      definition={definition}
      currentKey={settings.getCurrentKey(definition)}
      currentOverrides={settings.overrides}
      isModified={settings.isModified(definition.id)}
      onOverrideChange={settings.handleOverrideChange}
      onResetShortcut={settings.handleResetShortcut}
    />
  );
}

export function ShortcutsSection() {
  const { t } = useTranslation();
  const { isLinux } = usePlatform();
  const settings = useShortcutSettings();
  const anyOverride = Object.keys(settings.overrides).length > 0;

  return (
    <div className="flex flex-col gap-6" data-testid="shortcuts-section">
      {shortcutGroups(isLinux).map((group) => (
        <SettingGroup key={group.scope} title={t(`${BASE}scope.${group.scope}`)}>
          {group.definitions.map((definition) => (
            <ShortcutDefinitionRow key={definition.id} definition={definition} settings={settings} />
          ))}
        </SettingGroup>
      ))}
      <div className="flex justify-end">
        <Button variant="outline" size="sm" disabled={!anyOverride} onClick={settings.handleResetAll}>
          {t(`${BASE}resetAll`)}
        </Button>
      </div>
    </div>
  );
}
