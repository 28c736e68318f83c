import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { cn } from '@/lib/cn';
import { useIsMobile } from '@/hooks/useIsMobile';
import { Sheet } from './dialogs';

export const SIDEBAR_COOKIE_NAME = 'sidebar_state';
export const SIDEBAR_COOKIE_MAX_AGE_S = 60 * 60 * 24 * 7;
export const SIDEBAR_WIDTH = '16rem';
export const SIDEBAR_WIDTH_MOBILE = '18rem';
export const SIDEBAR_WIDTH_ICON = '3rem';

interface SidebarState {
  open: boolean;
  setOpen: (open: boolean) => void;
  toggle: () => void;
  isMobile: boolean;
}

const SidebarContext = createContext<SidebarState | null>(null);

export function useSidebar(): SidebarState {
  const value = useContext(SidebarContext);
  if (!value) throw new Error('useSidebar must be used within SidebarProvider');
  return value;
}

export function SidebarProvider({
  defaultOpen = true,
  width = SIDEBAR_WIDTH,
  children,
}: {
  defaultOpen?: boolean;
  width?: string;
  children: ReactNode;
}) {
  const isMobile = useIsMobile();
  const [open, setOpenState] = useState(defaultOpen);
  const setOpen = useCallback((next: boolean) => {
    setOpenState(next);
    document.cookie = `${SIDEBAR_COOKIE_NAME}=${next}; path=/; max-age=${SIDEBAR_COOKIE_MAX_AGE_S}`;
  }, []);
  const toggle = useCallback(() => setOpen(!open), [open, setOpen]);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() === 'b' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        toggle();
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [toggle]);
  const value = useMemo(() => ({ open, setOpen, toggle, isMobile }), [open, setOpen, toggle, isMobile]);
  return (
    <SidebarContext.Provider value={value}>
      <div
        className="flex min-h-0 w-full"
        style={
          { '--sidebar-width': width, '--sidebar-width-icon': SIDEBAR_WIDTH_ICON } as React.CSSProperties
        }
      >
        {children}
      </div>
    </SidebarContext.Provider>
  );
}

export function Sidebar({
  side = 'left',
  variant = 'sidebar',
  collapsible = 'offcanvas',
  title = 'Sidebar',
  children,
  className,
}: {
  side?: 'left' | 'right';
  variant?: 'sidebar' | 'floating' | 'inset';
  collapsible?: 'offcanvas' | 'icon' | 'none';
  title?: string;
  children: ReactNode;
  className?: string;
}) {
  const { open, setOpen, isMobile } = useSidebar();
  if (collapsible === 'none') {
    return (
      <aside
        className={cn('flex h-full w-[var(--sidebar-width)] shrink-0 flex-col', className)}
        data-variant={variant}
      >
        {children}
      </aside>
    );
  }
  if (isMobile) {
    return (
      <Sheet open={open} onOpenChange={setOpen} side={side} title={title}>
        <div style={{ width: SIDEBAR_WIDTH_MOBILE }}>{children}</div>
      </Sheet>
    );
  }
  const width = open ? 'var(--sidebar-width)' : collapsible === 'icon' ? 'var(--sidebar-width-icon)' : '0px';
  return (
    <aside
      data-state={open ? 'expanded' : 'collapsed'}
      data-variant={variant}
      data-side={side}
      className={cn(
        'flex h-full shrink-0 flex-col overflow-hidden transition-[width] duration-200',
        className,
      )}
      style={{ width }}
    >
      {children}
    </aside>
  );
}

export function SidebarContent({ children }: { children: ReactNode }) {
  return <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-auto p-2">{children}</div>;
}

export function SidebarGroup({ label, children }: { label?: ReactNode; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      {label ? <div className="text-ui-caption text-muted-foreground px-2">{label}</div> : null}
      {children}
    </div>
  );
}
