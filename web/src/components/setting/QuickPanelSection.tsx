/**
 * The quick panel's settings: on or off, where it appears, and how it is opened. Every control is
 * optimistic; the shell applies each change to the system first and rolls it back when saving
 * fails, so a failed change simply shows the saved value again.
 */
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import type { QuickPanelPosition } from '@/contexts/setting-types';
import { errorMessage } from '@/lib/error-text';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { SHORTCUT_DEFINITIONS } from '@/shortcuts/definitions';
import { QuickPanelDoubleTapRow } from './QuickPanelDoubleTapRow';
import { RestartBanner } from './RestartBanner';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { QUICK_PANEL_SHORTCUT_ID, ShortcutDefinitionRow } from './ShortcutsSection';
import { useOptimisticSetting } from './useOptimisticSetting';
import { useShortcutSettings } from './useShortcutSettings';

const log = createLogger('settings');

const BASE = 'settings.sections.quickPanel.';

export function QuickPanelSection() {
  const { t } = useTranslation();
  const { updateQuickPanelSetting } = useSettingStore();
  const quickPanel = useSettingSelector((state) => state.setting?.quickPanel);
  const shortcuts = useShortcutSettings();
  const [disabledThisSession, setDisabledThisSession] = useState(false);
  const [restartLoading, setRestartLoading] = useState(false);
  const [restartError, setRestartError] = useState<string | null>(null);

  const [enabled, setEnabled] = useOptimisticSetting(
    quickPanel?.enabled ?? false,
    async (value: boolean) => {
      await updateQuickPanelSetting({ enabled: value });
      setDisabledThisSession(!value);
      if (value) setRestartError(null);
    },
    { failureMessage: 'Failed to toggle quick panel' },
  );
  const [position, setPosition] = useOptimisticSetting<QuickPanelPosition>(
    quickPanel?.position ?? 'center',
    (value) => updateQuickPanelSetting({ position: value }),
    { failureMessage: 'Failed to change quick panel position' },
  );

  const restart = async (): Promise<boolean> => {
    setRestartLoading(true);
    setRestartError(null);
    try {
      await commands.restartApp();
      return true;
    } catch (error) {
      log.error({ error: errorMessage(error) }, '快捷面板关闭后重启应用失败');
      setRestartError(t('settings.restartBanner.errorMessage'));
      return false;
    } finally {
      setRestartLoading(false);
    }
  };

  // Only after the user switched the panel off here: its window and page stay until a restart.
  const showBanner = disabledThisSession && !enabled;
  const toggleDefinition = SHORTCUT_DEFINITIONS.find(
    (definition) => definition.id === QUICK_PANEL_SHORTCUT_ID,
  );

  return (
    <div className="flex flex-col gap-6" data-testid="quick-panel-section">
      <SettingGroup title={t(`${BASE}featureTitle`)}>
        {showBanner && (
          <div className="py-3">
            <RestartBanner
              visible
              message={t(`${BASE}restartHint`)}
              onRestart={restart}
              loading={restartLoading}
              error={restartError}
              onDismissError={() => setRestartError(null)}
            />
          </div>
        )}
        <SettingRow label={t(`${BASE}enable.label`)} description={t(`${BASE}enable.description`)}>
          <Switch checked={enabled} aria-label={t(`${BASE}enable.label`)} onCheckedChange={setEnabled} />
        </SettingRow>
        <SettingRow label={t(`${BASE}position.label`)} description={t(`${BASE}position.description`)}>
          <Select
            value={position}
            onValueChange={(value) => setPosition(value as QuickPanelPosition)}
            options={[
              { value: 'center', label: t(`${BASE}position.center`) },
              { value: 'follow_cursor', label: t(`${BASE}position.followCursor`) },
            ]}
            ariaLabel={t(`${BASE}position.label`)}
            className="w-40 disabled:cursor-not-allowed disabled:opacity-50"
            disabled={!enabled}
          />
        </SettingRow>
      </SettingGroup>
      {toggleDefinition && (
        <SettingGroup title={t(`${BASE}shortcutTitle`)}>
          <QuickPanelDoubleTapRow enabled={enabled} />
          <ShortcutDefinitionRow definition={toggleDefinition} settings={shortcuts} />
        </SettingGroup>
      )}
    </div>
  );
}
