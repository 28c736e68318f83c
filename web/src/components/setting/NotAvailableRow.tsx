import { useTranslation } from 'react-i18next';
import { SettingRow } from './SettingRow';

/** The place of a row whose feature lands with another part of the app. */
export function NotAvailableRow({ label }: { label: string }) {
  const { t } = useTranslation();
  return (
    <SettingRow label={label} description={t('settings.placeholders.notAvailable')}>
      <span className="text-ui-caption text-muted-foreground" data-testid="not-available-row" />
    </SettingRow>
  );
}
