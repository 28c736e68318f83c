/**
 * Thin styled wrappers over the headless components. Behaviour is the headless library's; what is
 * ours is the look, the motion settings and the sound-cue markers.
 */
import { forwardRef, type ComponentPropsWithoutRef, type ReactNode } from 'react';
import {
  Avatar as AvatarPrimitive,
  Checkbox as CheckboxPrimitive,
  Collapsible as CollapsiblePrimitive,
  HoverCard as HoverCardPrimitive,
  Label as LabelPrimitive,
  Popover as PopoverPrimitive,
  Progress as ProgressPrimitive,
  ScrollArea as ScrollAreaPrimitive,
  Slot,
  Tabs as TabsPrimitive,
  Tooltip as TooltipPrimitive,
} from 'radix-ui';
import { Check } from 'lucide-react';
import { cn } from '@/lib/cn';
import { portalContainer } from '@/lib/portal';

type ButtonVariant = 'default' | 'outline' | 'secondary' | 'ghost' | 'destructive' | 'link';
type ButtonSize = 'default' | 'xs' | 'sm' | 'lg' | 'icon' | 'icon-xs' | 'icon-sm' | 'icon-lg';

const BUTTON_VARIANTS: Record<ButtonVariant, string> = {
  default: 'bg-primary text-primary-foreground hover:bg-primary/90',
  outline: 'border bg-transparent hover:bg-foreground/5',
  secondary: 'bg-foreground/8 hover:bg-foreground/12',
  ghost: 'hover:bg-foreground/8',
  destructive: 'bg-destructive text-white hover:bg-destructive/90',
  link: 'text-primary underline-offset-4 hover:underline',
};
const BUTTON_SIZES: Record<ButtonSize, string> = {
  default: 'h-9 px-4 text-ui-body',
  xs: 'h-6 px-2 text-ui-caption',
  sm: 'h-8 px-3 text-ui-body',
  lg: 'h-10 px-6 text-ui-body',
  icon: 'size-9',
  'icon-xs': 'size-6',
  'icon-sm': 'size-8',
  'icon-lg': 'size-10',
};

export interface ButtonProps extends ComponentPropsWithoutRef<'button'> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  asChild?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = 'default', size = 'default', asChild, className, type = 'button', ...props },
  ref,
) {
  const Component = asChild ? Slot.Root : 'button';
  return (
    <Component
      ref={ref}
      type={asChild ? undefined : type}
      className={cn(
        'zq-focus-ring inline-flex items-center justify-center gap-2 rounded-lg font-medium transition-colors disabled:pointer-events-none disabled:opacity-50',
        BUTTON_VARIANTS[variant],
        BUTTON_SIZES[size],
        className,
      )}
      {...props}
    />
  );
});

type BadgeVariant = 'default' | 'secondary' | 'destructive' | 'outline' | 'ghost' | 'link';
const BADGE_VARIANTS: Record<BadgeVariant, string> = {
  default: 'bg-primary text-primary-foreground',
  secondary: 'bg-foreground/8',
  destructive: 'bg-destructive text-white',
  outline: 'border',
  ghost: 'bg-transparent',
  link: 'text-primary underline-offset-4 hover:underline',
};

export function Badge({
  variant = 'default',
  className,
  ...props
}: ComponentPropsWithoutRef<'span'> & { variant?: BadgeVariant }) {
  return (
    <span
      className={cn(
        'text-ui-caption inline-flex items-center rounded-md px-2 py-0.5 font-medium',
        BADGE_VARIANTS[variant],
        className,
      )}
      {...props}
    />
  );
}

export function Alert({
  variant = 'default',
  className,
  ...props
}: ComponentPropsWithoutRef<'div'> & { variant?: 'default' | 'destructive' }) {
  return (
    <div
      role="alert"
      className={cn(
        'rounded-xl border p-4',
        variant === 'destructive' && 'border-destructive/40 text-destructive-text',
        className,
      )}
      {...props}
    />
  );
}

export function Skeleton({ className, ...props }: ComponentPropsWithoutRef<'div'>) {
  return <div className={cn('bg-foreground/8 animate-pulse rounded-md', className)} {...props} />;
}

export function Kbd({ className, ...props }: ComponentPropsWithoutRef<'kbd'>) {
  return <kbd className={cn('text-ui-caption rounded border px-1.5 font-mono', className)} {...props} />;
}

export const Label = forwardRef<HTMLLabelElement, ComponentPropsWithoutRef<typeof LabelPrimitive.Root>>(
  function Label({ className, ...props }, ref) {
    return <LabelPrimitive.Root ref={ref} className={cn('text-ui-body font-medium', className)} {...props} />;
  },
);

export const Input = forwardRef<HTMLInputElement, ComponentPropsWithoutRef<'input'>>(function Input(
  { className, ...props },
  ref,
) {
  return (
    <input
      ref={ref}
      className={cn('zq-focus-ring text-ui-body h-9 w-full rounded-lg border bg-transparent px-3', className)}
      {...props}
    />
  );
});

export function Checkbox({ className, ...props }: ComponentPropsWithoutRef<typeof CheckboxPrimitive.Root>) {
  return (
    <CheckboxPrimitive.Root
      data-zq-sound-toggle=""
      className={cn(
        'zq-focus-ring data-[state=checked]:bg-primary flex size-4 items-center justify-center rounded border',
        className,
      )}
      {...props}
    >
      <CheckboxPrimitive.Indicator>
        <Check className="text-primary-foreground size-3" aria-hidden />
      </CheckboxPrimitive.Indicator>
    </CheckboxPrimitive.Root>
  );
}

