import type { ShortcutScope } from '@/shortcuts/definitions';
import { useShortcutLayer } from './useShortcutLayer';

/** Makes a page's scope the active one while the page is mounted. */
export function useShortcutScope(scope: ShortcutScope, priority?: number): void {
  useShortcutLayer({ layer: 'page', scope, priority });
}
