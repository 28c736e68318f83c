import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSetting } from '@/contexts/SettingContext';
import { useDeviceTrust } from '@/contexts/DeviceTrustContext';
import { Button } from '@/components/ui/primitives';
import { Switch } from '@/components/ui/Switch';
import { toast } from '@/components/ui/toast-store';
import { ChangePassphraseDialog } from './ChangePassphraseDialog';
import {
  getPassphraseChangeAvailability,
  getPassphraseChangeAvailabilityMessageKey,
} from './passphrase-change-availability';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { SettingsLoadError } from './SettingsLoadError';
import { useOptimisticSetting } from './useOptimisticSetting';

/** Auto unlock, and the passphrase reset offered only to the space's one active device. */
export function SecuritySection() {
  const { t } = useTranslation();
  const { setting, loadError, updateSecuritySetting } = useSetting();
  const trust = useDeviceTrust();
  const [dialogOpen, setDialogOpen] = useState(false);
  const [autoUnlock, setAutoUnlock] = useOptimisticSetting(
    setting?.security?.autoUnlockEnabled === true,
    (enabled: boolean) => updateSecuritySetting({ autoUnlockEnabled: enabled }),
    { failureMessage: 'Failed to change auto-unlock setting' },
  );

  if (loadError)
    return <SettingsLoadError label={t('settings.sections.security.loadError')} error={loadError} />;

  const availability = getPassphraseChangeAvailability(trust.snapshot, trust.loading);
  return (
    <SettingGroup>
      <SettingRow
        label={t('settings.sections.security.autoUnlock.label')}
        description={t('settings.sections.security.autoUnlock.description')}
      >
        <Switch
          aria-label={t('settings.sections.security.autoUnlock.label')}
          checked={autoUnlock}
          onCheckedChange={setAutoUnlock}
        />
      </SettingRow>
      <SettingRow
        label={t('passphraseChange.entry.label')}
        description={
          <span data-testid="passphrase-availability">
            {t(getPassphraseChangeAvailabilityMessageKey(availability))}
          </span>
        }
      >
        <Button variant="outline" disabled={availability !== 'available'} onClick={() => setDialogOpen(true)}>
          {t('passphraseChange.entry.button')}
        </Button>
      </SettingRow>
      <ChangePassphraseDialog
        open={dialogOpen}
        onOpenChange={setDialogOpen}
        onChanged={() => {
          setDialogOpen(false);
          toast.success(t('passphraseChange.success'));
        }}
      />
    </SettingGroup>
  );
}
