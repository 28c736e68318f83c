import { useCallback, useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';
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

/**
 * What had the focus when a dialog opened, with the containers that held it, nearest first, and,
 * when that was inside another dialog, what that dialog was opened from.
 */
interface Opener {
  element: HTMLElement | null;
  holders: HTMLElement[];
  outer: Opener | null;
}

const NO_OPENER: Opener = { element: null, holders: [], outer: null };

function isGone(element: HTMLElement): boolean {
  return !element.isConnected || element.closest('[inert], [hidden]') !== null;
}

function canTakeFocus(element: HTMLElement): boolean {
  if (isGone(element)) return false;
  if ((element as HTMLButtonElement).disabled) return false;
  return element.tabIndex >= 0 || element.hasAttribute('tabindex');
}

/** Lists, sections and landmarks: the places a keyboard user is put back into. */
const HOLDER =
  'ul, ol, [role="list"], [role="listbox"], [role="grid"], [role="tablist"], [role="tabpanel"], ' +
  'section, form, fieldset, [role="region"], [role="group"], [data-history-list-focus], main';

/** A select's list or a menu: it closes as its choice is made, taking its items with it. */
const POPUP = '[role="listbox"][id], [role="menu"]';

/** The dialogs on screen, each with what it was opened from. */
const openersOfDialogs = new WeakMap<Element, RefObject<Opener | null>>();

/**
 * The element that last had the focus, unless the focus was moved away from it on purpose since,
 * and the last one outside a popup list or menu (the control that opened it). The focus is often
 * gone by the time a dialog opens: a choice in a select's list opens a dialog as the list goes
 * away, and a button that runs a check is disabled until the check has answered and its dialog
 * opens.
 */
const focusTrail = { last: null as HTMLElement | null, outsidePopup: null as HTMLElement | null };

/**
 * Keys pressed and not yet released. A dialog that opens while one is down was opened by that key
 * press, and the rest of the press (the key's `keypress`, its repeats, its `keyup`) is not the
 * user's answer to the dialog.
 */
const keysDown = new Map<string, string>();
const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'Fn']);
const keyId = (event: KeyboardEvent) => event.code || event.key;

function watchFocusAndKeys(): void {
  document.addEventListener(
    'focusin',
    (event) => {
      if (!(event.target instanceof HTMLElement)) return;
      focusTrail.last = event.target;
      if (!event.target.closest(POPUP)) focusTrail.outsidePopup = event.target;
    },
    true,
  );
  document.addEventListener(
    'focusout',
    (event) => {
      const from = event.target;
      if (!(from instanceof HTMLElement) || event.relatedTarget) return;
      // Sent nowhere while it could still hold the focus (a press on the page's background, a
      // script's blur): nothing has had the focus since. An element that lost it by being disabled
      // or taken out, or an item of a closing popup, is still what the user came from.
      const kept = from.isConnected && !(from as HTMLButtonElement).disabled && !from.closest(POPUP);
      if (kept && focusTrail.last === from) focusTrail.last = null;
    },
    true,
  );
  window.addEventListener(
    'keydown',
    (event) => {
      if (!MODIFIER_KEYS.has(event.key)) keysDown.set(keyId(event), event.key);
    },
    true,
  );
  window.addEventListener('keyup', (event) => keysDown.delete(keyId(event)), true);
  window.addEventListener('blur', () => keysDown.clear());
}

if (typeof window !== 'undefined' && typeof document !== 'undefined') watchFocusAndKeys();

/**
 * Keeps the rest of the key presses under way from reaching the dialog that they opened: Enter's
 * `keypress` would click the button that just took the focus, and a held key's repeats would too.
 * It ends when those keys come up, when the window loses the focus, or at the next fresh key press
 * (a release the page never saw).
 */
