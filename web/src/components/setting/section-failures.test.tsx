import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast, toastStore } from '@/components/ui/toast-store';
import i18n from '@/i18n';
import { renderSettings } from '@/test/setting-harness';
import { NetworkSection } from './NetworkSection';
import { SecuritySection } from './SecuritySection';
import { StorageSection } from './storage/StorageSection';
import { SyncSection } from './SyncSection';

// Whole sections render here; a busy machine must not turn them into timeouts.
vi.setConfig({ testTimeout: 30_000 });

vi.mock('@/contexts/DeviceTrustContext', () => ({
  useDeviceTrust: () => ({ snapshot: null, loading: true }),
}));
// The storage groups that talk to the daemon on their own are beside the point here.
vi.mock('./storage/useStorageStats', () => ({
  useStorageStats: () => ({ stats: null, loading: true, error: null, refresh: () => {} }),
}));
vi.mock('./storage/StorageUsageGroup', () => ({ StorageUsageGroup: () => null }));
vi.mock('./storage/SearchIndexGroup', () => ({ SearchIndexGroup: () => null }));
vi.mock('./storage/StorageDataGroup', () => ({ StorageDataGroup: () => null }));
vi.mock('./storage/UpgradeBackupGroup', () => ({ UpgradeBackupGroup: () => null }));
vi.mock('./storage/ConfigBackupGroup', () => ({ ConfigBackupGroup: () => null }));

afterEach(async () => {
  toast.dismiss();
  vi.useRealTimers();
  await i18n.changeLanguage('en-US');
});

const toasts = () => toastStore.getSnapshot().map((entry) => String(entry.title));

interface SectionCase {
  name: string;
  ui: ReactNode;
  /** A switch of the section whose save goes through the settings record. */
  control: string;
  /** Where the section tells of a failed save of that switch. */
  saveError: () => string[];
  expectedSaveError: string;
  loadLabel: string;
}

const saveErrorLine = () => [screen.queryByTestId('network-save-error')?.textContent ?? ''];

const sections: SectionCase[] = [
  {
    name: 'sync',
    ui: <SyncSection />,
    control: 'Auto sync',
    saveError: toasts,
    expectedSaveError: 'Failed to save setting',
    loadLabel: 'Failed to load settings:',
  },
  {
    name: 'network',
    ui: <NetworkSection />,
    control: 'LAN-only Mode',
    saveError: saveErrorLine,
    expectedSaveError: 'Save failed: daemon went away. Reverted to the previous setting.',
    loadLabel: 'Failed to load settings:',
  },
  {
    name: 'security',
    ui: <SecuritySection />,
    control: 'Auto unlock',
    saveError: toasts,
    expectedSaveError: 'Failed to save setting',
    loadLabel: 'Failed to load settings:',
  },
  {
    name: 'storage',
    ui: <StorageSection />,
    control: 'Auto-clear history',
    saveError: toasts,
    expectedSaveError: 'Failed to save setting',
    loadLabel: 'Failed to load storage settings:',
  },
];

// Network saves wait out a short batching delay; every other section saves at once.
const until = (check: () => void) => waitFor(check, { timeout: 10_000, interval: 20 });

describe.each(sections)('the $name section', ({ ui, control, saveError, expectedSaveError, loadLabel }) => {
  it('stays after a failed save, says so in the window language, and takes the next try', async () => {
    const { services } = await renderSettings(ui);
    const toggle = () => screen.getByRole('switch', { name: control });
    const before = toggle().getAttribute('aria-checked');
    services.nextSave.push('fail');
    fireEvent.click(toggle());
    await until(() => expect(saveError()).toContain(expectedSaveError));
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
    await until(() => expect(toggle()).toHaveAttribute('aria-checked', before));
    toast.dismiss();
    fireEvent.click(toggle());
    await until(() => expect(services.saves).toHaveLength(2));
    await until(() => expect(services.record).toEqual(services.saves[1]));
    expect(toggle()).not.toHaveAttribute('aria-checked', before);
    expect(toasts()).toEqual([]);
  });

  it('gives way to the load error only when the settings could not be read', async () => {
    const { services, store } = await renderSettings(ui);
    vi.mocked(services.getSettings).mockRejectedValueOnce(new Error('daemon went away'));
    await act(async () => {
      await store.reloadSetting();
    });
    expect(screen.getByTestId('settings-load-error')).toHaveTextContent(`${loadLabel} daemon went away`);
    expect(screen.queryByRole('switch')).toBeNull();
    await act(async () => {
      await store.reloadSetting();
    });
    expect(screen.getByRole('switch', { name: control })).toBeInTheDocument();
  });
});

describe('save errors in another language', () => {
  it('carry no text of another language', async () => {
    const { services } = await renderSettings(<SyncSection />);
    await act(async () => {
      await i18n.changeLanguage('pt-BR');
    });
    services.nextSave.push('fail');
    const retention = i18n.t('settings.sections.sync.fileSync.retentionPeriod.label');
    fireEvent.change(screen.getByLabelText(retention), { target: { value: '48' } });
    await until(() => expect(toasts()).toEqual([i18n.t('settings.sections.general.saveError')]));
    expect(toasts()[0]).not.toMatch(/[\u4e00-\u9fff]/);
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
  });
});
