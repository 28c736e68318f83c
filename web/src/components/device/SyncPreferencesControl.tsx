import { FileText, Files, Image, Link2, Type } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { ContentTypes } from '@/api/daemon/members';
import { Badge, Button } from '@/components/ui/primitives';
import { Select } from '@/components/ui/select';
import { Switch } from '@/components/ui/Switch';
import { cn } from '@/lib/cn';
import { contentTypeEntries, DIRECTION_PAIRS, directionOf, type SyncDirection } from './device-panel-model';

const S = 'devices.settings.sync';
const ICONS = { text: Type, image: Image, file: Files, link: Link2, richText: FileText };
const MODES: Record<SyncDirection, string> = {
  both: 'modes.both',
  send_only: 'modes.sendOnly',
  receive_only: 'modes.receiveOnly',
  off: 'modes.off',
};

export interface SyncPreferencesControlProps {
  deviceName: string;
  sendEnabled: boolean;
  receiveEnabled: boolean;
  sendContentTypes?: Partial<ContentTypes>;
  receiveContentTypes?: Partial<ContentTypes>;
  globalSyncOff: boolean;
  globalFileSyncOff: boolean;
  isLoading: boolean;
  onSyncEnabledChange(enabled: boolean): void;
  onContentDirectionChange(type: keyof ContentTypes, send: boolean, receive: boolean): void;
  onRestoreDefaults(): void;
}

export function SyncPreferencesControl({
  deviceName,
  sendEnabled,
  receiveEnabled,
  sendContentTypes,
  receiveContentTypes,
  globalSyncOff,
  globalFileSyncOff,
  isLoading,
  onSyncEnabledChange,
  onContentDirectionChange,
  onRestoreDefaults,
}: SyncPreferencesControlProps) {
  const { t } = useTranslation();
  const syncOn = sendEnabled || receiveEnabled;
  const directions = contentTypeEntries.map((entry) => ({
    entry,
    direction: directionOf(entry.type, sendEnabled, receiveEnabled, sendContentTypes, receiveContentTypes),
  }));
  const allBoth = syncOn && directions.every((item) => item.direction === 'both');
  // While loading, values keep their space but stay invisible, so nothing jumps when they arrive.
  const hidden = isLoading ? 'invisible' : undefined;

  return (
    <section
      role="region"
      aria-label={t(`${S}.title`)}
      aria-busy={isLoading || undefined}
      className="divide-border/60 divide-y"
      data-testid="sync-preferences"
    >
      <div className="flex items-start justify-between gap-4 px-4 py-3">
        <div>
          <div className="text-ui-body font-medium">{t(`${S}.syncWithDevice`, { deviceName })}</div>
          <div className={cn('text-muted-foreground text-ui-caption', hidden)}>
            {syncOn ? t(`${S}.enabledDescription`) : t(`${S}.disabledDescription`)}
          </div>
          {globalSyncOff ? (
            <div role="status" className="text-ui-caption mt-1 text-amber-600">
              {t('devices.thisDevice.syncPaused')}
            </div>
          ) : null}
        </div>
        <span className={hidden}>
          <Switch
            checked={syncOn}
            disabled={globalSyncOff || isLoading}
            aria-label={t(`${S}.syncWithDevice`, { deviceName })}
            onCheckedChange={onSyncEnabledChange}
          />
        </span>
      </div>
      <div className="px-4 py-3">
        <div className="flex items-center justify-between">
          <span className="text-ui-body font-medium">{t(`${S}.customize`)}</span>
          <span className={cn('text-muted-foreground text-ui-caption', hidden)} data-testid="sync-summary">
            {allBoth ? t(`${S}.allBoth`) : t(`${S}.customized`)}
          </span>
        </div>
        <div className="mt-1 flex items-center justify-between gap-3">
          <span className="text-muted-foreground text-ui-caption">{t(`${S}.customizeDescription`)}</span>
          <Button
            variant="outline"
            size="xs"
            disabled={globalSyncOff || isLoading}
            onClick={onRestoreDefaults}
          >
            {t(`${S}.restoreDefaults`)}
          </Button>
        </div>
      </div>
      {directions.map(({ entry, direction }) => {
        const Icon = ICONS[entry.type];
        const typeLabel = t(`${S}.typeLabels.${entry.type}`);
        const fileOff = entry.type === 'file' && globalFileSyncOff;
        const comingSoon = entry.state === 'coming_soon';
        const disabled = !syncOn || globalSyncOff || fileOff || comingSoon || isLoading;
        return (
          <div
            key={entry.type}
            className="flex items-center justify-between gap-3 px-4 py-2"
            data-content-type={entry.type}
          >
            <div className="flex items-center gap-2">
              <Icon className="text-muted-foreground size-4" aria-hidden />
              <span className="text-ui-body">{typeLabel}</span>
              {fileOff ? (
                <Badge variant="secondary">{t('devices.settings.badges.globalFileSyncOff')}</Badge>
              ) : null}
              {comingSoon ? (
                <Badge variant="secondary">{t('devices.settings.badges.comingSoon')}</Badge>
              ) : null}
            </div>
            <span className={hidden}>
              <Select
                value={direction}
                disabled={disabled}
                ariaLabel={t(`${S}.directionLabel`, { contentType: typeLabel })}
                className="w-56"
                onValueChange={(value) => {
                  const pair = DIRECTION_PAIRS[value as SyncDirection];
                  if (pair) onContentDirectionChange(entry.type, pair.send, pair.receive);
                }}
                options={(Object.keys(MODES) as SyncDirection[]).map((mode) => ({
                  value: mode,
                  label: t(`${S}.${MODES[mode]}`, { deviceName }),
                }))}
              />
            </span>
          </div>
        );
      })}
    </section>
  );
}
