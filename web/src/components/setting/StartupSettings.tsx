import { useTranslation } from 'react-i18next';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useSetting } from '@/contexts/SettingContext';
import { SettingRow } from './SettingRow';
import { useOptimisticSetting } from './useOptimisticSetting';

const STARTUP_MODES = ['normal', 'silent', 'lightweight'] as const;
type StartupMode = (typeof STARTUP_MODES)[number];

function startupModeOf(value: unknown): StartupMode {
  return (STARTUP_MODES as readonly unknown[]).includes(value) ? (value as StartupMode) : 'normal';
}

/** Start at login, how the app starts, and whether the clipboard comes back. */
export function StartupSettings() {
  const { t } = useTranslation();
  const { setting, updateGeneralSetting, updateAutostart } = useSetting();
  const general = setting?.general;
  const [autoStart, setAutoStart] = useOptimisticSetting(general?.autoStart === true, updateAutostart, {
    failureMessage: 'Failed to change autostart setting',
  });
  const [mode, setMode] = useOptimisticSetting<StartupMode>(
    startupModeOf(general?.startupMode),
    (next) => updateGeneralSetting({ startupMode: next }),
    { failureMessage: 'Failed to change startup-mode setting' },
  );
  const [restore, setRestore] = useOptimisticSetting(
    general?.restoreLastEntryOnStartup === true,
    (next) => updateGeneralSetting({ restoreLastEntryOnStartup: next }),
    { failureMessage: 'Failed to change restore-last-entry-on-startup setting' },
  );
  const key = 'settings.sections.general';
  return (
    <>
      <SettingRow label={t(`${key}.autoStart.label`)} description={t(`${key}.autoStart.description`)}>
        <Switch
          checked={autoStart}
          onCheckedChange={setAutoStart}
          aria-label={t(`${key}.autoStart.label`)}
          disabled={!setting}
        />
      </SettingRow>
      <SettingRow
        label={t(`${key}.startupMode.label`)}
        description={t(`${key}.startupMode.summaries.${mode}`)}
      >
        <Select
          value={mode}
          onValueChange={(next) => setMode(startupModeOf(next))}
          ariaLabel={t(`${key}.startupMode.label`)}
          options={STARTUP_MODES.map((value) => ({ value, label: t(`${key}.startupMode.options.${value}`) }))}
          className="min-w-36"
        />
      </SettingRow>
      <SettingRow
        label={t(`${key}.restoreLastEntryOnStartup.label`)}
        description={t(`${key}.restoreLastEntryOnStartup.description`)}
      >
        <Switch
          checked={restore}
          onCheckedChange={setRestore}
          aria-label={t(`${key}.restoreLastEntryOnStartup.label`)}
          disabled={!setting}
        />
      </SettingRow>
    </>
  );
}
