import type { ReactNode } from 'react';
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
  return (
    <SelectPrimitive.Root value={value} onValueChange={onValueChange} disabled={disabled}>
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
