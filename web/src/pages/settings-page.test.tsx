import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';
import { TooltipProvider } from '@/components/ui/primitives';
import { SettingProvider } from '@/contexts/SettingContext';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { createSettingStore } from '@/contexts/setting-store';
import { createFakeSettingServices } from '@/test/setting-services';
import { quietFollowers } from '@/test/setting-harness';
import { SettingsPage } from './SettingsPage';

// Whole sections render here; a busy machine must not turn them into timeouts.
vi.setConfig({ testTimeout: 30_000 });

async function renderPage() {
  await i18n.changeLanguage('en-US');
  const store = createSettingStore(createFakeSettingServices());
  render(
    <TooltipProvider>
      <SettingProvider store={store} followers={quietFollowers()}>
        <ShortcutProvider>
          <MemoryRouter initialEntries={['/settings']}>
            <Routes>
              <Route path="/" element={<p>home</p>} />
              <Route path="/settings" element={<SettingsPage />} />
            </Routes>
          </MemoryRouter>
        </ShortcutProvider>
      </SettingProvider>
    </TooltipProvider>,
  );
  await act(async () => {});
}

describe('settings page', () => {
  it('lists the nine categories in order and opens on general', async () => {
    await renderPage();
    const nav = screen.getByRole('navigation', { name: 'Settings' });
    const items = Array.from(nav.querySelectorAll('li')).map((item) => item.textContent);
    expect(items).toEqual([
      'General',
      'Appearance',
      'Shortcuts',
      'Quick Panel',
      'Sync',
      'Security & Privacy',
      'Network',
      'Storage',
      'About',
    ]);
    expect(screen.getByRole('heading', { name: 'General' })).toBeInTheDocument();
    // The section loads when its category is first shown.
    expect(await screen.findByLabelText('Device Name')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Network' }));
    expect(
      screen.getByText('Configure connections, relay servers, and transfer performance.'),
    ).toBeInTheDocument();
  });

  it('Escape on a page opened directly goes home', async () => {
    await renderPage();
    fireEvent.keyDown(document.body, { key: 'Escape', code: 'Escape' });
    expect(screen.getByText('home')).toBeInTheDocument();
  });
});
