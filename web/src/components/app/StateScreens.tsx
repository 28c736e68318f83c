import { useTranslation } from 'react-i18next';

/** A screen whose feature arrives later. */
export function NotAvailableYet({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <div
      className="flex h-full flex-col items-center justify-center gap-2 p-8 text-center"
      data-testid="not-available"
    >
      <h1 className="text-ui-section font-semibold">{title}</h1>
      <p className="text-ui-body text-muted-foreground">{t('common.notAvailableYet')}</p>
    </div>
  );
}
