import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { UpdateProvider } from '@/contexts/UpdateContext';
import type { Settings } from '@/contexts/setting-types';
import { renderSettings } from '@/test/setting-harness';
import { baseSettings } from '@/test/setting-services';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { AboutSection, releaseChannelOf } from './AboutSection';
import { TelemetrySettings } from './TelemetrySettings';
import { UpdatePreferencesGroup } from './UpdatePreferencesGroup';

vi.setConfig({ testTimeout: 30_000 });

const system = vi.hoisted(() => ({ captureUiEvent: vi.fn(async () => {}) }));
vi.mock('@/api/daemon/system', () => system);
const sponsors = vi.hoisted(() => ({ fetchSponsors: vi.fn(async () => []) }));
vi.mock('@/api/sponsors', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/sponsors')>()),
  fetchSponsors: sponsors.fetchSponsors,
}));

beforeAll(() => {
  // The headless select measures and scrolls; jsdom does neither.
  Element.prototype.scrollIntoView ??= () => {};
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
});

let shell: ShellStub;
let checks: Array<string | null>;
beforeEach(() => {
  checks = [];
  shell = installShellStub({
    get_install_kind: () => 'appimage',
    get_download_progress: () => ({
      phase: 'idle',
      downloaded: 0,
      total: null,
      version: null,
      currentVersion: '1.3.0',
      body: null,
      date: null,
    }),
    check_for_update: (args) => {
      checks.push(args.channel as string | null);
      return null;
    },
    'plugin:app|version': () => '1.3.0',
  });
});
afterEach(() => {
  delete window.__ZQ_IPC__;
});

function withGeneral(general: Partial<NonNullable<Settings['general']>>): Settings {
  const record = baseSettings();
  record.general = { ...record.general, ...general };
  return record;
}

async function renderWithUpdates(ui: React.ReactNode, record: Settings) {
  const result = await renderSettings(
    <ShortcutProvider>
      <UpdateProvider>{ui}</UpdateProvider>
    </ShortcutProvider>,
    record,
  );
  await act(async () => {});
  return result;
}

const channelSelect = () => screen.getByRole('combobox', { name: 'Update Channel' });
async function chooseChannel(label: string) {
  fireEvent.keyDown(channelSelect(), { key: 'ArrowDown' });
  const option = await screen.findByRole('option', { name: label });
  await act(async () => {
    fireEvent.click(option);
  });
}

describe('update preferences', () => {
  it('turning automatic checks off disables the background download and shows it off', async () => {
    await renderWithUpdates(
      <UpdatePreferencesGroup />,
      withGeneral({ autoCheckUpdate: true, autoDownloadUpdate: true }),
    );
    const download = screen.getByRole('switch', { name: 'Download updates in background' });
    expect(download).toHaveAttribute('aria-checked', 'true');
    expect(download).toBeEnabled();
    await act(async () => {
      fireEvent.click(screen.getByRole('switch', { name: 'Auto-check for updates' }));
    });
    expect(download).toHaveAttribute('aria-checked', 'false');
    expect(download).toBeDisabled();
    expect(screen.getByText('Enable "Auto-check for updates" first')).toBeInTheDocument();
  });

  it('asks before switching to alpha, and checks the new channel once saved', async () => {
    const { services } = await renderWithUpdates(
      <UpdatePreferencesGroup />,
      withGeneral({ updateChannel: null }),
    );
    expect(channelSelect()).toHaveTextContent('Auto-detect');

    await chooseChannel('Alpha');
    const dialog = await screen.findByRole('alertdialog', { name: 'Switch to Alpha?' });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    });
    expect(services.saves).toHaveLength(0);
    expect(channelSelect()).toHaveTextContent('Auto-detect');

    await chooseChannel('Alpha');
    await act(async () => {
      fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Switch' }));
    });
    await vi.waitFor(() => expect(checks).toEqual(['alpha']));
    expect(services.saves.at(-1)?.general?.updateChannel).toBe('alpha');
    expect(channelSelect()).toHaveTextContent('Alpha');
  });

  it('saves stable and auto at once, and does nothing for the current entry', async () => {
    const { services } = await renderWithUpdates(
      <UpdatePreferencesGroup />,
      withGeneral({ updateChannel: 'stable' }),
    );
    await chooseChannel('Stable');
    expect(services.saves).toHaveLength(0);
    expect(checks).toEqual([]);

    await chooseChannel('Auto-detect');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    await vi.waitFor(() => expect(checks).toEqual([null]));
    expect(services.saves.at(-1)?.general?.updateChannel).toBeNull();
  });

  it('a failed save puts the channel back; a failed check after a save keeps it', async () => {
    const { services } = await renderWithUpdates(
      <UpdatePreferencesGroup />,
      withGeneral({ updateChannel: null }),
    );
    services.nextSave.push('fail');
    await chooseChannel('Stable');
    await screen.findByText('Failed to save setting');
    expect(channelSelect()).toHaveTextContent('Auto-detect');
    expect(checks).toEqual([]);

    shell.answers.check_for_update = () => new CommandRejection('offline');
    await chooseChannel('Stable');
    await vi.waitFor(() => expect(shell.count('check_for_update')).toBe(1));
    await act(async () => {});
    expect(channelSelect()).toHaveTextContent('Stable');
    expect(services.record.general?.updateChannel).toBe('stable');
  });
});

