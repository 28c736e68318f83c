/**
 * A settings control's shown value: the saved value, except while a change of its own is on its
 * way. The newest change wins; when it settles the control falls back to whatever is saved, which
 * is the new value after a success and the old one after a failure.
 */
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from '@/components/ui/toast-store';
import { createLogger } from '@/lib/logger';

const log = createLogger('settings');

export const DEFAULT_SAVE_ERROR_KEY = 'settings.sections.general.saveError';

export interface OptimisticSettingOptions {
  failureMessage?: string;
  errorKey?: string | ((error: unknown) => string);
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function useOptimisticSetting<T>(
  persisted: T,
  persist: (value: T) => Promise<unknown>,
  options: OptimisticSettingOptions = {},
): [T, (value: T) => void] {
  const { t } = useTranslation();
  const [pending, setPending] = useState<{ value: T; seq: number } | null>(null);
  const seq = useRef(0);
  const latest = useRef({ persist, options, t });
  latest.current = { persist, options, t };

  const set = useCallback((value: T) => {
    const mine = ++seq.current;
    setPending({ value, seq: mine });
    const { persist: run, options: opts, t: translate } = latest.current;
    Promise.resolve()
      .then(() => run(value))
      .catch((error: unknown) => {
        log.error({ error: messageOf(error) }, opts.failureMessage ?? 'Failed to persist setting');
        const key =
          typeof opts.errorKey === 'function'
            ? opts.errorKey(error)
            : (opts.errorKey ?? DEFAULT_SAVE_ERROR_KEY);
        toast.error(translate(key));
      })
      .finally(() => setPending((current) => (current && current.seq === mine ? null : current)));
  }, []);

  return [pending ? pending.value : persisted, set];
}

/** A flag for sections that disable only their own controls while they save. */
export function useSavingState(): {
  saving: boolean;
  runSave: (failureMessage: string, action: () => Promise<unknown>, errorKey?: string) => Promise<void>;
} {
  const { t } = useTranslation();
  const [saving, setSaving] = useState(false);
  const runSave = useCallback(
    async (failureMessage: string, action: () => Promise<unknown>, errorKey = DEFAULT_SAVE_ERROR_KEY) => {
      setSaving(true);
      try {
        await action();
      } catch (error) {
        log.error({ error: messageOf(error) }, failureMessage);
        toast.error(t(errorKey));
      } finally {
        setSaving(false);
      }
    },
    [t],
  );
  return { saving, runSave };
}
