import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  activeLayerEntry,
  BASE_LAYER_ENTRY,
  createLayerToken,
  type LayerEntry,
  type LayerRequest,
} from '@/shortcuts/layers';
import { ShortcutContext, type ShortcutContextValue } from './shortcut-context';

export interface ShortcutProviderProps {
  children: ReactNode;
  /** The clock chords are timed with; tests pass a fake one. */
  now?: () => number;
}

const systemNow = () => Date.now();

export function ShortcutProvider({ children, now = systemNow }: ShortcutProviderProps) {
  const [entries, setEntries] = useState<readonly LayerEntry[]>([BASE_LAYER_ENTRY]);
  const order = useRef(0);

  const pushLayer = useCallback((request: LayerRequest) => {
    const entry: LayerEntry = {
      token: createLayerToken(),
      layer: request.layer,
      scope: request.scope,
      priority: request.priority ?? 0,
      order: ++order.current,
      isBase: false,
    };
    setEntries((current) => [...current, entry]);
    return entry.token;
  }, []);

  const popLayer = useCallback((token: string) => {
    setEntries((current) => current.filter((entry) => entry.isBase || entry.token !== token));
  }, []);

  const active = activeLayerEntry(entries);
  const value = useMemo<ShortcutContextValue>(
    () => ({
      activeScope: active.scope,
      activeLayer: active.layer,
      activePriority: active.priority,
      pushLayer,
      popLayer,
      now,
    }),
    [active.scope, active.layer, active.priority, pushLayer, popLayer, now],
  );
  return <ShortcutContext.Provider value={value}>{children}</ShortcutContext.Provider>;
}
