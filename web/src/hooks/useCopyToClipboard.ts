/**
 * Copies a text (an id, an address, a code) to the system clipboard from a page control, with the
 * success cue and a short-lived `copied` flag for the control's check mark.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from '@/components/ui/toast-store';
import { createLogger } from '@/lib/logger';
import { playUiSound } from '@/lib/ui-sound';

const log = createLogger('copy-to-clipboard');

export const COPY_FEEDBACK_MS = 1500;

export function useCopyToClipboard(resetMs: number = COPY_FEEDBACK_MS) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    };
  }, []);

  const copy = useCallback(
    async (text: string): Promise<boolean> => {
      try {
        await navigator.clipboard.writeText(text);
      } catch (error) {
        log.warn({ error: String(error) }, 'clipboard write failed');
        toast.error(t('devices.panel.profile.copyFailed'));
        return false;
      }
      playUiSound('success');
      // The user may have left while the write was pending: no state or timer for a gone control.
      if (!mounted.current) return true;
      setCopied(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => {
        timer.current = null;
        setCopied(false);
      }, resetMs);
      return true;
    },
    [resetMs, t],
  );

  return { copied, copy };
}
