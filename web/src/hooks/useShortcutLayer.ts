import { useLayoutEffect } from 'react';
import { useShortcutContext } from '@/contexts/shortcut-context';
import type { ShortcutLayer, ShortcutScope } from '@/shortcuts/definitions';

export interface ShortcutLayerOptions {
  layer: ShortcutLayer;
  scope: ShortcutScope;
  priority?: number;
  enabled?: boolean;
}

/** Holds one layer entry while the caller is mounted and enabled; any option change re-pushes it. */
export function useShortcutLayer({ layer, scope, priority = 0, enabled = true }: ShortcutLayerOptions): void {
  const { pushLayer, popLayer } = useShortcutContext();
  // A layout effect, so a dialog silences page shortcuts before the user can press anything.
  useLayoutEffect(() => {
    if (!enabled) return;
    const token = pushLayer({ layer, scope, priority });
    return () => popLayer(token);
  }, [layer, scope, priority, enabled, pushLayer, popLayer]);
}
