import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from '@/components/ui/toast-store';
import { playUiSound } from '@/lib/ui-sound';

/**
 * Copies a text to the system clipboard with the interface's feedback: the success sound and a
 * `copied` flag for `resetMs` (restarted by every copy), or an error toast when the write fails.
 */
export function useCopyToClipboard(resetMs = 1500): {
  copied: boolean;
  copy(text: string): Promise<boolean>;
} {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const copy = useCallback(
    async (text: string) => {
      try {
        await navigator.clipboard.writeText(text);
      } catch {
        toast.error(t('devices.panel.profile.copyFailed'));
        return false;
      }
      playUiSound('success');
      setCopied(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), resetMs);
      return true;
    },
    [resetMs, t],
  );
  return { copied, copy };
}
