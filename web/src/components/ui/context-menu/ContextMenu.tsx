import {
  Children,
  cloneElement,
  createContext,
  isValidElement,
  useCallback,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { Check, ChevronRight, Circle } from 'lucide-react';
import { cn } from '@/lib/cn';
import { holdSelection } from '@/lib/gestures';
import { useReducedMotion } from '@/lib/visual-effects';
import {
  keyboardAnchor,
  LONG_PRESS_MS,
  LONG_PRESS_TOLERANCE_PX,
  originInside,
  placeRootMenu,
  placeSubmenu,
  SUBMENU_HOVER_DELAY_MS,
  TYPEAHEAD_RESET_MS,
  type Point,
} from './geometry';
import { portalContainer } from '@/lib/portal';

const MENU_SURFACE = '[data-zq-menu-surface]';

export type OpenModality = 'pointer' | 'keyboard' | 'touch';

interface MenuLevel {
  open: boolean;
  point: Point;
  modality: OpenModality;
  invocation: number;
  /** Opens this level; a submenu's anchor element is given so it can be placed beside it. */
  openAt: (point: Point, modality: OpenModality, anchor?: HTMLElement | null) => void;
  close: () => void;
  /** Closes the whole tree (root and every submenu). */
  closeTree: () => void;
  /** Gives the focus back to where it was when the tree opened, else to the root's trigger. */
  restoreFocus: () => void;
  anchor: HTMLElement | null;
  triggerRef: React.MutableRefObject<HTMLElement | null>;
  treeId: string;
  isSub: boolean;
}

const LevelContext = createContext<MenuLevel | null>(null);

function useLevel(): MenuLevel {
  const level = useContext(LevelContext);
  if (!level) throw new Error('Context menu parts must be used within ContextMenu');
  return level;
}

export interface ContextMenuProps {
  open?: boolean;
  defaultOpen?: boolean;
  onOpenChange?: (open: boolean) => void;
  children: ReactNode;
}

export function ContextMenu({
  open: controlled,
  defaultOpen = false,
  onOpenChange,
  children,
}: ContextMenuProps) {
  const [uncontrolled, setUncontrolled] = useState(defaultOpen);
  const open = controlled ?? uncontrolled;
  const [point, setPoint] = useState<Point>({ x: 0, y: 0 });
  const [modality, setModality] = useState<OpenModality>('pointer');
  const [invocation, setInvocation] = useState(0);
  const triggerRef = useRef<HTMLElement | null>(null);
  const returnTo = useRef<HTMLElement | null>(null);
  const treeId = useId();
  const setOpen = useCallback(
    (next: boolean) => {
      if (controlled === undefined) setUncontrolled(next);
      onOpenChange?.(next);
    },
    [controlled, onOpenChange],
  );
  const level = useMemo<MenuLevel>(
    () => ({
      open,
      point,
      modality,
      invocation,
      anchor: null,
      triggerRef,
      treeId,
      isSub: false,
      openAt: (at, how) => {
        const active = document.activeElement;
        // Opened again from inside the menu, it keeps the place it first came from.
        if (!active?.closest(MENU_SURFACE))
          returnTo.current = active instanceof HTMLElement && active !== document.body ? active : null;
        setPoint(at);
        setModality(how);
        setInvocation((n) => n + 1);
        setOpen(true);
      },
      close: () => setOpen(false),
      closeTree: () => setOpen(false),
      restoreFocus: () => {
        const target = returnTo.current;
        returnTo.current = null;
        if (target?.isConnected) target.focus();
        else triggerRef.current?.focus();
      },
    }),
    [open, point, modality, invocation, treeId, setOpen],
  );
  return <LevelContext.Provider value={level}>{children}</LevelContext.Provider>;
}

/**
 * What a trigger hands to the element it wraps. A component used as the trigger puts these on its
 * own root element, running its own handlers of the same name too.
 */
export interface ContextMenuTargetProps {
  ref?: React.RefCallback<HTMLElement>;
  'aria-haspopup'?: 'menu';
  'aria-expanded'?: boolean;
  onContextMenu?: React.MouseEventHandler<HTMLElement>;
  onKeyDown?: React.KeyboardEventHandler<HTMLElement>;
  onPointerDown?: React.PointerEventHandler<HTMLElement>;
  onPointerMove?: React.PointerEventHandler<HTMLElement>;
  onPointerUp?: React.PointerEventHandler<HTMLElement>;
  onPointerCancel?: React.PointerEventHandler<HTMLElement>;
}

export interface ContextMenuTriggerProps {
  activation?: 'contextmenu' | 'click';
  disabled?: boolean;
  /**
   * Whether the wrapped element announces the menu (`aria-haspopup`, `aria-expanded`). Only roles
   * that allow both may: a button, say, but not an option of a list box or a plain element.
   */
  announce?: boolean;
  /** An element, or a component that passes `ContextMenuTargetProps` on to its root element. */
  children: ReactElement;
}

type WrappedProps = ContextMenuTargetProps & { onClick?: React.MouseEventHandler<HTMLElement> };

export function ContextMenuTrigger({
  activation = 'contextmenu',
  disabled = false,
  announce = true,
  children,
}: ContextMenuTriggerProps) {
  const level = useLevel();
  const child = Children.only(children);
  const childProps: WrappedProps = isValidElement(child) ? (child.props as WrappedProps) : {};
  // The handlers read what is current through this reference, so they stay the same objects from
  // render to render and a memoised row wrapped by the trigger is not rendered again for them.
  const latest = useRef({ level, disabled, activation, props: childProps });
  useLayoutEffect(() => {
    latest.current = { level, disabled, activation, props: childProps };
  });
  const press = useRef<{
    x: number;
    y: number;
    timer: ReturnType<typeof setTimeout>;
    release: () => void;
  } | null>(null);
  const trigger = useMemo(() => {
    const cancelPress = () => {
      if (!press.current) return;
      clearTimeout(press.current.timer);
      press.current.release();
      press.current = null;
    };
    const target: ContextMenuTargetProps = {
      ref: (node: HTMLElement | null) => {
        latest.current.level.triggerRef.current = node;
      },
      onContextMenu: (event) => {
        const { level, disabled, activation, props } = latest.current;
        props.onContextMenu?.(event);
        if (disabled) return;
        event.preventDefault();
        if (activation === 'contextmenu') level.openAt({ x: event.clientX, y: event.clientY }, 'pointer');
      },
      onKeyDown: (event) => {
        const { level, disabled, props } = latest.current;
        props.onKeyDown?.(event);
        if (disabled) return;
        if (event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10')) {
          event.preventDefault();
          level.openAt(keyboardAnchor(event.currentTarget.getBoundingClientRect()), 'keyboard');
        }
      },
      onPointerDown: (event) => {
        const { level, disabled, props } = latest.current;
        props.onPointerDown?.(event);
        if (disabled || (event.pointerType !== 'touch' && event.pointerType !== 'pen')) return;
        cancelPress();
        const at = { x: event.clientX, y: event.clientY };
        const release = holdSelection(event.currentTarget);
        press.current = {
          ...at,
          release,
          timer: setTimeout(() => {
            cancelPress();
            level.openAt(at, 'touch');
          }, LONG_PRESS_MS),
        };
      },
      onPointerMove: (event) => {
        latest.current.props.onPointerMove?.(event);
        const current = press.current;
        if (
          current &&
          Math.hypot(event.clientX - current.x, event.clientY - current.y) > LONG_PRESS_TOLERANCE_PX
        ) {
          cancelPress();
        }
      },
      onPointerUp: (event) => {
        latest.current.props.onPointerUp?.(event);
        cancelPress();
      },
      onPointerCancel: (event) => {
        latest.current.props.onPointerCancel?.(event);
        cancelPress();
      },
    };
    const onClick: React.MouseEventHandler<HTMLElement> = (event) => {
      const { level, disabled, props } = latest.current;
      props.onClick?.(event);
      if (disabled) return;
      if (level.open) {
        level.close();
        return;
      }
      const rect = event.currentTarget.getBoundingClientRect();
      level.openAt({ x: rect.left, y: rect.top }, 'pointer');
    };
    return { target, onClick, cancelPress };
  }, []);
  useEffect(() => trigger.cancelPress, [trigger]);
  if (!isValidElement(child)) return child;
  return cloneElement(child, {
    ...trigger.target,
    // A right-click trigger leaves the element's own click alone: a row's click is its own action.
    ...(activation === 'click' ? { onClick: trigger.onClick } : {}),
    ...(announce ? { 'aria-haspopup': 'menu' as const, 'aria-expanded': level.open } : {}),
  });
}

const ITEM_SELECTOR = '[role="menuitem"],[role="menuitemcheckbox"],[role="menuitemradio"]';

function enabledItems(container: HTMLElement | null): HTMLElement[] {
  if (!container) return [];
  return [...container.querySelectorAll<HTMLElement>(ITEM_SELECTOR)].filter(
    (item) => item.closest(MENU_SURFACE) === container && item.getAttribute('aria-disabled') !== 'true',
  );
}

function itemText(item: HTMLElement): string {
  return (item.dataset.textValue ?? item.textContent ?? '').trim().toLowerCase();
}

export interface ContextMenuContentProps {
  side?: 'bottom' | 'top';
  ariaLabel?: string;
  className?: string;
  children: ReactNode;
}

export function ContextMenuContent({
  side = 'bottom',
  ariaLabel = 'Context menu',
  className,
  children,
}: ContextMenuContentProps) {
  const level = useLevel();
  const reduced = useReducedMotion();
  const surface = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<Point | null>(null);
  const [revealed, setRevealed] = useState(false);
  const typeahead = useRef({ text: '', timer: undefined as ReturnType<typeof setTimeout> | undefined });
  const instant = reduced || level.modality === 'keyboard';

  useLayoutEffect(() => {
    if (!level.open || !surface.current) {
      setPosition(null);
      return;
    }
    const size = { width: surface.current.offsetWidth, height: surface.current.offsetHeight };
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    if (level.isSub && level.anchor) {
      setPosition(placeSubmenu(level.anchor.getBoundingClientRect(), size, viewport));
    } else {
      setPosition(placeRootMenu(level.point, size, viewport, side));
    }
  }, [level.open, level.invocation, level.point, level.anchor, level.isSub, side]);

  // The clip opens after two frames so the closed shape is painted first; keyboard openings and
  // reduced motion show the menu at once.
  useEffect(() => {
    if (!level.open) {
      setRevealed(false);
      return;
    }
    if (instant) {
      setRevealed(true);
      return;
    }
    setRevealed(false);
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => setRevealed(true));
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [level.open, level.invocation, instant]);

  // Focus goes to the first enabled item in the next frame.
  useEffect(() => {
    if (!level.open) return;
    const frame = requestAnimationFrame(() => enabledItems(surface.current)[0]?.focus());
    return () => cancelAnimationFrame(frame);
  }, [level.open, level.invocation]);

  // Any scroll, a resize or a press outside the whole tree closes it.
  useEffect(() => {
    if (!level.open || level.isSub) return;
    const close = () => level.closeTree();
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (target?.closest?.(`[data-zq-menu-tree="${CSS.escape(level.treeId)}"]`)) return;
      if (level.triggerRef.current?.contains(target)) return;
      close();
    };
    window.addEventListener('resize', close);
    window.addEventListener('scroll', close, true);
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => {
      window.removeEventListener('resize', close);
      window.removeEventListener('scroll', close, true);
      document.removeEventListener('pointerdown', onPointerDown, true);
    };
  }, [level]);

  if (!level.open) return null;

  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const items = enabledItems(surface.current);
    const index = items.indexOf(document.activeElement as HTMLElement);
    const focusAt = (i: number) => items[(i + items.length) % items.length]?.focus();
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        focusAt(index + 1);
        return;
      case 'ArrowUp':
        event.preventDefault();
        focusAt(index < 0 ? -1 : index - 1);
        return;
      case 'Home':
        event.preventDefault();
        focusAt(0);
        return;
      case 'End':
        event.preventDefault();
        focusAt(-1);
        return;
      case 'Escape':
        event.preventDefault();
        event.stopPropagation();
        level.close();
        if (level.isSub) level.triggerRef.current?.focus();
        else level.restoreFocus();
        return;
      case 'ArrowLeft':
        if (level.isSub) {
          event.preventDefault();
          event.stopPropagation();
          level.close();
          level.triggerRef.current?.focus();
        }
        return;
      case 'Tab':
        event.preventDefault();
        level.closeTree();
        level.restoreFocus();
        return;
    }
    if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const state = typeahead.current;
      clearTimeout(state.timer);
      state.text += event.key.toLowerCase();
      state.timer = setTimeout(() => {
        state.text = '';
      }, TYPEAHEAD_RESET_MS);
      items.find((item) => itemText(item).startsWith(state.text))?.focus();
    }
  };

  const size = surface.current
    ? { width: surface.current.offsetWidth, height: surface.current.offsetHeight }
    : null;
  const origin = position && size ? originInside(level.point, position, size) : { x: 12, y: 12 };
  const closedClip = `inset(${origin.y - 8}px calc(100% - ${origin.x + 8}px) calc(100% - ${origin.y + 8}px) ${origin.x - 8}px round 10px)`;

  return createPortal(
    <div
      ref={surface}
      role="menu"
      aria-label={ariaLabel}
      tabIndex={-1}
      data-zq-menu-surface=""
      data-zq-menu-tree={level.treeId}
      data-modality={level.modality}
      data-state={revealed ? 'open' : 'opening'}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
      className={cn(
        'bg-card text-card-foreground fixed z-50 min-w-44 rounded-xl border p-1 shadow-lg outline-none',
        className,
      )}
      style={{
        left: position?.x ?? -9999,
        top: position?.y ?? -9999,
        opacity: revealed ? 1 : 0,
        clipPath: revealed ? 'inset(0 round 12px)' : closedClip,
        transition: instant
          ? 'none'
          : 'clip-path 0.3s cubic-bezier(0.16, 1, 0.3, 1), opacity 0.3s cubic-bezier(0.16, 1, 0.3, 1)',
      }}
    >
      {children}
    </div>,
    portalContainer() ?? document.body,
  );
}

