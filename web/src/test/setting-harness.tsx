/** Renders settings UI over a fresh store and in-memory services, with English texts. */
import { render } from '@testing-library/react';
import { act, type ReactNode } from 'react';
import { vi } from 'vitest';
import i18n from '@/i18n';
import { SettingProvider, type SettingFollowers } from '@/contexts/SettingContext';
import { createSettingStore } from '@/contexts/setting-store';
import { Toaster } from '@/components/ui/Toaster';
import { TooltipProvider } from '@/components/ui/primitives';
import { createFakeSettingServices, baseSettings } from './setting-services';
import type { Settings } from '@/contexts/setting-types';

export function quietFollowers(overrides: Partial<SettingFollowers> = {}): SettingFollowers & {
  syncChanged: () => void;
} {
  let syncChanged = () => {};
  return {
    applyLanguage: vi.fn(async () => {}),
    setTelemetry: vi.fn(),
    subscribeSyncChanged: async (onChange) => {
      syncChanged = onChange;
      return () => {};
    },
    subscribeConnected: () => () => {},
    isConnected: () => true,
    get syncChanged() {
      return syncChanged;
    },
    ...overrides,
  };
}

export async function renderSettings(ui: ReactNode, record: Settings = baseSettings()) {
  await i18n.changeLanguage('en-US');
  const services = createFakeSettingServices(record);
  const store = createSettingStore(services);
  const followers = quietFollowers();
  const view = render(
    <TooltipProvider>
      <SettingProvider store={store} followers={followers}>
        {ui}
      </SettingProvider>
      <Toaster />
    </TooltipProvider>,
  );
  // Let the first load settle.
  await act(async () => {
    await store.reloadSetting();
  });
  return { view, store, services, followers };
}
