import { useTranslation } from 'react-i18next';
import { Badge, Tooltip } from '@/components/ui/primitives';

export function ExperimentalBadge() {
  const { t } = useTranslation();
  return (
    <Tooltip content={t('devices.settings.badges.experimentalTooltip')} delayDuration={200}>
      <Badge variant="outline" tabIndex={0} className="text-amber-600 dark:text-amber-400">
        {t('devices.settings.badges.experimental')}
      </Badge>
    </Tooltip>
  );
}
