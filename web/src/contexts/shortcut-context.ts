import { createContext, useContext } from 'react';
import type { ShortcutLayer, ShortcutScope } from '@/shortcuts/definitions';
import type { LayerRequest } from '@/shortcuts/layers';

export interface ShortcutContextValue {
  activeScope: ShortcutScope;
  activeLayer: ShortcutLayer;
  activePriority: number;
  pushLayer: (request: LayerRequest) => string;
  popLayer: (token: string) => void;
  /** Milliseconds of a monotonic-enough clock; chords and double taps are timed with it. */
  now: () => number;
}

export const ShortcutContext = createContext<ShortcutContextValue | null>(null);

export function useShortcutContext(): ShortcutContextValue {
  const value = useContext(ShortcutContext);
  if (!value) throw new Error('useShortcutContext must be used within ShortcutProvider');
  return value;
}
