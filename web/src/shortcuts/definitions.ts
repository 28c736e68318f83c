/** The customisable in-page shortcuts, their scopes and the layers those scopes live on. */
import { isMac } from './platform';

export type ShortcutScope = 'global' | 'clipboard' | 'settings' | 'devices' | 'modal' | 'quickPanel';
export type ShortcutLayer = 'global' | 'page' | 'modal';

/** A higher number wins. */
export const LAYER_ORDER: Readonly<Record<ShortcutLayer, number>> = { global: 0, page: 100, modal: 200 };

export const DEFAULT_SCOPE_LAYER: Readonly<Record<ShortcutScope, ShortcutLayer>> = {
  global: 'global',
  clipboard: 'page',
  settings: 'page',
  devices: 'page',
  quickPanel: 'page',
  modal: 'modal',
};

/** One binding text, or alternatives. */
export type ShortcutKey = string | readonly string[];

/** The user's overrides: the settings record's `keyboardShortcuts` map. */
export type ShortcutKeyOverrides = Readonly<Record<string, ShortcutKey>>;

export interface ShortcutDefinition {
  id: string;
  key: ShortcutKey;
  action: string;
  scope: ShortcutScope;
  /** Translation key of the label. */
  description: string;
  preventDefault?: boolean;
}

const DESCRIPTION = 'settings.sections.shortcuts.actions.';

function same(id: string, key: ShortcutKey, scope: ShortcutScope, description: string): ShortcutDefinition {
  return { id, key, action: id, scope, description: DESCRIPTION + description };
}

export function buildShortcutDefinitions(mac: boolean = isMac()): readonly ShortcutDefinition[] {
  return [
    same('quickPanel.windowIncrease', ['ctrl+equal', 'ctrl+add'], 'quickPanel', 'quickPanelWindowIncrease'),
    same(
      'quickPanel.windowDecrease',
      ['ctrl+minus', 'ctrl+subtract'],
      'quickPanel',
      'quickPanelWindowDecrease',
    ),
    same(
      'quickPanel.textIncrease',
      ['ctrl+shift+equal', 'ctrl+shift+add'],
      'quickPanel',
      'quickPanelTextIncrease',
    ),
    same(
      'quickPanel.textDecrease',
      ['ctrl+shift+minus', 'ctrl+shift+subtract'],
      'quickPanel',
      'quickPanelTextDecrease',
    ),
    {
      id: 'nav.settings',
      key: 'mod+comma',
      action: 'navigation.settings',
      scope: 'global',
      description: DESCRIPTION + 'goSettings',
    },
    same('global.toggleQuickPanel', mac ? 'meta+ctrl+v' : 'ctrl+alt+v', 'global', 'toggleQuickPanel'),
    same('global.zoomIn', ['mod+shift+equal', 'mod+equal', 'mod+add'], 'global', 'zoomIn'),
    same('global.zoomOut', ['mod+minus', 'mod+subtract'], 'global', 'zoomOut'),
    same('clipboard.favorite', 'f', 'clipboard', 'favoriteClipboardItem'),
    same('clipboard.search', 'mod+f', 'clipboard', 'searchHistory'),
  ];
}

export const SHORTCUT_DEFINITIONS: readonly ShortcutDefinition[] = buildShortcutDefinitions();

/** The quick panel's own size shortcuts: the first four definitions. */
export const QUICK_PANEL_SCALE_SHORTCUTS: readonly ShortcutDefinition[] = SHORTCUT_DEFINITIONS.slice(0, 4);

export function findShortcutDefinition(id: string): ShortcutDefinition | undefined {
  return SHORTCUT_DEFINITIONS.find((definition) => definition.id === id);
}

/** The first alternative of a key, or the empty text for an empty list. */
export function firstBinding(key: ShortcutKey): string {
  return typeof key === 'string' ? key : (key[0] ?? '');
}
