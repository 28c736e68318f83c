import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Info } from 'lucide-react';
import { usePageServices } from '@/services/context';
import { useVisualEffects, useVisualEffectsUnavailable, type EffectsMode } from '@/lib/visual-effects';
import { cn } from '@/lib/cn';

const MODES: readonly EffectsMode[] = ['auto', 'effects', 'smooth'];

/** The user's choice between full and reduced visual effects, and what is in force and why. */
export function SmoothModeSetting() {
  const { t } = useTranslation();
  const store = usePageServices().visualEffects;
  const snapshot = useVisualEffects();
  const unavailable = useVisualEffectsUnavailable();
  const [saving, setSaving] = useState(false);
  const disabled = saving || snapshot.sessionId === '';

  const choose = (mode: EffectsMode) => {
    setSaving(true);
    // A failure shows through the store's unavailable flag, not here.
    store
      .setMode(mode)
      .catch(() => undefined)
      .finally(() => setSaving(false));
  };

  const reason = t(`smoothMode.reason.${snapshot.reason}`);
  const alert = unavailable
    ? t('smoothMode.unavailable')
    : snapshot.persistence === 'session_only'
      ? t('smoothMode.notSaved')
      : null;
  return (
    <fieldset disabled={disabled} className="flex flex-col gap-2 py-3" data-testid="smooth-mode">
      <legend className="sr-only">{t('smoothMode.title')}</legend>
      <div className="flex flex-col gap-0.5">
        <span className="text-ui-body font-medium" aria-hidden>
          {t('smoothMode.title')}
        </span>
        <p className="text-ui-caption text-muted-foreground">{t('appearanceLayout.effectsHelp')}</p>
      </div>
      <div className="flex flex-wrap gap-2" role="radiogroup" aria-label={t('smoothMode.title')}>
        {MODES.map((mode) => (
          <label
            key={mode}
            className={cn(
              'text-ui-body flex cursor-pointer items-center gap-2 rounded-lg border px-3 py-1.5',
              snapshot.mode === mode && 'border-primary bg-primary/5',
              disabled && 'cursor-default opacity-60',
            )}
          >
            <input
              type="radio"
              name="smooth-mode"
              value={mode}
              checked={snapshot.mode === mode}
              onChange={() => choose(mode)}
              className="accent-primary"
            />
            {t(`smoothMode.${mode}`)}
          </label>
        ))}
      </div>
      <div className="text-ui-caption text-muted-foreground flex items-center gap-1.5">
        <button
          type="button"
          className="text-muted-foreground hover:text-foreground inline-flex"
          aria-label={reason}
          title={reason}
          data-testid="smooth-mode-reason"
        >
          <Info className="size-3.5" aria-hidden />
        </button>
        <span data-testid="smooth-mode-status">
          {snapshot.lowEffects ? t('smoothMode.currentSmooth') : t('smoothMode.currentEffects')}
        </span>
      </div>
      {alert && (
        <p role="alert" className="text-ui-caption text-destructive-text" data-testid="smooth-mode-alert">
          {alert}
        </p>
      )}
    </fieldset>
  );
}
