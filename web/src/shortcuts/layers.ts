/**
 * The layer stack behind the in-page shortcuts. Pages push their scope, dialogs push a modal
 * layer; the entry on the highest layer (then priority, then the latest push) decides which
 * shortcuts are live.
 */
import { LAYER_ORDER, type ShortcutLayer, type ShortcutScope } from './definitions';

export interface LayerEntry {
  token: string;
  layer: ShortcutLayer;
  scope: ShortcutScope;
  priority: number;
  order: number;
  isBase: boolean;
}

export interface LayerRequest {
  layer: ShortcutLayer;
  scope: ShortcutScope;
  priority?: number;
}

export const BASE_LAYER_TOKEN = '__shortcut_base__';

export const BASE_LAYER_ENTRY: LayerEntry = {
  token: BASE_LAYER_TOKEN,
  layer: 'global',
  scope: 'global',
  priority: 0,
  order: 0,
  isBase: true,
};

export function activeLayerEntry(entries: readonly LayerEntry[]): LayerEntry {
  let best = BASE_LAYER_ENTRY;
  for (const entry of entries) {
    const byLayer = LAYER_ORDER[entry.layer] - LAYER_ORDER[best.layer];
    const wins =
      byLayer > 0 ||
      (byLayer === 0 &&
        (entry.priority > best.priority || (entry.priority === best.priority && entry.order > best.order)));
    if (wins) best = entry;
  }
  return best;
}

export function createLayerToken(): string {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `${Date.now()}_${Math.random().toString(16).slice(2)}`;
}
