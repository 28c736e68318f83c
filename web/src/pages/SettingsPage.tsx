import { useEffect, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { SettingContentLayout } from '@/components/layout/SettingsLayouts';
import type { SettingsCategoryId } from '@/components/setting/categories';
import { AboutSection } from '@/components/setting/AboutSection';
import { AppearanceSection } from '@/components/setting/AppearanceSection';
import { GeneralSection } from '@/components/setting/GeneralSection';
import { NetworkSection } from '@/components/setting/NetworkSection';
import { QuickPanelSection } from '@/components/setting/QuickPanelSection';
import { SettingsPageHeader, SettingsSidebar } from '@/components/setting/SettingsSidebar';
import { SecuritySection } from '@/components/setting/SecuritySection';
import { ShortcutsSection } from '@/components/setting/ShortcutsSection';
import { StorageSection } from '@/components/setting/storage/StorageSection';
import { SyncSection } from '@/components/setting/SyncSection';
import { useShortcut } from '@/hooks/useShortcut';
import { useShortcutScope } from '@/hooks/useShortcutScope';
import { captureUserIntent } from '@/lib/diagnostics';
import { usePlatform } from '@/lib/platform';
import { cn } from '@/lib/cn';

const SECTIONS: Record<SettingsCategoryId, () => ReactNode> = {
  general: () => <GeneralSection />,
  appearance: () => <AppearanceSection />,
  shortcuts: () => <ShortcutsSection />,
  quickPanel: () => <QuickPanelSection />,
  sync: () => <SyncSection />,
  security: () => <SecuritySection />,
  network: () => <NetworkSection />,
  storage: () => <StorageSection />,
  about: () => <AboutSection />,
};

function historyIndex(): number {
  const state = window.history.state as { idx?: unknown } | null;
  return typeof state?.idx === 'number' ? state.idx : 0;
}

export function SettingsPage() {
  const navigate = useNavigate();
  const { isLinux, isShellWebview } = usePlatform();
  const [category, setCategory] = useState<SettingsCategoryId>('general');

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
  return (
    <div className="flex h-full min-h-0 w-full" data-testid="settings-page">
      <SettingsSidebar active={category} onChange={setCategory} onBack={back} flat={flat} />
      <div className={cn('min-h-0 flex-1 overflow-auto', !flat && 'bg-card m-2 ml-0 rounded-2xl border')}>
        <SettingContentLayout header={<SettingsPageHeader category={category} />}>
          <div key={category}>{SECTIONS[category]()}</div>
        </SettingContentLayout>
      </div>
    </div>
  );
}
