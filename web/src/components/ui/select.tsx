import { useEffect, useState, type ReactNode } from 'react';
import { Select as SelectPrimitive } from 'radix-ui';
import { m } from 'motion/react';
import { Check, ChevronDown } from 'lucide-react';
import { cn } from '@/lib/cn';
import { useReducedMotion } from '@/lib/visual-effects';
import { portalContainer } from '@/lib/portal';

export interface SelectOption {
  value: string;
  label: ReactNode;
}

/** Elements that are never drawn and never take the focus: left as they are. */
const NOT_DRAWN = new Set(['link', 'meta', 'noscript', 'script', 'style', 'template']);

/**
 * Makes everything outside `list` inert, up to the body, and returns the undoing. The select
 * library hides that part from assistive technology while its list is open and keeps the focus in
 * the list; inert makes the hidden part unreachable as well, so nothing hidden can take the focus.
 * Live regions stay reachable, as the library leaves them visible (announcements go on).
 */
export function makeOutsideInert(list: Element): () => void {
  const made: Element[] = [];
  const mark = (element: Element) => {
    if (NOT_DRAWN.has(element.localName) || element.hasAttribute('inert')) return;
    if (element.matches('[aria-live]')) return;
    if (element.querySelector('[aria-live]')) {
      for (const child of element.children) mark(child);
      return;
    }
    element.setAttribute('inert', '');
    made.push(element);
  };
  const body = list.ownerDocument.body;
  for (let node: Element = list; node !== body && node.parentElement; node = node.parentElement)
    for (const sibling of node.parentElement.children) if (sibling !== node) mark(sibling);
  return () => {
    for (const element of made) element.removeAttribute('inert');
  };
}

/** A select whose trigger and items carry the toggle cue markers (press and release). */
export function Select({
  value,
  onValueChange,
  options,
  placeholder,
  ariaLabel,
  className,
  disabled,
}: {
  value: string;
  onValueChange: (value: string) => void;
  options: SelectOption[];
  placeholder?: ReactNode;
  ariaLabel?: string;
  className?: string;
  disabled?: boolean;
}) {
  const reduced = useReducedMotion();
  const [open, setOpen] = useState(false);
  const [list, setList] = useState<HTMLDivElement | null>(null);
  // While closed the library keeps the list's items in a detached fragment: nothing to do then.
  useEffect(() => (open && list?.isConnected ? makeOutsideInert(list) : undefined), [open, list]);
  return (
    <SelectPrimitive.Root
      value={value}
      onValueChange={onValueChange}
      disabled={disabled}
      open={open}
      onOpenChange={setOpen}
    >
      <SelectPrimitive.Trigger
        aria-label={ariaLabel}
        data-zq-sound-press=""
        className={cn(
          'zq-focus-ring text-ui-body group inline-flex h-9 items-center justify-between gap-2 rounded-lg border px-3',
          className,
        )}
      >
        <SelectPrimitive.Value placeholder={placeholder} />
        <SelectPrimitive.Icon asChild>
          <m.span
            className="inline-flex"
            variants={{ open: { rotate: 180 }, closed: { rotate: 0 } }}
            transition={reduced ? { duration: 0 } : { type: 'spring', duration: 0.4, bounce: 0.3 }}
          >
            <ChevronDown
              className="size-4 transition-transform group-data-[state=open]:rotate-180"
              aria-hidden
            />
          </m.span>
        </SelectPrimitive.Icon>
      </SelectPrimitive.Trigger>
      <SelectPrimitive.Portal container={portalContainer()}>
        <SelectPrimitive.Content
          ref={setList}
          position="popper"
          side="bottom"
          align="start"
          sideOffset={8}
          className="zq-anchored bg-card zq-menu-shadow z-50 max-h-80 min-w-[max(var(--radix-select-trigger-width),9rem)] overflow-hidden rounded-xl border p-1"
        >
          <SelectPrimitive.Viewport>
            {options.map((option) => (
              <SelectPrimitive.Item
                key={option.value}
                value={option.value}
                data-zq-sound-release=""
                className="zq-menu-item text-ui-body relative flex cursor-default items-center rounded-lg py-1.5 pr-8 pl-2 outline-none"
              >
                <SelectPrimitive.ItemText>{option.label}</SelectPrimitive.ItemText>
                <SelectPrimitive.ItemIndicator className="absolute right-2">
                  <Check className="size-4" aria-hidden />
                </SelectPrimitive.ItemIndicator>
              </SelectPrimitive.Item>
            ))}
          </SelectPrimitive.Viewport>
        </SelectPrimitive.Content>
      </SelectPrimitive.Portal>
    </SelectPrimitive.Root>
  );
}
