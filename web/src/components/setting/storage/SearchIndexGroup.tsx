import { useTranslation } from 'react-i18next';
import { Button } from '@/components/ui/primitives';
import { cn } from '@/lib/cn';
import { SettingGroup } from '../SettingGroup';
import { SettingRow } from '../SettingRow';
import { useSearchIndex } from './useSearchIndex';

const S = 'settings.sections.storage.searchIndex.';

export function SearchIndexGroup() {
  const { t } = useTranslation();
  const { status, rebuilding, rebuild } = useSearchIndex();
  const state = status?.state ?? 'unavailable';
  const completed = status?.lastRebuildCompletedAtMs;
  return (
    <SettingGroup title={t(`${S}label`)}>
      <SettingRow label={t(`${S}status`)} description={t(`${S}statusDescription`)}>
        <span className="text-ui-body flex items-center gap-2" data-testid="search-index-state">
          <span
            aria-hidden
            className={cn(
              'size-2 rounded-full',
              state === 'ready' && 'bg-green-500',
              state === 'rebuilding' && 'animate-pulse bg-yellow-500',
              state === 'unavailable' && 'bg-muted-foreground',
            )}
          />
          {t(`${S}${state}`)}
        </span>
      </SettingRow>
      <SettingRow label={t(`${S}lastRebuilt`)} description={t(`${S}lastRebuiltDescription`)}>
        <span className="text-ui-body text-muted-foreground">
          {completed ? new Date(completed).toLocaleString() : t(`${S}never`)}
        </span>
      </SettingRow>
      <SettingRow label={t(`${S}rebuild`)} description={t(`${S}rebuildDescription`)}>
        <Button variant="outline" disabled={rebuilding} onClick={rebuild}>
          {rebuilding ? t(`${S}rebuildingButton`) : t(`${S}rebuildButton`)}
        </Button>
      </SettingRow>
    </SettingGroup>
  );
}
