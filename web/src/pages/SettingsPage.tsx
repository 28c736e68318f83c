import { lazy, Suspense, useEffect, useLayoutEffect, useRef, useState, type ComponentType } from 'react';
import { useNavigate } from 'react-router';
import { SettingContentLayout } from '@/components/layout/SettingsLayouts';
import type { SettingsCategoryId } from '@/components/setting/categories';
import { SettingsPageHeader, SettingsSidebar } from '@/components/setting/SettingsSidebar';
import { useShortcut } from '@/hooks/useShortcut';
import { useShortcutScope } from '@/hooks/useShortcutScope';
import { captureUserIntent } from '@/lib/diagnostics';
import { usePlatform } from '@/lib/platform';
import { cn } from '@/lib/cn';

/** A section loaded when its category is first opened. */
function section<K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K) {
  return lazy(() => load().then((module) => ({ default: module[name] })));
}

const SECTIONS: Record<SettingsCategoryId, ComponentType> = {
  general: section(() => import('@/components/setting/GeneralSection'), 'GeneralSection'),
  appearance: section(() => import('@/components/setting/AppearanceSection'), 'AppearanceSection'),
  shortcuts: section(() => import('@/components/setting/ShortcutsSection'), 'ShortcutsSection'),
  quickPanel: section(() => import('@/components/setting/QuickPanelSection'), 'QuickPanelSection'),
  sync: section(() => import('@/components/setting/SyncSection'), 'SyncSection'),
  security: section(() => import('@/components/setting/SecuritySection'), 'SecuritySection'),
  network: section(() => import('@/components/setting/NetworkSection'), 'NetworkSection'),
  storage: section(() => import('@/components/setting/storage/StorageSection'), 'StorageSection'),
  about: section(() => import('@/components/setting/AboutSection'), 'AboutSection'),
};

function historyIndex(): number {
  const state = window.history.state as { idx?: unknown } | null;
  return typeof state?.idx === 'number' ? state.idx : 0;
}

export function SettingsPage() {
  const navigate = useNavigate();
  const { isLinux, isShellWebview } = usePlatform();
  const [category, setCategory] = useState<SettingsCategoryId>('general');
  const scroller = useRef<HTMLDivElement>(null);
  // All sections share one scrolling pane; each must open at its own top, not where the last one was left.
  useLayoutEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 0;
  }, [category]);

  useEffect(() => captureUserIntent('open_settings'), []);
  useShortcutScope('settings');

  const back = () => {
    if (historyIndex() > 0) void navigate(-1);
    else void navigate('/');
  };
  useShortcut({
    key: 'esc',
    scope: 'settings',
    // An open popover or select closes on Escape and marks the key as used; only a bare Escape leaves.
    preventDefault: false,
    handler: (event) => {
      if (!event.defaultPrevented) back();
    },
  });

  const flat = isLinux && isShellWebview;
  const Section = SECTIONS[category];
  return (
    <div className="flex h-full min-h-0 w-full" data-testid="settings-page">
      <SettingsSidebar active={category} onChange={setCategory} onBack={back} flat={flat} />
      <div
        ref={scroller}
        data-testid="settings-scroller"
        className={cn('min-h-0 flex-1 overflow-auto', !flat && 'bg-card m-2 ml-0 rounded-2xl border')}
      >
        <SettingContentLayout header={<SettingsPageHeader category={category} />}>
          <div key={category} data-testid="settings-section" data-section={category}>
            <Suspense fallback={null}>
              <Section />
            </Suspense>
          </div>
        </SettingContentLayout>
      </div>
    </div>
  );
}