interface ItemBaseProps {
  onSelect?: () => void;
  disabled?: boolean;
  closeOnSelect?: boolean;
  tone?: 'default' | 'destructive';
  inset?: boolean;
  textValue?: string;
  className?: string;
  children: ReactNode;
}

function useItemHandlers({ onSelect, disabled, closeOnSelect = true }: ItemBaseProps) {
  const level = useLevel();
  const select = () => {
    if (disabled) return;
    // Back where the menu came from before the action runs, so that whatever the action opens
    // (a dialog, say) returns the focus there when it closes.
    if (closeOnSelect) level.restoreFocus();
    onSelect?.();
    if (closeOnSelect) level.closeTree();
  };
  return {
    onClick: select,
    onKeyDown: (event: React.KeyboardEvent) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        select();
      }
    },
    onPointerMove: (event: React.PointerEvent<HTMLElement>) => {
      if (event.pointerType !== 'touch' && !disabled) event.currentTarget.focus();
    },
  };
}

const itemClass = (tone: ItemBaseProps['tone'], inset?: boolean) =>
  cn(
    'zq-menu-item relative flex cursor-default select-none items-center gap-2 rounded-lg px-2 py-1.5 text-ui-body outline-none',
    'aria-disabled:opacity-50',
    tone === 'destructive' && 'text-destructive-text',
    inset && 'pl-8',
  );

