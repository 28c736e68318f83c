/** Automatic checks, background download and the release channel. */
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { UpdateChannel } from '@/api/updater';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { useSetting } from '@/contexts/SettingContext';
import { normalizeChannel, useUpdate } from '@/contexts/UpdateContext';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { createLogger } from '@/lib/logger';
import { SettingGroup } from './SettingGroup';
import { SettingRow } from './SettingRow';
import { useOptimisticSetting } from './useOptimisticSetting';

const log = createLogger('update-preferences');

const K = 'settings.sections.about.';

/** The selector's entries, in order; "auto" stands for no channel (the shell decides). */
export const CHANNEL_ENTRIES = ['auto', 'stable', 'alpha'] as const;
export type ChannelEntry = (typeof CHANNEL_ENTRIES)[number];

export function normalizeUpdateChannel(entry: string): UpdateChannel {
  return entry === 'auto' ? null : normalizeChannel(entry);
}

export function UpdatePreferencesGroup() {
  const { t } = useTranslation();
  const { setting, updateGeneralSetting } = useSetting();
  const { checkForUpdates } = useUpdate();
  const general = setting?.general;

  const [autoCheck, setAutoCheck] = useOptimisticSetting(
    general?.autoCheckUpdate ?? true,
    (next: boolean) => updateGeneralSetting({ autoCheckUpdate: next }),
    { failureMessage: 'Failed to change auto-check-update setting' },
  );
  const [autoDownload, setAutoDownload] = useOptimisticSetting(
    general?.autoDownloadUpdate ?? false,
    (next: boolean) => updateGeneralSetting({ autoDownloadUpdate: next }),
    { failureMessage: 'Failed to change auto-download-update setting' },
  );
  const [channel, setChannel] = useOptimisticSetting<UpdateChannel>(
    normalizeChannel(general?.updateChannel),
    async (next) => {
      await updateGeneralSetting({ updateChannel: next });
      // The new channel stays even when this check fails (offline, for example).
      checkForUpdates(next).catch((error: unknown) =>
        log.error({ err: error }, 'Failed to check for updates'),
      );
    },
    { failureMessage: 'Failed to change update channel' },
  );
  const [confirmAlpha, setConfirmAlpha] = useState(false);
  useShortcutLayer({ layer: 'modal', scope: 'modal', enabled: confirmAlpha });

  const choose = (entry: string) => {
    const next = normalizeUpdateChannel(entry);
    if (next === channel) return;
    if (next === 'alpha') setConfirmAlpha(true);
    else setChannel(next);
  };

  const loaded = setting !== null;
  return (
    <>
      <SettingGroup title={t(`${K}updatesTitle`)}>
        <SettingRow label={t(`${K}autoCheckUpdate.label`)} description={t(`${K}autoCheckUpdate.description`)}>
          <Switch
            checked={autoCheck}
            onCheckedChange={setAutoCheck}
            aria-label={t(`${K}autoCheckUpdate.label`)}
            disabled={!loaded}
          />
        </SettingRow>
        <SettingRow
          label={t(`${K}autoDownloadUpdate.label`)}
          description={
            autoCheck ? t(`${K}autoDownloadUpdate.description`) : t(`${K}autoDownloadUpdate.disabledHint`)
          }
        >
          <Switch
            checked={autoCheck && autoDownload}
            onCheckedChange={setAutoDownload}
            aria-label={t(`${K}autoDownloadUpdate.label`)}
            disabled={!loaded || !autoCheck}
          />
        </SettingRow>
        <SettingRow label={t(`${K}updateChannel.label`)} description={t(`${K}updateChannel.description`)}>
          <Select
            value={channel ?? 'auto'}
            onValueChange={choose}
            ariaLabel={t(`${K}updateChannel.label`)}
            // A beta or release-candidate channel set elsewhere is named, though not offered.
            placeholder={channel ? t(`${K}updateChannel.${channel}`) : undefined}
            options={CHANNEL_ENTRIES.map((entry) => ({
              value: entry,
              label: t(`${K}updateChannel.${entry}`),
            }))}
            className="min-w-36"
            disabled={!loaded}
          />
        </SettingRow>
      </SettingGroup>
      <AlertDialog
        open={confirmAlpha}
        onOpenChange={(open) => setConfirmAlpha(open)}
        title={t(`${K}updateChannel.alphaWarning.title`)}
        description={t(`${K}updateChannel.alphaWarning.description`)}
        actions={
          <>
            <Button variant="outline" data-dialog-cancel onClick={() => setConfirmAlpha(false)}>
              {t(`${K}updateChannel.alphaWarning.cancel`)}
            </Button>
            <Button
              onClick={() => {
                setConfirmAlpha(false);
                setChannel('alpha');
              }}
            >
              {t(`${K}updateChannel.alphaWarning.confirm`)}
            </Button>
          </>
        }
      />
    </>
  );
}
