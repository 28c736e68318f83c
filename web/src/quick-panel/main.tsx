import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Provider } from 'react-redux';
import { useTranslation } from 'react-i18next';
import '@/i18n';
import '@/styles/fonts';
import { createAppStore } from '@/store';
import { PageServicesProvider } from '@/services/context';
import { createPageServices } from '@/services/page-services';
import { installPageServices } from '@/services/registry';
import '@/styles/index.css';
import { initializeWindowUi } from '@/lib/window-ui';
import { useDaemonConnected } from '@/lib/daemon-ws-bootstrap';
import { initializeWindowTheme, useThemeSync } from '@/lib/theme';
import { startShowProtocol } from './show-protocol';

// The quick panel's composition root: its services and store are made here, once.
const services = installPageServices(createPageServices());
const store = createAppStore();

initializeWindowUi();
void startShowProtocol();

// Without a compositing manager the shell makes the window opaque and exactly the card's size.
const opaqueWindow = (window as { __ZQ_OPAQUE_WINDOW__?: boolean }).__ZQ_OPAQUE_WINDOW__ === true;

function QuickPanel() {
  const { t } = useTranslation();
  useThemeSync(useDaemonConnected());
  return (
    <div
      className={
        opaqueWindow
          ? 'bg-card flex h-full flex-col border p-4'
          : 'bg-card/95 m-2 flex h-[calc(100%-1rem)] flex-col rounded-2xl border p-4 shadow-xl'
      }
      data-testid="quick-panel"
    >
      <h1 className="text-ui-section font-semibold">{t('nav.history')}</h1>
      <p className="text-ui-body text-muted-foreground">{t('common.notAvailableYet')}</p>
    </div>
  );
}

const themeReady = initializeWindowTheme().catch((error: unknown) =>
  console.warn('[theme] window theme set-up failed:', error),
);

void themeReady.then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <PageServicesProvider services={services}>
        <Provider store={store}>
          <QuickPanel />
        </Provider>
      </PageServicesProvider>
    </StrictMode>,
  ),
);
