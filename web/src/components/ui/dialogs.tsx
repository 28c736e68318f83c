import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { AlertDialog as AlertDialogPrimitive, Dialog as DialogPrimitive } from 'radix-ui';
import { AnimatePresence, m } from 'motion/react';
import { X } from 'lucide-react';
import { cn } from '@/lib/cn';
import { useReducedMotion } from '@/lib/visual-effects';
import { portalContainer } from '@/lib/portal';

const SURFACE_EASE = [0.2, 0, 0.2, 1] as const;

function surfaceMotion(reduced: boolean) {
  return reduced
    ? {
        initial: { opacity: 0 },
        animate: { opacity: 1 },
        exit: { opacity: 0 },
        transition: { duration: 0.14 },
      }
    : {
        initial: { clipPath: 'inset(48% 48% 48% 48% round 1.875rem)' },
        animate: { clipPath: 'inset(0% 0% 0% 0% round 1.875rem)' },
        exit: { clipPath: 'inset(48% 48% 48% 48% round 1.875rem)' },
        transition: { duration: 0.43, ease: SURFACE_EASE },
      };
}

/** A press on the window's own title-bar buttons is not a press outside a dialog. */
function keepWindowControls(event: { target: EventTarget | null; preventDefault(): void }) {
  if (event.target instanceof Element && event.target.closest('[data-zq-window-controls]'))
    event.preventDefault();
}

const backdropMotion = {
  initial: { opacity: 0 },
  animate: { opacity: 1 },
  exit: { opacity: 0 },
  transition: { duration: 0.28, ease: 'easeOut' as const },
};

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  showCloseButton?: boolean;
  /** False keeps the dialog open when the user presses outside it. */
  closeOnOutsidePress?: boolean;
  /** Called once the closing animation has finished. */
  onCloseComplete?: () => void;
  className?: string;
  children?: ReactNode;
}

export function Dialog({
  open,
  onOpenChange,
  title,
  description,
  showCloseButton = true,
  closeOnOutsidePress = true,
  onCloseComplete,
  className,
  children,
}: DialogProps) {
  const reduced = useReducedMotion();
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <AnimatePresence onExitComplete={onCloseComplete}>
        {open ? (
          <DialogPrimitive.Portal forceMount container={portalContainer()}>
            <DialogPrimitive.Overlay asChild forceMount>
              <m.div
                {...backdropMotion}
                data-zq-drag-region="deep"
                className="zq-modal-layer fixed inset-0 z-50 bg-black/30"
              />
            </DialogPrimitive.Overlay>
            <div className="zq-modal-layer pointer-events-none fixed inset-0 z-50 flex items-center justify-center p-4">
              <DialogPrimitive.Content
                asChild
                forceMount
                onInteractOutside={
                  closeOnOutsidePress ? keepWindowControls : (event) => event.preventDefault()
                }
              >
                <m.div
                  {...surfaceMotion(reduced)}
                  className={cn(
                    'bg-card zq-dialog-shadow pointer-events-auto relative w-full rounded-[1.875rem] p-6 sm:max-w-[26rem]',
                    className,
                  )}
                >
                  <DialogPrimitive.Title className="text-ui-section font-semibold">
                    {title}
                  </DialogPrimitive.Title>
                  {description ? (
                    <DialogPrimitive.Description className="text-ui-body text-muted-foreground mt-1">
                      {description}
                    </DialogPrimitive.Description>
                  ) : null}
                  {children}
                  {showCloseButton ? (
                    <DialogPrimitive.Close asChild>
                      <m.button
                        type="button"
                        initial={{ opacity: 0, scale: 0.8 }}
                        animate={{ opacity: 1, scale: 1 }}
                        transition={{ duration: 0.2, delay: reduced ? 0 : 0.16 }}
                        className="bg-foreground/8 absolute top-3 right-3 flex size-8 items-center justify-center rounded-full"
                      >
                        <X className="size-4" aria-hidden />
                        <span className="sr-only">Close</span>
                      </m.button>
                    </DialogPrimitive.Close>
                  ) : null}
                </m.div>
              </DialogPrimitive.Content>
            </div>
          </DialogPrimitive.Portal>
        ) : null}
      </AnimatePresence>
    </DialogPrimitive.Root>
  );
}

export interface AlertDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  size?: 'default' | 'sm';
  actions: ReactNode;
  /** Content between the description and the actions, such as a confirmation field. */
  children?: ReactNode;
  /** Where the focus goes on closing when the element that had it at opening is gone. */
  onOpenerGone?: () => void;
}