export function ContextMenuItem(props: ItemBaseProps) {
  const handlers = useItemHandlers(props);
  return (
    <div
      role="menuitem"
      tabIndex={-1}
      aria-disabled={props.disabled || undefined}
      data-text-value={props.textValue}
      className={cn(itemClass(props.tone, props.inset), props.className)}
      {...handlers}
    >
      {props.children}
    </div>
  );
}

export function ContextMenuCheckboxItem({
  checked,
  onCheckedChange,
  ...props
}: ItemBaseProps & { checked: boolean; onCheckedChange?: (checked: boolean) => void }) {
  const handlers = useItemHandlers({ ...props, onSelect: () => onCheckedChange?.(!checked) });
  return (
    <div
      role="menuitemcheckbox"
      aria-checked={checked}
      tabIndex={-1}
      aria-disabled={props.disabled || undefined}
      data-text-value={props.textValue}
      className={cn(itemClass(props.tone, true), props.className)}
      {...handlers}
    >
      {checked ? <Check className="absolute left-2 size-4" aria-hidden /> : null}
      {props.children}
    </div>
  );
}

export function ContextMenuRadioItem({ checked, onSelect, ...props }: ItemBaseProps & { checked: boolean }) {
  const handlers = useItemHandlers({ ...props, onSelect });
  return (
    <div
      role="menuitemradio"
      aria-checked={checked}
      tabIndex={-1}
      aria-disabled={props.disabled || undefined}
      data-text-value={props.textValue}
      className={cn(itemClass(props.tone, true), props.className)}
      {...handlers}
    >
      {checked ? <Circle className="absolute left-2.5 size-2 fill-current" aria-hidden /> : null}
      {props.children}
    </div>
  );
}

