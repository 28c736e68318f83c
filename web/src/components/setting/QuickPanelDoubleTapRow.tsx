/**
 * The double tap of a modifier key that also opens the quick panel. Whether the desktop session
 * can watch modifier keys is asked again whenever the window regains focus, so a permission the
 * user granted outside the app shows up when they come back.
 */
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getQuickPanelDoubleTapAvailability } from '@/api/shell-command/settings';
import { Button } from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { toast } from '@/components/ui/toast-store';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import type { DoubleTapModifier } from '@/contexts/setting-types';
import { errorMessage } from '@/lib/error-text';
import { openUrl } from '@/lib/ipc';
import type { ModifierDoubleTapAvailability } from '@/lib/ipc-bindings.generated';
import { createLogger } from '@/lib/logger';
import { usePlatform, type PlatformInfo } from '@/lib/platform';
import { SettingRow } from './SettingRow';
import { DEFAULT_SAVE_ERROR_KEY, useOptimisticSetting } from './useOptimisticSetting';

const log = createLogger('settings');

const BASE = 'settings.sections.quickPanel.doubleTap.';

const ACCESSIBILITY_SETTINGS_URL =
  'x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility';

const DESCRIPTION_KEY: Record<ModifierDoubleTapAvailability, string> = {
  supported: `${BASE}description`,
  accessibility_permission_required: `${BASE}permissionRequired`,
  unsupported_display_session: `${BASE}unsupported`,
};

/** The options in order, named as the platform names its keys. */
export function doubleTapOptions(platform: Pick<PlatformInfo, 'isMac' | 'isWindows'>): {
  value: DoubleTapModifier;
  labelKey: string;
}[] {
  return [
    { value: 'disabled', labelKey: `${BASE}disabled` },
    { value: 'alt', labelKey: platform.isMac ? `${BASE}option` : `${BASE}alt` },
    { value: 'control', labelKey: `${BASE}control` },
    {
      value: 'meta',
      labelKey: platform.isMac ? `${BASE}command` : platform.isWindows ? `${BASE}windows` : `${BASE}super`,
    },
  ];
}

/** A rejected change names the missing permission when that is why; anything else is a failed save. */
export function doubleTapErrorKey(error: unknown): string {
  const code = typeof error === 'object' && error !== null ? (error as { code?: unknown }).code : undefined;
  return code === 'AccessibilityPermissionRequired' ? `${BASE}permissionRequired` : DEFAULT_SAVE_ERROR_KEY;
}

export function QuickPanelDoubleTapRow({ enabled }: { enabled: boolean }) {
  const { t } = useTranslation();
  const platform = usePlatform();
  const { updateQuickPanelSetting } = useSettingStore();
  const stored = useSettingSelector((state) => state.setting?.quickPanel?.doubleTapModifier) ?? 'disabled';
  const [availability, setAvailability] = useState<ModifierDoubleTapAvailability | null>(null);
  const [modifier, setModifier] = useOptimisticSetting<DoubleTapModifier>(
    stored,
    (value) => updateQuickPanelSetting({ doubleTapModifier: value }),
    { failureMessage: 'Failed to change quick panel modifier trigger', errorKey: doubleTapErrorKey },
  );

  useEffect(() => {
    let mounted = true;
    const check = () => {
      getQuickPanelDoubleTapAvailability()
        .then((answer) => {
          if (mounted) setAvailability(answer);
        })
        .catch((error: unknown) => {
          log.error({ error: errorMessage(error) }, 'Failed to detect modifier double-tap availability');
          if (mounted) setAvailability('unsupported_display_session');
        });
    };
    check();
    window.addEventListener('focus', check);
    return () => {
      mounted = false;
      window.removeEventListener('focus', check);
    };
  }, []);

  const openAccessibilitySettings = () => {
    openUrl(ACCESSIBILITY_SETTINGS_URL).catch((error: unknown) => {
      log.error({ error: errorMessage(error) }, 'Failed to open macOS Accessibility settings');
      toast.error(t(`${BASE}openSettingsError`));
    });
  };

  const label = t(`${BASE}label`);
  return (
    <SettingRow
      label={label}
      description={
        <span data-testid="double-tap-description">
          {t(availability ? DESCRIPTION_KEY[availability] : `${BASE}checking`)}
        </span>
      }
    >
      {availability === 'accessibility_permission_required' && (
        <Button variant="outline" size="sm" onClick={openAccessibilitySettings}>
          {t(`${BASE}openSettings`)}
        </Button>
      )}
      <Select
        value={modifier}
        onValueChange={(value) => setModifier(value as DoubleTapModifier)}
        options={doubleTapOptions(platform).map((option) => ({
          value: option.value,
          label: t(option.labelKey),
        }))}
        ariaLabel={label}
        className="w-36 disabled:cursor-not-allowed disabled:opacity-50"
        disabled={!enabled || availability !== 'supported'}
      />
    </SettingRow>
  );
}
