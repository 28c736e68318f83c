import { useEffect, useRef, useState, type ReactNode } from 'react';
import { AnimatePresence, m } from 'motion/react';
import { cn } from '@/lib/cn';
import { useDismiss, useHoverGesture, useTapGesture } from '@/lib/gestures';
import { useReducedMotion } from '@/lib/visual-effects';

export interface ActionBarItem {
  id: string;
  label: string;
  icon: ReactNode;
  onClick?: () => void;
  disabled?: boolean;
  active?: boolean;
  badge?: ReactNode;
  shortcut?: string;
  render?: (props: React.ButtonHTMLAttributes<HTMLButtonElement>) => ReactNode;
}

export interface ExpandableActionBarProps {
  items: ActionBarItem[];
  expanded?: boolean;
  defaultExpanded?: boolean;
  onExpandedChange?: (expanded: boolean) => void;
  activeId?: string;
  onAction?: (id: string) => void;
  size?: 'sm' | 'md';
  expandOnHover?: boolean;
  expandOnFocus?: boolean;
  collapseDelay?: number;
  className?: string;
}

const LABEL_SPRING = { type: 'spring', stiffness: 380, damping: 32, mass: 0.7 } as const;
const BUTTON_SPRING = { type: 'spring', stiffness: 460, damping: 34, mass: 0.62 } as const;

export function ExpandableActionBar({
  items,
  expanded: controlled,
  defaultExpanded = false,
  onExpandedChange,
  activeId,
  onAction,
  size = 'md',
  expandOnHover = true,
  expandOnFocus = true,
  collapseDelay = 90,
  className,
}: ExpandableActionBarProps) {
  const reduced = useReducedMotion();
  const [uncontrolled, setUncontrolled] = useState(defaultExpanded);
  const expanded = controlled ?? uncontrolled;
  const [hoveredId, setHoveredId] = useState<string | null>(null);
  const [tapExpanded, setTapExpanded] = useState(false);
  const bar = useRef<HTMLDivElement>(null);
  const collapseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const hover = useHoverGesture();
  const tap = useTapGesture<{ expanded: boolean }>();

  const setExpanded = (next: boolean) => {
    if (controlled === undefined) setUncontrolled(next);
    if (next !== expanded) onExpandedChange?.(next);
    if (!next) setTapExpanded(false);
  };
  const cancelCollapse = () => clearTimeout(collapseTimer.current);
  const scheduleCollapse = () => {
    cancelCollapse();
    collapseTimer.current = setTimeout(() => {
      if (bar.current?.contains(document.activeElement)) return;
      setExpanded(false);
      setHoveredId(null);
    }, collapseDelay);
  };
  useEffect(() => cancelCollapse, []);

  // A tap-expanded bar closes on Escape or a press outside; that press is swallowed.
  useDismiss(tapExpanded, () => setExpanded(false), bar, { behavior: 'consume' });

  const highlighted = hoveredId ?? activeId ?? null;
  const small = size === 'sm';

  return (
    <div
      ref={bar}
      role="toolbar"
      className={cn('bg-card relative inline-flex items-center gap-0.5 rounded-xl border p-0.5', className)}
      onFocus={() => {
        cancelCollapse();
        if (expandOnFocus) setExpanded(true);
      }}
      onBlur={(event) => {
        if (!bar.current?.contains(event.relatedTarget as Node | null)) scheduleCollapse();
      }}
      onKeyDown={() => tap.drop()}
    >
      {items.map((item) => {
        const showLabel = expanded && (hoveredId === null || hoveredId === item.id);
        const buttonProps: React.ButtonHTMLAttributes<HTMLButtonElement> & { 'data-id': string } = {
          type: 'button',
          'aria-label': item.label,
          disabled: item.disabled,
          'data-id': item.id,
          onPointerEnter: (event) => {
            if (!hover.enter(event)) return;
            cancelCollapse();
            setHoveredId(item.id);
            if (expandOnHover) setExpanded(true);
          },
          onPointerLeave: (event) => {
            if (!hover.leave(event)) return;
            setHoveredId(null);
            scheduleCollapse();
          },
          onPointerDown: (event) => tap.start(event, { expanded }),
          onPointerCancel: () => tap.drop(),
          onFocus: () => setHoveredId(item.id),
          onClick: () => {
            const record = tap.take();
            // On touch, the first tap on a collapsed bar only expands it.
            if (record && record.pointerType === 'touch' && !record.state.expanded) {
              setExpanded(true);
              setTapExpanded(true);
              setHoveredId(item.id);
              return;
            }
            item.onClick?.();
            onAction?.(item.id);
          },
        };
        return (
          <m.span
            key={item.id}
            className="relative"
            whileTap={reduced ? undefined : { scale: 0.96 }}
            transition={BUTTON_SPRING}
          >
            {highlighted === item.id ? (
              <m.span
                layoutId="action-bar-highlight"
                className="bg-foreground/8 absolute inset-0 rounded-lg"
                transition={reduced ? { duration: 0 } : BUTTON_SPRING}
              />
            ) : null}
            {item.render ? (
              item.render(buttonProps)
            ) : (
              <button
                {...buttonProps}
                className={cn(
                  'relative flex items-center rounded-lg disabled:opacity-50',
                  small ? 'h-7 px-1.5' : 'h-8 px-2',
                  item.active && 'text-primary',
                )}
              >
                {item.icon}
                {item.badge}
                <AnimatePresence initial={false}>
                  {showLabel ? (
                    <m.span
                      key="label"
                      className="text-ui-caption flex items-center overflow-hidden whitespace-nowrap"
                      initial={{ width: 0, opacity: 0, x: -4, filter: 'blur(3px)', marginLeft: 0 }}
                      animate={{ width: 'auto', opacity: 1, x: 0, filter: 'blur(0px)', marginLeft: 8 }}
                      exit={{ width: 0, opacity: 0, x: -4, filter: 'blur(3px)', marginLeft: 0 }}
                      transition={reduced ? { duration: 0 } : LABEL_SPRING}
                    >
                      {item.label}
                      {item.shortcut ? (
                        <kbd className="text-muted-foreground ml-1">{item.shortcut}</kbd>
                      ) : null}
                    </m.span>
                  ) : null}
                </AnimatePresence>
              </button>
            )}
          </m.span>
        );
      })}
    </div>
  );
}
