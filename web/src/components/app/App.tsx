import { useRef, useState } from 'react';
import { BrowserRouter, useNavigate } from 'react-router';
import { LazyMotion } from 'motion/react';
import { resolveSetupGate } from './app-state';
import { useSetupRealtimeStore } from '@/store/setupRealtimeStore';
import { commands } from '@/lib/commands';
import { useWindowFrame } from '@/lib/window-frame';
import { useUINavigateListener } from '@/hooks/useUINavigateListener';
import { SidebarTitle, TitleBar } from '@/components/layout/TitleBar';
import { TitleBarSlotContext } from '@/components/layout/slots';
import { WindowShell } from '@/components/layout/WindowShell';
import { AppContent } from './AppContent';
import { SettingProvider } from '@/contexts/SettingContext';
import { UpdateProvider } from '@/contexts/UpdateContext';
import { VisualEffectsProvider } from './VisualEffectsProvider';
import { loadMotionFeatures } from '@/lib/motion-features';

function AppContentWithBar() {
  const { mode } = useWindowFrame();
  const { hydrated, flow } = useSetupRealtimeStore();
  const shownGate = useRef<ReturnType<typeof resolveSetupGate> | undefined>(undefined);
  const setupGate = resolveSetupGate(flow, hydrated, shownGate.current);
  shownGate.current = setupGate;
  const navigate = useNavigate();
  useUINavigateListener((route) => navigate(route));
  const [rightSlotHost, setRightSlotHost] = useState<HTMLElement | null>(null);

  const rightSlot = <div ref={setRightSlotHost} className="flex items-center gap-1" />;
  const fullTitleBar = mode.hasCustomTitleBar ? <TitleBar rightSlot={rightSlot} /> : null;
  const sidebarTitle = mode.hasCustomTitleBar ? <SidebarTitle /> : null;

  const onSetupComplete = () => {
    commands
      .unlockContentFromKeyring()
      .catch((error: unknown) => console.warn('Post-setup content unlock failed:', error));
  };

  return (
    <TitleBarSlotContext.Provider value={{ rightSlotHost }}>
      <WindowShell>
        <AppContent
          fullTitleBar={fullTitleBar}
          setupGate={setupGate}
          sidebarTitle={sidebarTitle}
          onSetupComplete={onSetupComplete}
        />
      </WindowShell>
    </TitleBarSlotContext.Provider>
  );
}

export function App() {
  return (
    <LazyMotion features={loadMotionFeatures} strict>
      <VisualEffectsProvider>
        <BrowserRouter>
          <SettingProvider>
            <UpdateProvider>
              <AppContentWithBar />
            </UpdateProvider>
          </SettingProvider>
        </BrowserRouter>
      </VisualEffectsProvider>
    </LazyMotion>
  );
}
