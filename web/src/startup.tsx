/**
 * The main page's start-up: everything that runs before the first render, in order. The entry
 * hands in the page's services; the Redux store is made here, once.
 */
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Provider } from 'react-redux';
import { languageReady } from '@/i18n';
import '@/styles/fonts';
import { createAppStore } from '@/store';
import type { PageServices } from '@/services/page-services';
import { PageServicesProvider } from '@/services/context';
import { installPageServices } from '@/services/registry';
import './styles/index.css';
import { App } from '@/components/app/App';
import { MainWindowReady } from '@/components/app/MainWindowReady';
import { connectDaemonWs, registerDaemonShutdownListener } from '@/lib/daemon-ws-bootstrap';
import { initializeWindowTheme } from '@/lib/theme';
import { commands } from '@/lib/commands';
import {
  applyDiagnosticDeviceContext,
  DiagnosticsErrorBoundary,
  initializeDiagnostics,
} from '@/lib/diagnostics';
import { initializeWebviewContextMenu } from '@/lib/scrollbar';
import { installAutomationHooks } from '@/lib/automation';
import { initializeWindowFrame } from '@/lib/window-frame';
import { initializeWindowUi } from '@/lib/window-ui';

const moduleStart = performance.now();
function mark(label: string): void {
  console.log(`[StartupTiming] ${label} t=${Math.round(performance.now() - moduleStart)}ms`);
}

export { createPageServices } from '@/services/page-services';

/** Runs the main page with `services`, which the entry made for it. */
export function startMainPage(services: PageServices): void {
  installPageServices(services);
  if (__ZQ_AUTOMATION_BUILD__) installAutomationHooks();
  const store = createAppStore();

  initializeWebviewContextMenu();
  initializeDiagnostics();

  commands
    .getDeviceMeta()
    .then(applyDiagnosticDeviceContext)
    .catch((error: unknown) => console.warn('[diagnostics] failed to attach device meta:', error));

  mark('startup module evaluated');
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', () => mark('DOMContentLoaded'), { once: true });
  } else {
    mark('DOMContentLoaded');
  }
  if (document.readyState === 'complete') mark('window load');
  else window.addEventListener('load', () => mark('window load'), { once: true });

  initializeWindowUi();

  const framePromise = initializeWindowFrame();
  const themeStart = performance.now();
  const themePromise = initializeWindowTheme()
    .then(() => mark(`window theme applied in=${Math.round(performance.now() - themeStart)}ms`))
    .catch((error: unknown) => console.warn('[theme] window theme set-up failed:', error));

  connectDaemonWs().catch((error: unknown) => console.error('[main] daemon WS bootstrap failed:', error));
  registerDaemonShutdownListener().catch((error: unknown) =>
    console.error('[main] daemon shutdown listener registration failed:', error),
  );

  void Promise.all([framePromise, themePromise, languageReady]).then(() => {
    mark('render requested');
    const root = document.getElementById('root');
    if (!root) throw new Error('missing #root');
    createRoot(root).render(
      <StrictMode>
        <PageServicesProvider services={services}>
          <Provider store={store}>
            <DiagnosticsErrorBoundary
              fallback={
                <>
                  <p className="p-6">Something went wrong.</p>
                  <MainWindowReady />
                </>
              }
            >
              <App />
              <MainWindowReady />
            </DiagnosticsErrorBoundary>
          </Provider>
        </PageServicesProvider>
      </StrictMode>,
    );
  });
}
