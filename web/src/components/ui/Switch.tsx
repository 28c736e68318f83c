import { m } from 'motion/react';
import { useState } from 'react';
import { cn } from '@/lib/cn';
import { playUiSound } from '@/lib/ui-sound';
import { useReducedMotion } from '@/lib/visual-effects';

export interface SwitchProps {
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
  size?: 'default' | 'sm';
  disabled?: boolean;
  'aria-label'?: string;
  id?: string;
}

export function Switch({ checked, onCheckedChange, size = 'default', disabled, ...rest }: SwitchProps) {
  const reduced = useReducedMotion();
  const [pressed, setPressed] = useState(false);
  const small = size === 'sm';
  const travel = small ? 10 : 12;
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      disabled={disabled}
      {...rest}
      onPointerDown={() => setPressed(true)}
      onPointerUp={() => setPressed(false)}
      onPointerLeave={() => setPressed(false)}
      onClick={() => {
        playUiSound('toggle');
        onCheckedChange(!checked);
      }}
      className={cn(
        'zq-focus-ring inline-flex shrink-0 items-center rounded-full border-[1.2px] transition-colors disabled:opacity-50',
        // Off, the switch is an outline with a dot, both in the text colour softened: the input
        // token alone is a shade away from every surface and would leave the switch invisible.
        checked ? 'bg-primary border-transparent' : 'border-foreground/70 bg-transparent',
        small ? 'h-[14px] w-6' : 'h-[18.4px] w-8',
      )}
    >
      <m.span
        className={cn(
          'block rounded-full',
          checked ? 'bg-background shadow' : 'bg-foreground/70',
          small ? 'size-3' : 'size-4',
        )}
        // The dot is smaller while off, so it stands clear of the outline around it.
        animate={{ x: checked ? travel : 0, scale: (checked ? 1 : 0.75) * (pressed ? 0.9 : 1) }}
        transition={reduced ? { duration: 0 } : { type: 'spring', stiffness: 800, damping: 80, mass: 4 }}
      />
    </button>
  );
}
