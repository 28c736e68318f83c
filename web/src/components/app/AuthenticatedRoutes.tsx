import { lazy, Suspense, useState, type ReactNode } from 'react';
import { Navigate, Route, useLocation, useOutlet } from 'react-router';
import { AnimatePresence, m } from 'motion/react';
import { DiagnosticsRoutes } from '@/lib/diagnostics-routes';
import { useReducedMotion } from '@/lib/visual-effects';
import { MainLayout } from '@/components/layout/MainLayout';
import { SettingsFullLayout } from '@/components/layout/SettingsLayouts';
import { LiveAnnouncer } from '@/components/ui/LiveAnnouncer';
import { Toaster } from '@/components/ui/Toaster';
import { DeviceTrustDialogHost } from '@/components/device/DeviceTrustDialogHost';
import { DeviceTrustProvider } from '@/contexts/DeviceTrustContext';
import { GlobalShortcuts } from '@/components/GlobalShortcuts';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { StartupModals } from './StartupModals';
import { HistoryPage } from '@/pages/HistoryPage';

// History is the first route and stays in the start-up chunk; the other screens load when first
// opened, so the first paint parses none of them.
const SettingsPage = lazy(() => import('@/pages/SettingsPage').then((m) => ({ default: m.SettingsPage })));
const DevicesPage = lazy(() => import('@/pages/DevicesPage').then((m) => ({ default: m.DevicesPage })));

/** A lazily loaded screen; while its code loads, the frame around it stays as it is. */
function Lazy({ children }: { children: ReactNode }) {
  return <Suspense fallback={null}>{children}</Suspense>;
}

const PAGE_EASE = [0.22, 1, 0.36, 1] as const;

/** The page a transition started with: an exiting page keeps showing itself, not the next route. */
function FrozenOutlet() {
  const outlet = useOutlet();
  const [frozen] = useState(outlet);
  return frozen;
}

export function AuthenticatedLayout({ sidebarTitle }: { sidebarTitle: ReactNode }) {
  const { pathname } = useLocation();
  const reduced = useReducedMotion();
  return (
    <MainLayout sidebarTitle={sidebarTitle}>
      <div className="relative h-full">
        <AnimatePresence initial={false}>
          <m.div
            key={pathname}
            className="absolute inset-0"
            initial={reduced ? false : { opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={reduced ? undefined : { opacity: 0 }}
            transition={reduced ? { duration: 0 } : { duration: 0.16, ease: PAGE_EASE }}
          >
            <FrozenOutlet />
          </m.div>
        </AnimatePresence>
      </div>
    </MainLayout>
  );
}

export function AuthenticatedRoutes({
  fullTitleBar,
  sidebarTitle,
}: {
  fullTitleBar: ReactNode;
  sidebarTitle: ReactNode;
}) {
  return (
    <ShortcutProvider>
      <GlobalShortcuts />
      <DeviceTrustProvider enabled>
        <DiagnosticsRoutes>
          <Route element={<AuthenticatedLayout sidebarTitle={sidebarTitle} />}>
            <Route path="/" element={<Navigate to="/history" replace />} />
            <Route path="/history" element={<HistoryPage />} />
            <Route
              path="/devices"
              element={
                <Lazy>
                  <DevicesPage />
                </Lazy>
              }
            />
          </Route>
          <Route element={<SettingsFullLayout titleBar={fullTitleBar} />}>
            <Route
              path="/settings"
              element={
                <Lazy>
                  <SettingsPage />
                </Lazy>
              }
            />
          </Route>
          <Route path="*" element={<Navigate to="/" replace />} />
        </DiagnosticsRoutes>
        <Toaster />
        <LiveAnnouncer />
        <StartupModals />
        <DeviceTrustDialogHost />
      </DeviceTrustProvider>
    </ShortcutProvider>
  );
}
