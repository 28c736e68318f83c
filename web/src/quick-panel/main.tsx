import { StrictMode } from 'react';
import { LazyMotion } from 'motion/react';
import { createRoot } from 'react-dom/client';
import { Provider } from 'react-redux';
import { languageReady } from '@/i18n';
import '@/styles/fonts';
import { createAppStore } from '@/store';
import { PageServicesProvider } from '@/services/context';
import { createPageServices } from '@/services/page-services';
import { installPageServices } from '@/services/registry';
import '@/styles/index.css';
import './quick-panel.css';
import { VisualEffectsProvider } from '@/components/app/VisualEffectsProvider';
import { registerDaemonShutdownListener } from '@/lib/daemon-ws-bootstrap';
import { initializeWebviewContextMenu } from '@/lib/scrollbar';
import { initializeWindowTheme } from '@/lib/theme';
import { initializeWindowUi } from '@/lib/window-ui';
import { loadMotionFeatures } from '@/lib/motion-features';
import { ImageAspectRatioCache, ImageAspectRatioCacheContext } from './image-aspect-cache';
import { claimModifierKeyPresses } from './modifier-keys';
import { panelScaleSource } from './panel-scale';
import { QuickPanelApp } from './QuickPanelApp';

// The quick panel's composition root: its services, store and image cache are made here, once,
// and live as long as the hidden window does.
const services = installPageServices(createPageServices());
const store = createAppStore();
const aspectRatios = new ImageAspectRatioCache();

initializeWindowUi(panelScaleSource);
initializeWebviewContextMenu();
claimModifierKeyPresses(window);
registerDaemonShutdownListener().catch((error: unknown) =>
  console.warn('[quick-panel] daemon shutdown listener registration failed:', error),
);

// Without a compositing manager the shell makes the window opaque and exactly the card's size.
const opaque = (window as { __ZQ_OPAQUE_WINDOW__?: boolean }).__ZQ_OPAQUE_WINDOW__ === true;

const themeReady = initializeWindowTheme().catch((error: unknown) =>
  console.warn('[theme] window theme set-up failed:', error),
);

void Promise.all([themeReady, languageReady]).then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <PageServicesProvider services={services}>
        <Provider store={store}>
          <LazyMotion features={loadMotionFeatures} strict>
            <VisualEffectsProvider>
              <ImageAspectRatioCacheContext.Provider value={aspectRatios}>
                <QuickPanelApp opaque={opaque} />
              </ImageAspectRatioCacheContext.Provider>
            </VisualEffectsProvider>
          </LazyMotion>
        </Provider>
      </PageServicesProvider>
    </StrictMode>,
  ),
);