export function ContextMenuLabel({ inset, children }: { inset?: boolean; children: ReactNode }) {
  return (
    <div className={cn('text-ui-caption text-muted-foreground px-2 py-1.5', inset && 'pl-8')}>{children}</div>
  );
}

export function ContextMenuSeparator() {
  return <div role="separator" className="bg-foreground/10 -mx-1 my-1 h-px" />;
}

export function ContextMenuShortcut({ children }: { children: ReactNode }) {
  return <span className="text-ui-caption text-muted-foreground ml-auto tracking-widest">{children}</span>;
}

/** A submenu: its own open state inside the same tree. */
export function ContextMenuSub({ children }: { children: ReactNode }) {
  const parent = useLevel();
  const [open, setOpen] = useState(false);
  const [modality, setModality] = useState<OpenModality>('pointer');
  const [invocation, setInvocation] = useState(0);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const triggerRef = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (!parent.open) setOpen(false);
  }, [parent.open]);
  const level = useMemo<MenuLevel>(
    () => ({
      open,
      point: { x: 0, y: 0 },
      modality,
      invocation,
      anchor,
      triggerRef,
      treeId: parent.treeId,
      isSub: true,
      openAt: (_point, how, at) => {
        setAnchor(at ?? triggerRef.current);
        setModality(how);
        setInvocation((n) => n + 1);
        setOpen(true);
      },
      close: () => setOpen(false),
      closeTree: () => {
        setOpen(false);
        parent.closeTree();
      },
      restoreFocus: parent.restoreFocus,
    }),
    [open, modality, invocation, anchor, parent],
  );
  return <LevelContext.Provider value={level}>{children}</LevelContext.Provider>;
}