export const Tabs = TabsPrimitive.Root;
export function TabsList({
  variant = 'default',
  className,
  ...props
}: ComponentPropsWithoutRef<typeof TabsPrimitive.List> & { variant?: 'default' | 'line' }) {
  return (
    <TabsPrimitive.List
      data-variant={variant}
      className={cn(
        'inline-flex items-center gap-1',
        variant === 'default' ? 'bg-foreground/6 rounded-lg p-1' : 'border-b',
        className,
      )}
      {...props}
    />
  );
}
export function TabsTrigger({ className, ...props }: ComponentPropsWithoutRef<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      data-zq-sound-toggle=""
      className={cn('zq-focus-ring text-ui-body data-[state=active]:bg-card rounded-md px-3 py-1', className)}
      {...props}
    />
  );
}
export const TabsContent = TabsPrimitive.Content;

/**
 * An absent value means an indeterminate bar. A bar is named by the text shown beside it
 * (`aria-labelledby`), or by `aria-label` where it has none.
 */
export function Progress({
  value,
  className,
  ...names
}: {
  value?: number | null;
  className?: string;
  'aria-labelledby'?: string;
  'aria-label'?: string;
}) {
  const indeterminate = value === undefined || value === null;
  return (
    <ProgressPrimitive.Root
      {...names}
      value={indeterminate ? null : value}
      className={cn('bg-foreground/10 relative h-1.5 w-full overflow-hidden rounded-full', className)}
    >
      <ProgressPrimitive.Indicator
        className={cn('bg-primary h-full transition-transform', indeterminate && 'w-1/3 animate-pulse')}
        style={
          indeterminate
            ? undefined
            : { transform: `translateX(-${100 - Math.max(0, Math.min(100, value))}%)` }
        }
      />
    </ProgressPrimitive.Root>
  );
}

export function ScrollArea({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <ScrollAreaPrimitive.Root
      type="scroll"
      scrollHideDelay={200}
      className={cn('relative overflow-hidden', className)}
    >
      <ScrollAreaPrimitive.Viewport className="size-full">{children}</ScrollAreaPrimitive.Viewport>
      <ScrollAreaPrimitive.Scrollbar
        orientation="vertical"
        className="flex w-2 p-0.5 transition-opacity duration-200 data-[state=hidden]:opacity-0"
      >
        <ScrollAreaPrimitive.Thumb className="bg-foreground/25 flex-1 rounded-full" />
      </ScrollAreaPrimitive.Scrollbar>
    </ScrollAreaPrimitive.Root>
  );
}

export function Avatar({
  src,
  fallback,
  className,
}: {
  src?: string;
  fallback: ReactNode;
  className?: string;
}) {
  return (
    <AvatarPrimitive.Root
      className={cn('bg-foreground/8 inline-flex size-8 overflow-hidden rounded-full', className)}
    >
      {src ? <AvatarPrimitive.Image src={src} className="size-full object-cover" /> : null}
      <AvatarPrimitive.Fallback className="text-ui-caption flex size-full items-center justify-center">
        {fallback}
      </AvatarPrimitive.Fallback>
    </AvatarPrimitive.Root>
  );
}

export const Collapsible = CollapsiblePrimitive.Root;
export const CollapsibleTrigger = CollapsiblePrimitive.Trigger;
export const CollapsibleContent = CollapsiblePrimitive.Content;

export const TooltipProvider = TooltipPrimitive.Provider;
/** Above and centred by default; no delay unless the caller sets one; no offset unless given. */
export function Tooltip({
  content,
  children,
  side = 'top',
  sideOffset = 0,
  delayDuration = 0,
}: {
  content: ReactNode;
  children: ReactNode;
  side?: 'top' | 'right' | 'bottom' | 'left';
  sideOffset?: number;
  delayDuration?: number;
}) {
  return (
    <TooltipPrimitive.Root delayDuration={delayDuration}>
      <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
      <TooltipPrimitive.Portal container={portalContainer()}>
        <TooltipPrimitive.Content
          side={side}
          sideOffset={sideOffset}
          className="zq-tooltip bg-foreground text-background text-ui-caption z-50 rounded-md px-2 py-1"
        >
          {content}
          <TooltipPrimitive.Arrow className="fill-foreground" />
        </TooltipPrimitive.Content>
      </TooltipPrimitive.Portal>
    </TooltipPrimitive.Root>
  );
}

export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;
export function PopoverContent({
  className,
  ...props
}: ComponentPropsWithoutRef<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal container={portalContainer()}>
      <PopoverPrimitive.Content
        side="bottom"
        align="center"
        sideOffset={8}
        className={cn('zq-anchored bg-card zq-menu-shadow z-50 rounded-xl border p-3', className)}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}

export function HoverCard({ trigger, children }: { trigger: ReactNode; children: ReactNode }) {
  return (
    <HoverCardPrimitive.Root openDelay={80} closeDelay={120}>
      <HoverCardPrimitive.Trigger asChild>{trigger}</HoverCardPrimitive.Trigger>
      <HoverCardPrimitive.Portal container={portalContainer()}>
        <HoverCardPrimitive.Content
          side="bottom"
          align="center"
          sideOffset={8}
          alignOffset={4}
          className="zq-anchored bg-card zq-menu-shadow z-50 w-[18rem] rounded-xl border p-3"
        >
          {children}
        </HoverCardPrimitive.Content>
      </HoverCardPrimitive.Portal>
    </HoverCardPrimitive.Root>
  );
}