describe('about section', () => {
  it.each([
    ['1.3.0-rc.2', 'rc'],
    ['1.3.0', 'stable'],
    ['2.0.0-alpha.1', 'alpha'],
    ['2.0.0-beta', 'beta'],
    ['2.0.0-nightly-rc', 'rc'],
  ])('version %s carries the %s badge', (version, channel) => {
    expect(releaseChannelOf(version)).toBe(channel);
  });

  it.each([
    ['1.3.0-rc.2', 'RC'],
    ['1.3.0', 'Stable'],
  ])('shows %s with the badge %s', async (version, badge) => {
    shell.answers['plugin:app|version'] = () => version;
    await renderWithUpdates(<AboutSection />, baseSettings());
    expect(await screen.findByText(`Version ${version}`)).toBeInTheDocument();
    expect(screen.getByTestId('channel-badge')).toHaveTextContent(badge);
  });

  it('keeps "..." and no badge when the version is unknown', async () => {
    shell.answers['plugin:app|version'] = () => new CommandRejection('no version');
    await renderWithUpdates(<AboutSection />, baseSettings());
    expect(screen.getByTestId('app-version')).toHaveTextContent('Version ...');
    expect(screen.queryByTestId('channel-badge')).toBeNull();
  });

  it('a check that finds nothing says so; a failed one says that', async () => {
    await renderWithUpdates(<AboutSection />, baseSettings());
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    });
    expect(await screen.findByText("You're already on the latest version.")).toBeInTheDocument();

    shell.answers.check_for_update = () => new CommandRejection('dns lookup failed');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Check for updates' }));
    });
    expect(await screen.findByText('Failed to check for updates.')).toBeInTheDocument();
    expect(screen.queryByTestId('update-dialog')).toBeNull();
  });
});

describe('privacy group', () => {
  it('follows the record, saves one field per change and reverts a failed save', async () => {
    const { services } = await renderSettings(
      <TelemetrySettings />,
      withGeneral({ telemetryEnabled: false, usageAnalyticsEnabled: true }),
    );
    const diagnostics = screen.getByRole('switch', { name: 'Send diagnostics' });
    const usage = screen.getByRole('switch', { name: 'Send usage analytics' });
    expect(diagnostics).toHaveAttribute('aria-checked', 'false');
    expect(usage).toHaveAttribute('aria-checked', 'true');

    await act(async () => {
      fireEvent.click(diagnostics);
    });
    expect(services.saves.at(-1)?.general?.telemetryEnabled).toBe(true);

    services.nextSave.push('fail');
    await act(async () => {
      fireEvent.click(usage);
    });
    await screen.findByText('Failed to save setting');
    expect(usage).toHaveAttribute('aria-checked', 'true');
  });
});
