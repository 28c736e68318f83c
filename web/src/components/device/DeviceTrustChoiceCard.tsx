import { forwardRef } from 'react';
import { Check } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { cn } from '@/lib/cn';
import type { ChoicePresentation } from './device-group-presentation';

export interface DeviceTrustChoiceCardProps {
  choice: ChoicePresentation;
  selected: boolean;
  disabled: boolean;
  showDetails: boolean;
  tabbable: boolean;
  onSelect(): void;
  onKeyDown(event: React.KeyboardEvent<HTMLButtonElement>): void;
}

export const DeviceTrustChoiceCard = forwardRef<HTMLButtonElement, DeviceTrustChoiceCardProps>(
  function DeviceTrustChoiceCard(
    { choice, selected, disabled, showDetails, tabbable, onSelect, onKeyDown },
    ref,
  ) {
    const { t } = useTranslation();
    return (
      <button
        ref={ref}
        type="button"
        role="radio"
        aria-checked={selected}
        disabled={disabled}
        tabIndex={tabbable ? 0 : -1}
        onClick={onSelect}
        onKeyDown={onKeyDown}
        data-choice-id={choice.id}
        className={cn(
          'w-full rounded-2xl border p-3 text-left transition-colors',
          selected ? 'border-primary bg-primary/6' : 'hover:bg-foreground/4',
          disabled && 'opacity-50',
        )}
      >
        <div className="flex items-start gap-2">
          <span className="flex-1 font-medium">{choice.title}</span>
          {selected ? <Check className="text-primary size-4 shrink-0" aria-hidden /> : null}
        </div>
        {choice.summary ? <p className="text-muted-foreground mt-1 text-sm">{choice.summary}</p> : null}
        {showDetails ? (
          <div className="mt-2 space-y-1 text-xs">
            <div>
              <span className="text-muted-foreground">{t('deviceTrust.modal.groupMembers')}</span>{' '}
              <span>{choice.members}</span>
            </div>
            {choice.membersIncomplete ? (
              <p className="text-muted-foreground">{t('deviceTrust.modal.membersMayBeMissing')}</p>
            ) : null}
            {choice.scope ? <p>{t('deviceTrust.modal.expectedScope', { names: choice.scope })}</p> : null}
            {choice.rejoin ? <p>{t('deviceTrust.modal.mustRejoin', { names: choice.rejoin })}</p> : null}
          </div>
        ) : null}
        {!choice.impactKnown ? (
          <p className="text-muted-foreground mt-2 text-xs">{t('deviceTrust.modal.impactIncomplete')}</p>
        ) : null}
      </button>
    );
  },
);
