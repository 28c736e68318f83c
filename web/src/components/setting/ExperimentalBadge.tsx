import { useTranslation } from 'react-i18next';
import { Badge, Tooltip, TooltipProvider } from '@/components/ui/primitives';

export function ExperimentalBadge() {
  const { t } = useTranslation();
  // Its own provider, so the badge works wherever a settings row is placed.
  return (
    <TooltipProvider>
      <Tooltip content={t('devices.settings.badges.experimentalTooltip')} delayDuration={200}>
        <Badge variant="outline" tabIndex={0} className="text-amber-700 dark:text-amber-400">
          {t('devices.settings.badges.experimental')}
        </Badge>
      </Tooltip>
    </TooltipProvider>
  );
}