function holdBackKeysUnderWay(): void {
  if (keysDown.size === 0) return;
  const codes = new Set(keysDown.keys());
  const keys = new Set(keysDown.values());
  const ours = (event: KeyboardEvent) => codes.has(keyId(event)) || keys.has(event.key);
  const stop = () => {
    window.removeEventListener('keydown', onKeyDown, true);
    window.removeEventListener('keypress', onKeyPress, true);
    window.removeEventListener('keyup', onKeyUp, true);
    window.removeEventListener('blur', stop);
  };
  function onKeyDown(event: KeyboardEvent) {
    if (!event.repeat) return stop();
    if (!ours(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  function onKeyPress(event: KeyboardEvent) {
    if (!ours(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  function onKeyUp(event: KeyboardEvent) {
    if (!ours(event)) return;
    // Space clicks a button when it comes up; this one was pressed before the dialog was there.
    event.preventDefault();
    codes.delete(keyId(event));
    keys.delete(event.key);
    if (codes.size === 0 || keys.size === 0) stop();
  }
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keypress', onKeyPress, true);
  window.addEventListener('keyup', onKeyUp, true);
  window.addEventListener('blur', stop);
}

/**
 * What the dialog opening now was opened from: the element with the focus; when the focus has just
 * been lost, the element that had it, while that is still in the page; and for an item of a popup
 * list or menu, the control that opened the popup.
 */
function openerElement(): HTMLElement | null {
  const active = document.activeElement;
  let element = active instanceof HTMLElement && active !== document.body ? active : focusTrail.last;
  if (element?.closest(POPUP)) element = focusTrail.outsidePopup;
  return element?.isConnected ? element : null;
}

function captureOpener(): Opener {
  const active = openerElement();
  if (!active) return NO_OPENER;
  const holders: HTMLElement[] = [];
  for (let node = active.parentElement; node && node !== document.body; node = node.parentElement) {
    if (node.matches(HOLDER)) holders.push(node);
  }
  // Opened from inside another dialog that may close with it: that dialog's opener comes next.
  const around = active.closest('[role="dialog"], [role="alertdialog"]');
  const outer = (around && openersOfDialogs.get(around)?.current) ?? null;
  return { element: active, holders, outer };
}

/** The opener, then the openers of the dialogs it sat in, nearest first. */
function openerChain(opener: Opener | null): Opener[] {
  const chain: Opener[] = [];
  for (let link = opener; link; link = link.outer) chain.push(link);
  return chain;
}

/**
 * Gives the focus back after a dialog closed: to its opener while that is still there, else to the
 * opener of the dialog it was opened from, else to `onOpenerGone`, else to the nearest list or
 * section that held the opener (the page's main landmark at the last), never to the page body.
 * Focus that something else already took (the caller's own target, a page the dialog led to) is
 * left where it is.
 */
function returnFocus(opener: Opener | null, onOpenerGone?: () => void): void {
  const active = document.activeElement;
  // A dialog still open around this one holds the focus on its own frame for the moment.
  const held =
    active instanceof HTMLElement &&
    active !== document.body &&
    !isGone(active) &&
    !active.matches('[role="dialog"], [role="alertdialog"]');
  if (held) return;
  const chain = openerChain(opener);
  const element = chain.map((link) => link.element).find((each) => each && canTakeFocus(each));
  if (element) {
    element.focus();
    return;
  }
  if (onOpenerGone) {
    onOpenerGone();
    return;
  }
  const main = document.getElementById('zq-main') ?? document.querySelector('main');
  const holder = [
    ...chain.flatMap((link) => link.holders),
    ...(main instanceof HTMLElement ? [main] : []),
  ].find((each) => !isGone(each));
  if (!holder) return;
  if (!canTakeFocus(holder)) holder.tabIndex = -1;
  holder.focus({ preventScroll: true });
}

/**
 * Remembers the opener as the dialog opens. It renders before the dialog's content, so it reads
 * the focus before a field inside the dialog takes it on mounting; and a key press under way then
 * is held back from the dialog.
 */
function RememberOpener({ open, into }: { open: boolean; into: RefObject<Opener | null> }) {
  useLayoutEffect(() => {
    if (!open) return;
    into.current = captureOpener();
    holdBackKeysUnderWay();
  }, [open, into]);
  return null;
}

/**
 * The focus return shared by every dialog: remember on opening, give back on closing. `surface`
 * goes on the dialog's own element, so a dialog opened from inside it can find this opener.
 */
function useFocusReturn(onOpenerGone?: () => void) {
  const opener = useRef<Opener | null>(null);
  const goneRef = useRef(onOpenerGone);
  goneRef.current = onOpenerGone;
  const onCloseAutoFocus = useCallback((event: Event) => {
    event.preventDefault();
    const saved = opener.current;
    opener.current = null;
    returnFocus(saved, goneRef.current);
  }, []);
  const surface = useCallback((node: HTMLElement | null) => {
    if (node) openersOfDialogs.set(node, opener);
  }, []);
  return { opener, onCloseAutoFocus, surface };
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
  /** Where the focus goes on closing when the element that had it at opening is gone. */
  onOpenerGone?: () => void;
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
  onOpenerGone,
  className,
  children,
}: DialogProps) {
  const reduced = useReducedMotion();
  // Opened by code as often as by a trigger of their own, so the opener is remembered here.
  const { opener, onCloseAutoFocus, surface } = useFocusReturn(onOpenerGone);
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <RememberOpener open={open} into={opener} />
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
                onCloseAutoFocus={onCloseAutoFocus}
              >
                <m.div
                  ref={surface}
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
  /**
   * What takes the focus on opening when no field inside takes it itself: the button marked
   * `data-dialog-cancel` (the answer that changes nothing), or the dialog's text, where no answer
   * is the safe one and a stray Enter must not give one. Without a marked Cancel, the text.
   */
  initialFocus?: 'cancel' | 'text';
  /** Where the focus goes on closing when the element that had it at opening is gone. */
  onOpenerGone?: () => void;
}

function focusOnOpening(root: HTMLElement, initialFocus: 'cancel' | 'text'): void {
  const cancel =
    initialFocus === 'cancel' ? root.querySelector<HTMLElement>('[data-dialog-cancel]:not(:disabled)') : null;
  const target = cancel ?? root.querySelector<HTMLElement>('[data-dialog-text]');
  (target ?? root).focus({ preventScroll: true });
}

export function AlertDialog({
  open,
  onOpenChange,
  title,
  description,
  size = 'default',
  actions,
  children,
  initialFocus = 'cancel',
  onOpenerGone,
}: AlertDialogProps) {
  const reduced = useReducedMotion();
  // What had the focus when the dialog opened gets it back when it closes: these dialogs are opened
  // by code (a key, a menu item), not by a trigger of their own.
  const { opener, onCloseAutoFocus, surface } = useFocusReturn(onOpenerGone);
  return (
    <AlertDialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <RememberOpener open={open} into={opener} />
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
                // Only runs when nothing inside took the focus on mounting (a field with autoFocus).
                onOpenAutoFocus={(event) => {
                  event.preventDefault();
                  if (event.currentTarget instanceof HTMLElement)
                    focusOnOpening(event.currentTarget, initialFocus);
                }}
                onCloseAutoFocus={onCloseAutoFocus}
              >
                <m.div
                  ref={surface}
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
                      <AlertDialogPrimitive.Description
                        className="text-ui-body text-muted-foreground mt-1"
                        // Focusable by script only: where no answer is the safe one, the focus
                        // rests on the text and a screen reader reads it.
                        tabIndex={-1}
                        data-dialog-text
                      >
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
  const { opener, onCloseAutoFocus, surface } = useFocusReturn();
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <RememberOpener open={open} into={opener} />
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
            <DialogPrimitive.Content
              asChild
              forceMount
              onInteractOutside={keepWindowControls}
              onCloseAutoFocus={onCloseAutoFocus}
            >
              <m.div
                ref={surface}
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
