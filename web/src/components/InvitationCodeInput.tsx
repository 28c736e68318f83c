import { INVITATION_CODE_LENGTH } from '@/components/device/invitation-code';
import { OTPInput, type SlotProps } from 'input-otp';
import { cn } from '@/lib/cn';

export const INVITATION_CODE_DIGITS = INVITATION_CODE_LENGTH;

/** Digits only, at most six: a code copied with its hyphen pastes whole. */
export function normalizeCodeInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, INVITATION_CODE_DIGITS);
}

/** "123456" → "123-456"; shorter input is returned as it stands. */
export function hyphenateCode(code: string): string {
  const digits = normalizeCodeInput(code);
  return digits.length === INVITATION_CODE_DIGITS ? `${digits.slice(0, 3)}-${digits.slice(3)}` : code;
}

function Slot({ slot, invalid }: { slot: SlotProps; invalid: boolean }) {
  return (
    <div
      data-slot="invitation-code-slot"
      aria-invalid={invalid || undefined}
      className={cn(
        'bg-background flex h-12 w-10 items-center justify-center rounded-lg border text-lg font-semibold tabular-nums',
        // The digit the next key fills shows the focus ring while the field has the focus.
        slot.isActive && 'zq-focus-slot',
        invalid && 'border-destructive',
      )}
    >
      {slot.char}
      {slot.hasFakeCaret ? <span className="bg-foreground h-5 w-px animate-pulse" /> : null}
    </div>
  );
}

export interface InvitationCodeInputProps {
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  invalid?: boolean;
  id?: string;
  autoFocus?: boolean;
  'aria-label'?: string;
}

export function InvitationCodeInput({
  value,
  onChange,
  disabled,
  invalid = false,
  id,
  autoFocus,
  'aria-label': ariaLabel,
}: InvitationCodeInputProps) {
  return (
    <OTPInput
      id={id}
      autoFocus={autoFocus}
      aria-label={ariaLabel}
      maxLength={INVITATION_CODE_DIGITS}
      value={value}
      disabled={disabled}
      inputMode="numeric"
      pasteTransformer={normalizeCodeInput}
      onChange={(next) => onChange(normalizeCodeInput(next))}
      containerClassName="flex items-center gap-2"
      render={({ slots }) => (
        <>
          <div className="flex gap-2">
            {slots.slice(0, 3).map((slot, index) => (
              <Slot key={index} slot={slot} invalid={invalid} />
            ))}
          </div>
          <span className="text-muted-foreground px-1" aria-hidden>
            -
          </span>
          <div className="flex gap-2">
            {slots.slice(3).map((slot, index) => (
              <Slot key={index + 3} slot={slot} invalid={invalid} />
            ))}
          </div>
        </>
      )}
    />
  );
}
