import { act, fireEvent, screen, within } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '@/components/ui/toast-store';
import { baseSettings, deferred } from '@/test/setting-services';
import { renderSettings } from '@/test/setting-harness';
import { DeviceNameSettings } from './DeviceNameSettings';
import { NetworkSection } from './NetworkSection';
import { SyncSection } from './SyncSection';

// Whole sections render here; a busy machine must not turn them into timeouts.
vi.setConfig({ testTimeout: 30_000 });

afterEach(() => toast.dismiss());

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const type = async (name: string, text: string) => {
  await act(async () => {
    fireEvent.change(field(name), { target: { value: text } });
  });
};

describe('file sync numbers', () => {
  it('shows bytes as whole megabytes and saves typed megabytes as bytes', async () => {
    const { services } = await renderSettings(<SyncSection />);
    expect(field('Immediate transfer threshold').value).toBe('10');
    await type('Immediate transfer threshold', '25');
    expect(services.saves.at(-1)?.fileSync?.smallFileThreshold).toBe(26_214_400);
    expect(field('Immediate transfer threshold').value).toBe('25');
  });

  it('rejects a letter and an out-of-range quota without saving', async () => {
    const { services } = await renderSettings(<SyncSection />);
    await type('Per-device cache quota', '5a');
    expect(screen.getByText('Must be a positive number')).toBeInTheDocument();
    await type('Per-device cache quota', '0');
    expect(screen.getByText('Must be between 50 and 10240 MB')).toBeInTheDocument();
    expect(services.saves).toEqual([]);
  });

  it('holds a threshold above the maximum, then saves both once the threshold is fixed', async () => {
    const { services } = await renderSettings(<SyncSection />);
    await type('Maximum file size', '5');
    expect(screen.getByText('Must be less than max file size')).toBeInTheDocument();
    expect(services.saves).toEqual([]);
    await type('Immediate transfer threshold', '4');
    expect(services.saves).toHaveLength(1);
    expect(services.saves[0]?.fileSync).toMatchObject({
      smallFileThreshold: 4 * 1_048_576,
      maxFileSize: 5 * 1_048_576,
    });
    expect(screen.queryByText('Must be less than max file size')).toBeNull();
  });

  it('an emptied field shows no error, saves nothing and stays empty', async () => {
    const { services } = await renderSettings(<SyncSection />);
    await type('File retention period', '');
    expect(field('File retention period').value).toBe('');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(services.saves).toEqual([]);
  });

  it('a failed number save returns the field to the saved value and says so', async () => {
    const { services } = await renderSettings(<SyncSection />);
    services.nextSave.push('fail');
    await type('File retention period', '48');
    expect(await screen.findByText('Failed to save setting')).toBeInTheDocument();
    expect(field('File retention period').value).toBe('24');
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
  });
});

describe('sync switches', () => {
  it('turning sync off disables its dependants before the save ends', async () => {
    const { services } = await renderSettings(<SyncSection />);
    const hold = deferred();
    services.nextSave.push(hold.promise);
    fireEvent.click(screen.getByRole('switch', { name: 'Enable sync' }));
    expect(screen.getByRole('switch', { name: 'Enable sync' })).toHaveAttribute('aria-checked', 'false');
    for (const name of ['Auto sync', 'Sync on restore', 'Enable file sync', 'Auto-cleanup']) {
      expect(screen.getByRole('switch', { name })).toBeDisabled();
    }
    expect(field('Maximum file size')).toBeDisabled();
    await act(async () => hold.resolve());
    expect(services.saves[0]?.sync?.syncEnabled).toBe(false);
  });

  it('a rejected save returns the switch and says so', async () => {
    const { services } = await renderSettings(<SyncSection />);
    services.nextSave.push('reject');
    await act(async () => {
      fireEvent.click(screen.getByRole('switch', { name: 'Auto sync' }));
    });
    expect(await screen.findByText('Failed to save setting')).toBeInTheDocument();
    expect(screen.getByRole('switch', { name: 'Auto sync' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
  });

  it('a reload after the tray flipped sync moves the switch', async () => {
    const { services, followers } = await renderSettings(<SyncSection />);
    expect(screen.getByRole('switch', { name: 'Enable sync' })).toHaveAttribute('aria-checked', 'true');
    services.record = { ...services.record, sync: { ...services.record.sync, syncEnabled: false } };
    await act(async () => followers.syncChanged());
    await act(async () => {});
    expect(screen.getByRole('switch', { name: 'Enable sync' })).toHaveAttribute('aria-checked', 'false');
  });

  it('an unknown frequency shows real-time with the coming-soon badge', async () => {
    const record = baseSettings();
    record.sync = { ...record.sync, syncFrequency: 'interval' };
    await renderSettings(<SyncSection />, record);
    expect(screen.getByTestId('sync-frequency')).toHaveTextContent('Real-time');
    expect(screen.getByText('Coming Soon')).toBeInTheDocument();
  });

  it('a network change re-renders nothing of the sync section', async () => {
    let commits = 0;
    const { store } = await renderSettings(
      <Profiler id="sync" onRender={() => (commits += 1)}>
        <SyncSection />
      </Profiler>,
    );
    const before = commits;
    await act(async () => {
      await store.updateNetworkSetting({ allowOverlayNetworkAddrs: true });
    });
    expect(commits).toBe(before);
  });
});

describe('device name', () => {
  it('leaving unchanged sends nothing; clearing and leaving saves an empty name', async () => {
    const { services } = await renderSettings(<DeviceNameSettings />);
    const input = field('Device Name');
    expect(input.value).toBe('Desk');
    await act(async () => {
      fireEvent.focus(input);
      fireEvent.blur(input);
    });
    expect(services.saves).toEqual([]);
    await act(async () => {
      fireEvent.change(input, { target: { value: '' } });
      fireEvent.keyDown(input, { key: 'Enter' });
    });
    expect(services.saves).toEqual([]);
    await act(async () => {
      fireEvent.blur(input);
    });
    expect(services.saves[0]?.general?.deviceName).toBe('');
  });

  it('a failed save keeps the typed text and tells the user', async () => {
    const { services } = await renderSettings(<DeviceNameSettings />);
    services.nextSave.push('fail');
    await act(async () => {
      fireEvent.change(field('Device Name'), { target: { value: 'Laptop' } });
      fireEvent.blur(field('Device Name'));
    });
    expect(await screen.findByText('Failed to save setting')).toBeInTheDocument();
    expect(field('Device Name').value).toBe('Laptop');
  });
});

describe('load errors', () => {
  it('a failed save of another section leaves the network section standing', async () => {
    const { services, store } = await renderSettings(<NetworkSection />);
    services.nextSave.push('fail');
    await act(async () => {
      await store.updateSyncSetting({ syncEnabled: false }).catch(() => {});
    });
    expect(screen.queryByTestId('settings-load-error')).toBeNull();
    expect(screen.getByRole('switch', { name: 'LAN-only Mode' })).toBeInTheDocument();
  });

  it('a failed load shows the error text under the section label', async () => {
    const { services, store } = await renderSettings(<NetworkSection />);
    vi.mocked(services.getSettings).mockRejectedValueOnce(new Error('daemon went away'));
    await act(async () => {
      await store.reloadSetting();
    });
    const alert = screen.getByTestId('settings-load-error');
    expect(within(alert).getByText('Failed to load settings: daemon went away')).toBeInTheDocument();
  });
});
