/** The app-wide page shortcuts of the main window. Renders nothing. */
import { useLocation, useNavigate } from 'react-router';
import { useShortcut } from '@/hooks/useShortcut';
import { adjustUiScale } from '@/lib/interface-scale';
import { findShortcutDefinition, type ShortcutDefinition } from '@/shortcuts/definitions';

function historyIndex(): number {
  const state = window.history.state as { idx?: unknown } | null;
  return typeof state?.idx === 'number' ? state.idx : 0;
}

function useDefinitionShortcut(
  id: string,
  handler: () => void,
  enableOnFormTags: boolean,
  definition: ShortcutDefinition | undefined = findShortcutDefinition(id),
): void {
  useShortcut({
    id,
    key: definition?.key ?? '',
    scope: 'global',
    enabled: definition !== undefined,
    enableOnFormTags,
    handler,
  });
}

export function GlobalShortcuts() {
  const navigate = useNavigate();
  const { pathname } = useLocation();

  useDefinitionShortcut(
    'nav.settings',
    () => {
      if (!pathname.startsWith('/settings')) void navigate('/settings');
      else if (historyIndex() > 0) void navigate(-1);
      else void navigate('/');
    },
    false,
  );
  useDefinitionShortcut('global.zoomIn', () => adjustUiScale('in'), true);
  useDefinitionShortcut('global.zoomOut', () => adjustUiScale('out'), true);
  return null;
}
