/**
 * The first-run notice about diagnostics and usage data. It closes only through its two answers,
 * and once answered it stays away in this webview.
 */
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Loader2 } from 'lucide-react';
import { AlertDialog } from '@/components/ui/dialogs';
import { Button } from '@/components/ui/primitives';
import { useSetting } from '@/contexts/SettingContext';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { createLogger } from '@/lib/logger';

const log = createLogger('telemetry-notice');

export const TELEMETRY_NOTICE_SEEN_KEY = 'zq-telemetry-notice-seen';

const K = 'settings.sections.general.telemetry.notice.';

function readSeen(): boolean {
  try {
    return window.localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY) !== null;
  } catch {
    return false;
  }
}

function markSeen(): void {
  try {
    window.localStorage.setItem(TELEMETRY_NOTICE_SEEN_KEY, '1');
  } catch {
    // Answered for this run at least.
  }
}

export function TelemetryNotice({ enabled, onDismiss }: { enabled: boolean; onDismiss: () => void }) {
  const { t } = useTranslation();
  const { updateGeneralSetting } = useSetting();
  const [seen, setSeen] = useState(readSeen);
  const [saving, setSaving] = useState(false);
  const open = enabled && !seen;
  useShortcutLayer({ layer: 'modal', scope: 'modal', enabled: open });

  // Answered in an earlier run: the queue moves on at once.
  useEffect(() => {
    if (enabled && seen) onDismiss();
  }, [enabled, seen, onDismiss]);

  const answered = () => {
    markSeen();
    setSeen(true);
  };

  const optOut = async () => {
    setSaving(true);
    try {
      await updateGeneralSetting({ telemetryEnabled: false, usageAnalyticsEnabled: false });
      answered();
    } catch (error) {
      // Stays open: the user can try again or accept.
      log.error({ err: error }, 'Failed to disable telemetry');
    } finally {
      setSaving(false);
    }
  };

  return (
    <AlertDialog
      open={open}
      // Neither Escape nor a click outside answers the question.
      onOpenChange={() => {}}
      // Neither answer is the safe one: the notice is read first, and a stray Enter answers nothing.
      initialFocus="text"
      title={t(`${K}title`)}
      description={t(`${K}body`)}
      actions={
        <>
          <Button variant="outline" disabled={saving} onClick={() => void optOut()}>
            {saving ? <Loader2 className="size-4 animate-spin" aria-hidden /> : null}
            {t(`${K}optOut`)}
          </Button>
          <Button disabled={saving} onClick={answered}>
            {t(`${K}accept`)}
          </Button>
        </>
      }
    />
  );
}
