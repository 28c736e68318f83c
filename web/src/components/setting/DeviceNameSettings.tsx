import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Input } from '@/components/ui/primitives';
import { toast } from '@/components/ui/toast-store';
import { useSettingSelector, useSettingStore } from '@/contexts/SettingContext';
import { createLogger } from '@/lib/logger';
import { SettingRow } from './SettingRow';
import { DEFAULT_SAVE_ERROR_KEY } from './useOptimisticSetting';

const log = createLogger('settings-general');

export function DeviceNameSettings() {
  const { t } = useTranslation();
  const { updateGeneralSetting } = useSettingStore();
  const saved = useSettingSelector((state) => state.setting?.general?.deviceName ?? '');
  const loaded = useSettingSelector((state) => state.setting !== null);
  const [pending, setPending] = useState<string | null>(null);
  const shown = pending ?? saved;

  const save = () => {
    if (shown === saved) {
      setPending(null);
      return;
    }
    // Saved exactly as typed: an empty name is a choice, not a mistake.
    const submitted = shown;
    updateGeneralSetting({ deviceName: submitted }).then(
      () => setPending((current) => (current === submitted ? null : current)),
      (error: unknown) => {
        log.warn(
          { error: error instanceof Error ? error.message : String(error) },
          'Failed to change device name',
        );
        toast.error(t(DEFAULT_SAVE_ERROR_KEY));
      },
    );
  };

  return (
    <SettingRow
      label={t('settings.sections.general.deviceName.label')}
      description={t('settings.sections.general.deviceName.description')}
    >
      <Input
        className="w-56"
        aria-label={t('settings.sections.general.deviceName.label')}
        placeholder={t('settings.sections.general.deviceName.placeholder')}
        value={shown}
        disabled={!loaded}
        onChange={(event) => setPending(event.target.value)}
        onBlur={save}
      />
    </SettingRow>
  );
}
