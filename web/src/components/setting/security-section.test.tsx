import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import i18n from '@/i18n';
import { toastStore } from '@/components/ui/toast-store';

const settings = vi.hoisted(() => ({
  value: {
    setting: { security: { autoUnlockEnabled: false } } as Record<string, unknown> | null,
    loadError: null as string | null,
    updateSecuritySetting: vi.fn(),
  },
}));
vi.mock('@/contexts/SettingContext', () => ({ useSetting: () => settings.value }));
const trust = vi.hoisted(() => ({ value: { snapshot: null as unknown, loading: true } }));
vi.mock('@/contexts/DeviceTrustContext', () => ({ useDeviceTrust: () => trust.value }));

import { SecuritySection } from './SecuritySection';

const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  settings.value.loadError = null;
  settings.value.updateSecuritySetting.mockReset();
  trust.value = { snapshot: null, loading: true };
});

describe('security section', () => {
  it('offers no reset while the device list is checked or shared', () => {
    const view = render(<SecuritySection />);
    expect(screen.getByTestId('passphrase-availability')).toHaveTextContent(
      'Checking whether this space can be reset…',
    );
    expect(screen.getByRole('button', { name: 'Reset' })).toBeDisabled();
    trust.value = {
      loading: false,
      snapshot: {
        localDeviceId: 'me',
        localMembership: 'active',
        devices: [
          { deviceId: 'me', membership: 'active' },
          { deviceId: 'old', membership: 'removed' },
        ],
      },
    };
    view.rerender(<SecuritySection />);
    expect(screen.getByRole('button', { name: 'Reset' })).toBeEnabled();
  });

  it('returns the auto-unlock switch and shows the save error when the save fails', async () => {
    settings.value.updateSecuritySetting.mockRejectedValue(new Error('rejected'));
    render(<SecuritySection />);
    const toggle = screen.getByRole('switch', { name: 'Auto unlock' });
    fireEvent.click(toggle);
    await settle();
    expect(settings.value.updateSecuritySetting).toHaveBeenCalledWith({ autoUnlockEnabled: true });
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    expect(toastStore.getSnapshot().map((entry) => String(entry.title))).toContain('Failed to save setting');
  });

  it('shows only the load error when the settings could not be loaded', () => {
    settings.value.loadError = 'daemon down';
    render(<SecuritySection />);
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to load settings: daemon down');
    expect(screen.queryByRole('switch')).toBeNull();
  });
});