export function AlertDialog({
  open,
  onOpenChange,
  title,
  description,
  size = 'default',
  actions,
  children,
  onOpenerGone,
}: AlertDialogProps) {
  const reduced = useReducedMotion();
  // What had the focus when the dialog opened gets it back when it closes: these dialogs are opened
  // by code (a key, a menu item), not by a trigger of their own.
  const opener = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    if (!open) return;
    const active = document.activeElement;
    opener.current = active instanceof HTMLElement && active !== document.body ? active : null;
  }, [open]);
  return (
    <AlertDialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <AnimatePresence>
        {open ? (
          <AlertDialogPrimitive.Portal forceMount container={portalContainer()}>
            <AlertDialogPrimitive.Overlay asChild forceMount>
              <m.div
                {...backdropMotion}
                data-zq-drag-region="deep"
                className="zq-modal-layer fixed inset-0 z-50 bg-black/30"
              />
            </AlertDialogPrimitive.Overlay>
            <div className="zq-modal-layer pointer-events-none fixed inset-0 z-50 flex items-center justify-center p-4">
              <AlertDialogPrimitive.Content
                asChild
                forceMount
                onCloseAutoFocus={(event) => {
                  event.preventDefault();
                  const target = opener.current;
                  opener.current = null;
                  if (target?.isConnected) target.focus();
                  else onOpenerGone?.();
                }}
              >
                <m.div
                  {...surfaceMotion(reduced)}
                  className={cn(
                    'bg-card zq-dialog-shadow pointer-events-auto w-full overflow-hidden rounded-[1.875rem]',
                    size === 'sm' ? 'sm:max-w-[20rem]' : 'sm:max-w-[26rem]',
                  )}
                >
                  <div className="p-6">
                    <AlertDialogPrimitive.Title className="text-ui-section font-semibold">
                      {title}
                    </AlertDialogPrimitive.Title>
                    {description ? (
                      <AlertDialogPrimitive.Description className="text-ui-body text-muted-foreground mt-1">
                        {description}
                      </AlertDialogPrimitive.Description>
                    ) : null}
                  </div>
                  {children}
                  <div className="bg-foreground/4 flex justify-end gap-2 px-6 py-3">{actions}</div>
                </m.div>
              </AlertDialogPrimitive.Content>
            </div>
          </AlertDialogPrimitive.Portal>
        ) : null}
      </AnimatePresence>
    </AlertDialogPrimitive.Root>
  );
}

export const AlertDialogAction = AlertDialogPrimitive.Action;
export const AlertDialogCancel = AlertDialogPrimitive.Cancel;

export function Sheet({
  open,
  onOpenChange,
  side = 'right',
  title,
  children,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  side?: 'left' | 'right' | 'top' | 'bottom';
  title: ReactNode;
  children: ReactNode;
}) {
  const offscreen = {
    left: { x: '-100%' },
    right: { x: '100%' },
    top: { y: '-100%' },
    bottom: { y: '100%' },
  }[side];
  const placement = {
    left: 'inset-y-0 left-0 w-3/4 max-w-sm',
    right: 'inset-y-0 right-0 w-3/4 max-w-sm',
    top: 'inset-x-0 top-0',
    bottom: 'inset-x-0 bottom-0',
  }[side];
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <AnimatePresence>
        {open ? (
          <DialogPrimitive.Portal forceMount container={portalContainer()}>
            <DialogPrimitive.Overlay asChild forceMount>
              <m.div
                initial={{ opacity: 0 }}
                animate={{ opacity: 1 }}
                exit={{ opacity: 0 }}
                transition={{ duration: 0.15 }}
                className="zq-modal-layer fixed inset-0 z-50 bg-black/10"
              />
            </DialogPrimitive.Overlay>
            <DialogPrimitive.Content asChild forceMount onInteractOutside={keepWindowControls}>
              <m.div
                initial={offscreen}
                animate={{ x: 0, y: 0 }}
                exit={offscreen}
                transition={{ duration: 0.2, ease: 'easeInOut' }}
                className={cn(
                  'zq-modal-layer bg-card fixed z-50 flex flex-col gap-4 p-6 shadow-lg',
                  placement,
                )}
              >
                <DialogPrimitive.Title className="text-ui-section font-semibold">
                  {title}
                </DialogPrimitive.Title>
                {children}
              </m.div>
            </DialogPrimitive.Content>
          </DialogPrimitive.Portal>
        ) : null}
      </AnimatePresence>
    </DialogPrimitive.Root>
  );
}
