import { useRef, useState, type ReactNode } from 'react';
import { NavLink, useLocation } from 'react-router';
import { m } from 'motion/react';
import { Clock3, MonitorSmartphone, Settings } from 'lucide-react';
import { Tooltip } from 'radix-ui';
import { useTranslation } from 'react-i18next';
import { currentWindow } from '@/lib/ipc';
import { cn } from '@/lib/cn';
import { usePlatform } from '@/lib/platform';
import { useWindowFrame } from '@/lib/window-frame';
import { useReducedMotion } from '@/lib/visual-effects';
import { SidebarUpdateIndicator } from '@/components/update/SidebarUpdateIndicator';
import { DevProfileIndicator } from './DevProfileIndicator';
import { SidebarSlotContext } from './slots';
import { ContentToolbar } from './TitleBar';
import { portalContainer } from '@/lib/portal';

export const DRAG_THRESHOLD_PX = 4;

/** Press-and-move on the sidebar column drags the window, once per press, after 4 px. */
export function useSidebarDrag(
  startDrag: () => void = () =>
    void currentWindow()
      .startDragging()
      .catch(() => {}),
) {
  const press = useRef<{ x: number; y: number; started: boolean } | null>(null);
  return {
    onPointerDown: (event: React.PointerEvent) => {
      if (event.button !== 0) return;
      press.current = { x: event.clientX, y: event.clientY, started: false };
    },
    onPointerMove: (event: React.PointerEvent) => {
      const current = press.current;
      if (!current || current.started || (event.buttons & 1) === 0) return;
      if (Math.hypot(event.clientX - current.x, event.clientY - current.y) >= DRAG_THRESHOLD_PX) {
        current.started = true;
        startDrag();
      }
    },
    onPointerUp: () => {
      press.current = null;
    },
  };
}

function NavItem({
  to,
  label,
  icon,
  active,
}: {
  to: string;
  label: string;
  icon: ReactNode;
  active: boolean;
}) {
  const reduced = useReducedMotion();
  return (
    <Tooltip.Root delayDuration={300}>
      <Tooltip.Trigger asChild>
        <NavLink
          to={to}
          aria-label={label}
          data-zq-drag-region="false"
          className={cn(
            'relative flex size-8 items-center justify-center rounded-lg transition-colors',
            active ? 'text-foreground' : 'text-muted-foreground hover:text-foreground',
          )}
        >
          {active ? (
            <m.span
              layoutId="sidebar-selection"
              className="bg-foreground/10 absolute inset-0 rounded-lg"
              transition={
                reduced ? { duration: 0 } : { type: 'spring', stiffness: 170, damping: 24, mass: 1.2 }
              }
            />
          ) : null}
          <span className="relative">{icon}</span>
        </NavLink>
      </Tooltip.Trigger>
      <Tooltip.Portal container={portalContainer()}>
        <Tooltip.Content
          side="right"
          sideOffset={6}
          className="zq-tooltip bg-foreground text-background z-50 rounded-md px-2 py-1 text-xs"
        >
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}

export function SidebarNavigation() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  return (
    <nav className="flex flex-1 flex-col items-center gap-1 pt-1">
      <NavItem
        to="/history"
        label={t('nav.history')}
        icon={<Clock3 className="size-4" />}
        active={pathname === '/history'}
      />
      <NavItem
        to="/devices"
        label={t('nav.devices')}
        icon={<MonitorSmartphone className="size-4" />}
        active={pathname === '/devices'}
      />
    </nav>
  );
}

export function SidebarFooter() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  return (
    <m.div
      layout
      transition={{ type: 'spring', stiffness: 420, damping: 34 }}
      className="border-foreground/10 relative flex flex-col items-center gap-1 border-t py-2"
    >
      {/* Quiet, yet readable: a faded badge fell far below 4.5:1 on the sidebar. */}
      <div className="text-foreground/75 pointer-events-none absolute inset-0 flex items-end justify-center">
        <DevProfileIndicator compact />
      </div>
      <SidebarUpdateIndicator />
      <NavItem
        to="/settings"
        label={t('nav.settings')}
        icon={<Settings className="size-4" />}
        active={pathname.startsWith('/settings')}
      />
    </m.div>
  );
}

export function MainLayout({ sidebarTitle, children }: { sidebarTitle?: ReactNode; children: ReactNode }) {
  const platform = usePlatform();
  const { mode } = useWindowFrame();
  const drag = useSidebarDrag();
  const [toolbarHost, setToolbarHost] = useState<HTMLElement | null>(null);
  const flatLinux = platform.isLinux && mode.useSystemWindowFrame;
  return (
    <SidebarSlotContext.Provider value={{ contentToolbarHost: toolbarHost }}>
      <Tooltip.Provider>
        <div className="flex min-h-0 flex-1" data-testid="main-layout">
          {/* The window's main landmark is the element around the whole page (index.html); the
              sidebar and the content are parts of it, not landmarks of their own. */}
          <div className="flex w-12 shrink-0 flex-col" {...drag}>
            {flatLinux ? null : <div className="h-10 shrink-0">{sidebarTitle}</div>}
            <SidebarNavigation />
            <SidebarFooter />
          </div>
          {flatLinux ? (
            <div className="bg-card flex min-w-0 flex-1 flex-col">
              <div className="flex h-10 shrink-0 items-center justify-end" data-zq-drag-region="deep">
                <div ref={setToolbarHost} className="flex items-center gap-1 px-2" />
              </div>
              <div className="min-h-0 flex-1 overflow-auto">{children}</div>
            </div>
          ) : (
            <div className="flex min-w-0 flex-1 flex-col">
              <ContentToolbar rightSlot={<div ref={setToolbarHost} className="flex items-center gap-1" />} />
              <div className="bg-card border-foreground/5 mr-2 mb-2 min-h-0 flex-1 overflow-auto rounded-xl border dark:shadow-lg">
                {children}
              </div>
            </div>
          )}
        </div>
      </Tooltip.Provider>
    </SidebarSlotContext.Provider>
  );
}
