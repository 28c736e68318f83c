import { forwardRef, useId, useState, type ReactNode } from 'react';
import { AnimatePresence, m } from 'motion/react';
import { Eye, EyeOff } from 'lucide-react';
import { OTPInput, type SlotProps } from 'input-otp';
import { Group as PanelGroup, Panel, Separator as PanelSeparator } from 'react-resizable-panels';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import { useReducedMotion } from '@/lib/visual-effects';
import { SPRING_LAYOUT } from './motion-tokens';

export type FieldState = 'error' | 'success' | 'focused' | 'idle';

export function fieldState(error: unknown, success: boolean | undefined, focused: boolean): FieldState {
  if (error) return 'error';
  if (success) return 'success';
  if (focused) return 'focused';
  return 'idle';
}

export const SHAKE_OFFSETS = [0, -6, 6, -4, 4, -2, 0];

export interface AnimatedInputProps extends Omit<React.InputHTMLAttributes<HTMLInputElement>, 'onChange'> {
  label?: ReactNode;
  onChange?: (value: string) => void;
  error?: boolean | string;
  reserveErrorLine?: boolean;
  success?: boolean;
  leftIcon?: ReactNode;
  rightIcon?: ReactNode;
}

/**
 * The motion kit's text field: shakes on error, draws a check on success. Its state (error over
 * success over focused) decides the border and the shake; the keyboard focus ring is drawn around
 * the box whatever the state, so a field marked wrong still shows where the focus is.
 */
export const MotionInput = forwardRef<HTMLInputElement, AnimatedInputProps>(function MotionInput(
  { label, onChange, error, reserveErrorLine, success, leftIcon, rightIcon, className, id, ...props },
  ref,
) {
  const reduced = useReducedMotion();
  const generated = useId();
  const inputId = id ?? generated;
  const errorId = `${inputId}-error`;
  const [focused, setFocused] = useState(false);
  const state = fieldState(error, success, focused);
  const message = typeof error === 'string' ? error : null;
  return (
    <div className={cn('flex flex-col gap-1', className)} data-state={state}>
      {label ? (
        <label htmlFor={inputId} className="text-ui-body font-medium">
          {label}
        </label>
      ) : null}
      <m.div
        key={message ?? (error ? 'error' : 'ok')}
        animate={state === 'error' && !reduced ? { x: SHAKE_OFFSETS } : { x: 0 }}
        transition={{ duration: 0.45 }}
        className={cn(
          'zq-focus-within-ring flex h-9 items-center gap-2 rounded-lg border px-3',
          state === 'error' && 'border-destructive',
          state === 'focused' && 'border-ring',
        )}
      >
        {leftIcon}
        <input
          ref={ref}
          id={inputId}
          aria-invalid={state === 'error' || undefined}
          aria-describedby={message ? errorId : undefined}
          className="text-ui-body min-w-0 flex-1 bg-transparent outline-none"
          onFocus={() => setFocused(true)}
          onBlur={() => setFocused(false)}
          onChange={(event) => onChange?.(event.target.value)}
          {...props}
        />
        {success ? (
          <svg viewBox="0 0 16 16" className="size-4 text-green-600" aria-hidden>
            <m.path
              d="M3 8.5l3 3 7-7"
              fill="none"
              stroke="currentColor"
              strokeWidth={2}
              initial={{ pathLength: reduced ? 1 : 0 }}
              animate={{ pathLength: 1 }}
              transition={{ duration: 0.35 }}
            />
          </svg>
        ) : (
          rightIcon
        )}
      </m.div>
      <div className={cn(reserveErrorLine && 'min-h-5')}>
        <AnimatePresence>
          {message ? (
            <m.p
              id={errorId}
              className="text-ui-caption text-destructive-text"
              initial={{ opacity: 0, y: -4 }}
              animate={{ opacity: 1, y: 0 }}
              exit={{ opacity: 0 }}
              transition={{ duration: 0.2 }}
            >
              {message}
            </m.p>
          ) : null}
        </AnimatePresence>
      </div>
    </div>
  );
});

/** Hidden input with a reveal toggle; Enter submits the form unless an IME is composing. */
export const PasswordInput = forwardRef<HTMLInputElement, AnimatedInputProps>(
  function PasswordInput(props, ref) {
    const { t } = useTranslation();
    const [visible, setVisible] = useState(false);
    return (
      <MotionInput
        ref={ref}
        {...props}
        type={visible ? 'text' : 'password'}
        autoComplete="off"
        onKeyDown={(event) => {
          props.onKeyDown?.(event);
          if (event.key !== 'Enter' || event.defaultPrevented || event.nativeEvent.isComposing) return;
          event.preventDefault();
          event.currentTarget.form?.requestSubmit();
        }}
        rightIcon={
          <button
            type="button"
            aria-label={visible ? t('unlock.passphraseModal.hide') : t('unlock.passphraseModal.show')}
            onClick={() => setVisible((v) => !v)}
            className="text-muted-foreground"
          >
            {visible ? <EyeOff className="size-4" aria-hidden /> : <Eye className="size-4" aria-hidden />}
          </button>
        }
      />
    );
  },
);

/** The shared highlight behind the selected item of a list. */
export function SelectionIndicator({ layoutId, className }: { layoutId: string; className?: string }) {
  const reduced = useReducedMotion();
  return (
    <m.span
      layoutId={layoutId}
      className={cn('bg-foreground/8 absolute inset-0 rounded-lg', className)}
      transition={reduced ? { duration: 0 } : { type: 'spring', stiffness: 170, damping: 24, mass: 1.2 }}
    />
  );
}

export { SPRING_LAYOUT };

function OtpSlot({ char, isActive, hasFakeCaret }: SlotProps) {
  return (
    <div
      className={cn(
        'text-ui-section relative flex size-10 items-center justify-center rounded-lg border font-mono',
        isActive && 'ring-primary/40 ring-2',
      )}
    >
      {char}
      {hasFakeCaret ? <span className="bg-foreground absolute h-5 w-px animate-pulse" /> : null}
    </div>
  );
}

export function OneTimeCodeInput({
  length = 6,
  value,
  onChange,
}: {
  length?: number;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <OTPInput
      maxLength={length}
      value={value}
      onChange={onChange}
      containerClassName="flex gap-2"
      render={({ slots }) => (
        <>
          {slots.map((slot, index) => (
            <OtpSlot key={index} {...slot} />
          ))}
        </>
      )}
    />
  );
}

export { PanelGroup as ResizablePanelGroup, Panel as ResizablePanel };
export function ResizableHandle({ className }: { className?: string }) {
  return <PanelSeparator className={cn('bg-foreground/10 w-px', className)} />;
}
