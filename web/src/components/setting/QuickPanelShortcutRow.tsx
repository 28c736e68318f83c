/**
 * The quick panel toggle's row. Where the desktop's compositor owns global shortcuts the shell
 * cannot register one, so the row tells the user which command to bind there instead.
 */
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { quickPanelUsesCompositorShortcuts } from '@/api/shell-command/settings';
import { errorMessage } from '@/lib/error-text';
import { createLogger } from '@/lib/logger';
import { usePlatform } from '@/lib/platform';
import { SettingRow } from './SettingRow';
import { ShortcutRow, type ShortcutRowProps } from './ShortcutRow';

const log = createLogger('quick-panel-shortcut-row');

export const QUICK_PANEL_COMMAND_LINE = 'morvessa --quick-panel';

export function QuickPanelShortcutRow(props: ShortcutRowProps) {
  const { t } = useTranslation();
  const { isLinux, isShellWebview } = usePlatform();
  const [compositorManaged, setCompositorManaged] = useState(false);

  useEffect(() => {
    if (!isLinux || !isShellWebview) return;
    let mounted = true;
    quickPanelUsesCompositorShortcuts()
      .then((managed) => {
        if (mounted) setCompositorManaged(managed);
      })
      .catch((error: unknown) => {
        log.warn({ error: errorMessage(error) }, 'Failed to detect quick panel shortcut backend');
      });
    return () => {
      mounted = false;
    };
  }, [isLinux, isShellWebview]);

  if (!compositorManaged) return <ShortcutRow {...props} />;
  return (
    <SettingRow
      label={t(props.definition.description)}
      description={
        <span className="flex flex-col gap-2">
          <span>{t('settings.sections.quickPanel.compositorShortcuts')}</span>
          <code
            className="bg-muted text-ui-caption w-fit rounded px-2 py-1 font-mono select-all"
            data-testid="quick-panel-command-line"
          >
            {QUICK_PANEL_COMMAND_LINE}
          </code>
        </span>
      }
    />
  );
}
