import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { Copy, Minus, Square, X } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { currentWindow } from '@/lib/ipc';
import { commands } from '@/lib/commands';
import { cn } from '@/lib/cn';
import { createLogger } from '@/lib/logger';
import { usePlatform } from '@/lib/platform';
import { useWindowFrame } from '@/lib/window-frame';

const log = createLogger('title-bar');

function useMaximized(enabled: boolean): [boolean, () => void] {
  const [maximized, setMaximized] = useState(false);
  const refresh = useCallback(() => {
    if (!enabled) return;
    currentWindow()
      .isMaximized()
      .then(setMaximized)
      .catch(() => {});
  }, [enabled]);
  useEffect(() => {
    refresh();
    window.addEventListener('resize', refresh);
    return () => window.removeEventListener('resize', refresh);
  }, [refresh]);
  return [maximized, refresh];
}

function WindowControls() {
  const { t } = useTranslation();
  const [maximized, refresh] = useMaximized(true);
  const win = currentWindow();
  const button =
    'zq-focus-inset flex h-full w-12 items-center justify-center text-muted-foreground transition-colors hover:bg-foreground/10 hover:text-foreground';
  const stop = (event: React.MouseEvent) => event.stopPropagation();
  return (
    // Like a native title bar's, these buttons stay usable while a dialog is open: they sit above
    // dialog backdrops, take pointer events although a modal turns them off for the rest of the page,
    // and dialogs do not treat a press on them as a press outside.
    <div
      className="pointer-events-auto relative z-[60] flex h-full"
      data-zq-drag-region="false"
      data-zq-window-controls=""
      onDoubleClick={stop}
    >
      <button
        type="button"
        aria-label={t('windowControls.minimize')}
        className={button}
        onClick={(e) => {
          stop(e);
          win.minimize().catch((error: unknown) => log.error({ error: String(error) }, 'Minimize failed'));
        }}
      >
        <Minus className="size-4" aria-hidden />
      </button>
      <button
        type="button"
        aria-label={t(maximized ? 'windowControls.restore' : 'windowControls.maximize')}
        className={button}
        onClick={(e) => {
          stop(e);
          (maximized ? win.unmaximize() : win.maximize())
            .then(refresh)
            .catch((error: unknown) => log.error({ error: String(error) }, 'Toggle maximize failed'));
        }}
      >
        {maximized ? <Copy className="size-3.5" aria-hidden /> : <Square className="size-3.5" aria-hidden />}
      </button>
      <button
        type="button"
        aria-label={t('windowControls.close')}
        className={cn(button, 'hover:bg-red-600/90 hover:text-white')}
        onClick={(e) => {
          stop(e);
          win.close().catch((error: unknown) => log.error({ error: String(error) }, 'Close failed'));
        }}
      >
        <X className="size-4" aria-hidden />
      </button>
    </div>
  );
}

/**
 * Empty parts of the bar drag the window: a press there asks the shell to start a native drag.
 * The second press of a double click is left alone so the double click can toggle maximise.
 */
function startDragFromEmptyArea(event: React.MouseEvent<HTMLElement>): void {
  if (event.button !== 0 || event.detail >= 2) return;
  const target = event.target as HTMLElement;
  if (target.closest('button, a, input, [data-zq-drag-region="false"]')) return;
  currentWindow()
    .startDragging()
    .catch(() => {});
}

export function SidebarTitle({ rightSlot }: { rightSlot?: ReactNode }) {
  const platform = usePlatform();
  return (
    <div
      className={cn('flex h-10 shrink-0 items-center', platform.isMac ? 'pl-20' : 'pl-2')}
      data-zq-drag-region="deep"
      onMouseDown={startDragFromEmptyArea}
    >
      <img src="/morvessa.svg" alt="" className="size-5" />
      {rightSlot}
    </div>
  );
}

export function ContentToolbar({ rightSlot }: { rightSlot?: ReactNode }) {
  const { mode } = useWindowFrame();
  const platform = usePlatform();
  const [maximized, refresh] = useMaximized(mode.hasCustomWindowControls);
  useEffect(() => {
    if (!platform.isMac || !platform.isShellWebview) return;
    const place = () =>
      commands
        .setTrafficLightPosition(0, 4)
        .catch((error: unknown) =>
          log.error({ error: String(error) }, 'Failed to set traffic light position'),
        );
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [platform.isMac, platform.isShellWebview]);
  return (
    <div
      className="flex h-10 w-full min-w-0 shrink-0 items-center justify-end"
      data-zq-drag-region="deep"
      onMouseDown={startDragFromEmptyArea}
      onDoubleClick={() => {
        if (!mode.hasCustomWindowControls) return;
        (maximized ? currentWindow().unmaximize() : currentWindow().maximize())
          .then(refresh)
          .catch((error: unknown) => log.error({ error: String(error) }, 'Toggle maximize failed'));
      }}
    >
      <div className="flex h-full items-center gap-1 px-2" data-zq-drag-region="false">
        {rightSlot}
      </div>
      {mode.hasCustomWindowControls ? <WindowControls /> : null}
    </div>
  );
}

export function TitleBar({ rightSlot }: { rightSlot?: ReactNode }) {
  return (
    <header className="flex h-10 w-full shrink-0 items-center" data-testid="title-bar">
      <div className="w-12 shrink-0">
        <SidebarTitle />
      </div>
      <div className="min-w-0 flex-1">
        <ContentToolbar rightSlot={rightSlot} />
      </div>
    </header>
  );
}