export function ContextMenuSubTrigger({
  children,
  disabled,
  textValue,
}: {
  children: ReactNode;
  disabled?: boolean;
  textValue?: string;
}) {
  const level = useLevel();
  const hover = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(hover.current), []);
  return (
    <div
      ref={(node) => {
        level.triggerRef.current = node;
      }}
      role="menuitem"
      aria-haspopup="menu"
      aria-expanded={level.open}
      aria-disabled={disabled || undefined}
      tabIndex={-1}
      data-text-value={textValue}
      className={itemClass('default')}
      onKeyDown={(event) => {
        if (disabled) return;
        if (event.key === 'ArrowRight' || event.key === 'Enter') {
          event.preventDefault();
          event.stopPropagation();
          level.openAt({ x: 0, y: 0 }, 'keyboard', event.currentTarget);
        }
      }}
      onClick={(event) => !disabled && level.openAt({ x: 0, y: 0 }, 'pointer', event.currentTarget)}
      onPointerEnter={(event) => {
        if (disabled || event.pointerType === 'touch') return;
        const target = event.currentTarget;
        target.focus();
        clearTimeout(hover.current);
        hover.current = setTimeout(
          () => level.openAt({ x: 0, y: 0 }, 'pointer', target),
          SUBMENU_HOVER_DELAY_MS,
        );
      }}
      onPointerLeave={() => clearTimeout(hover.current)}
    >
      {children}
      <ChevronRight className="ml-auto size-4" aria-hidden />
    </div>
  );
}

export function ContextMenuSubContent({ children, className }: { children: ReactNode; className?: string }) {
  return <ContextMenuContent className={className}>{children}</ContextMenuContent>;
}
