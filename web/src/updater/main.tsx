import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { useTranslation } from 'react-i18next';
import '@/i18n';
import '@/styles/fonts';
import '@/styles/index.css';
import { initializeWindowUi } from '@/lib/window-ui';
import { useThemeSync } from '@/lib/theme';
import { VisualEffectsProvider } from '@/components/app/VisualEffectsProvider';
import { PageServicesProvider } from '@/services/context';
import { createPageServices } from '@/services/page-services';
import { installPageServices } from '@/services/registry';

// The updater's composition root: its services are made here, once.
const services = installPageServices(createPageServices());
initializeWindowUi();

function Updater() {
  const { t } = useTranslation();
  useThemeSync(true);
  return (
    <div
      className="bg-background flex h-full flex-col items-center justify-center gap-2 p-6"
      data-testid="updater"
    >
      <img src="/morvessa.svg" alt="" className="size-12" />
      <h1 className="text-ui-title font-semibold">Morvessa</h1>
      <p className="text-ui-body text-muted-foreground">{t('common.notAvailableYet')}</p>
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PageServicesProvider services={services}>
      <VisualEffectsProvider>
        <Updater />
      </VisualEffectsProvider>
    </PageServicesProvider>
  </StrictMode>,
);
