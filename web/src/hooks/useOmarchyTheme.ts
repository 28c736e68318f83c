import { useCallback, useEffect, useState } from 'react';
import type { DesktopThemeSnapshot } from '@/lib/ipc-bindings.generated';
import { commands } from '@/lib/ipc';
import { createLogger } from '@/lib/logger';
import { usePageServices } from '@/services/context';

const log = createLogger('appearance');

/** Whether the pages follow the Omarchy desktop theme, and the switch that changes it. */
export function useOmarchyTheme(): {
  enabled: boolean;
  available: boolean;
  saving: boolean;
  failed: boolean;
  setEnabled(next: boolean): Promise<void>;
} {
  const cache = usePageServices().desktopTheme;
  const [snapshot, setSnapshot] = useState<DesktopThemeSnapshot | null>(null);
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);
  const keep = useCallback((next: DesktopThemeSnapshot | null) => {
    if (!next) return;
    setSnapshot((held) => (held && held.revision > next.revision ? held : next));
  }, []);
  useEffect(() => cache.subscribe((_theme, _radius, next) => keep(next)), [cache, keep]);
  const setEnabled = useCallback(
    async (next: boolean) => {
      setSaving(true);
      setFailed(false);
      try {
        keep(await commands.setFollowOmarchyTheme(next));
      } catch (error) {
        log.error({ error: String(error) }, 'Failed to save Omarchy theme preference');
        setFailed(true);
      } finally {
        setSaving(false);
      }
    },
    [keep],
  );
  return {
    enabled: snapshot?.followOmarchyTheme ?? false,
    available: snapshot?.omarchyAvailable ?? false,
    saving,
    failed,
    setEnabled,
  };
}
