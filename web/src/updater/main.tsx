import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { domMax, LazyMotion } from 'motion/react';
import { languageReady } from '@/i18n';
import '@/styles/fonts';
import '@/styles/index.css';
import { initializeWindowUi } from '@/lib/window-ui';
import { VisualEffectsProvider } from '@/components/app/VisualEffectsProvider';
import { Toaster } from '@/components/ui/Toaster';
import { PageServicesProvider } from '@/services/context';
import { createPageServices } from '@/services/page-services';
import { installPageServices } from '@/services/registry';
import { UpdaterWindow } from './UpdaterWindow';

// The updater's composition root: its services are made here, once. It has no store and no
// update context of the main window; it talks to the shell's updater directly.
const services = installPageServices(createPageServices());
initializeWindowUi();

void languageReady.then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <PageServicesProvider services={services}>
        <VisualEffectsProvider>
          <LazyMotion features={domMax} strict>
            <UpdaterWindow />
            <Toaster />
          </LazyMotion>
        </VisualEffectsProvider>
      </PageServicesProvider>
    </StrictMode>,
  ),
);
