import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import i18n from '@/i18n';
import { toastStore } from '@/components/ui/toast-store';
import { classify, useConfigImport } from '@/hooks/useConfigImport';
import { setLogSink } from '@/lib/logger';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';

const api = vi.hoisted(() => ({ listUpgradeBackups: vi.fn(), deleteUpgradeBackup: vi.fn() }));
vi.mock('@/api/storage', async (original) => ({
  ...(await original<typeof import('@/api/storage')>()),
  ...api,
}));

import { ConfigBackupGroup } from './ConfigBackupGroup';
import { UpgradeBackupGroup, initialUpgradeBackupState, upgradeBackupReducer } from './UpgradeBackupGroup';

const PASSWORD = 'marker-bundle-password-51c9';
const PREVIEW = {
  appVersion: '1.4.0',
  sourceMode: 'flatpak',
  createdAtUnixMs: -5,
  profileId: 'p',
  deviceFingerprint: 'ab:cd',
};
let shell: ShellStub;
let logged: string[];
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const toasts = () => toastStore.getSnapshot().map((entry) => String(entry.title));
const daemonError = (code: string) =>
  new CommandRejection({ kind: 'daemon', status: 400, code, message: 'x' });

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  logged = [];
  setLogSink((_level, message, attributes) => logged.push(`${message} ${JSON.stringify(attributes)}`));
  api.listUpgradeBackups.mockReset();
  api.deleteUpgradeBackup.mockReset();
  shell = installShellStub({
    pick_config_bundle_path: () => '/home/u/move.zqbundle',
    preview_config_import: () => PREVIEW,
    import_config_package: () => ({ stagedOk: true, unlockRequiredAfterApply: true }),
    restart_daemon: () => null,
    restart_app: () => new Promise(() => {}),
  });
});
afterEach(() => {
  setLogSink(null);
  delete window.__ZQ_IPC__;
  expect(logged.join('\n')).not.toContain(PASSWORD);
});

describe('config import flow', () => {
  it('classifies failures', () => {
    expect(classify({ kind: 'daemon', code: 'INVALID_PASSWORD_OR_CORRUPT' })).toBe('invalidPassword');
    expect(classify({ kind: 'daemon', code: 'INCOMPATIBLE_BUNDLE' })).toBe('incompatible');
    expect(classify({ kind: 'internal', message: 'x' })).toBe('generic');
    expect(classify('boom')).toBe('generic');
  });

  it('stays idle and silent when the open dialog is cancelled', async () => {
    shell.answers.pick_config_bundle_path = () => null;
    const onError = vi.fn();
    const { result } = renderHook(() => useConfigImport({ onError }));
    await act(async () => await result.current.pickFile());
    expect(result.current.phase).toBe('idle');
    shell.answers.pick_config_bundle_path = () => new CommandRejection({ kind: 'cancelled' });
    await act(async () => await result.current.pickFile());
    expect(onError).not.toHaveBeenCalled();
  });

  it('keeps the password step on a wrong passphrase, returns to confirm on an incompatible bundle', async () => {
    const onError = vi.fn();
    const { result } = renderHook(() => useConfigImport({ onError }));
    await act(async () => await result.current.pickFile());
    act(() => result.current.setPassword(PASSWORD));
    shell.answers.preview_config_import = () => daemonError('INVALID_PASSWORD_OR_CORRUPT');
    await act(async () => await result.current.submitPassword());
    expect(result.current.phase).toBe('password');
    expect(result.current.password).toBe(PASSWORD);
    expect(onError).toHaveBeenLastCalledWith('invalidPassword', expect.anything());

    shell.answers.preview_config_import = () => PREVIEW;
    await act(async () => await result.current.submitPassword());
    expect(result.current.phase).toBe('confirm');
    shell.answers.import_config_package = () => daemonError('INCOMPATIBLE_BUNDLE');
    await act(async () => await result.current.confirmImport());
    expect(result.current.phase).toBe('confirm');
    expect(onError).toHaveBeenLastCalledWith('incompatible', expect.anything());
  });

  it('is terminal once staged: the passphrase is gone and back or reset change nothing', async () => {
    const onStaged = vi.fn();
    const { result } = renderHook(() => useConfigImport({ onStaged }));
    await act(async () => await result.current.pickFile());
    act(() => result.current.setPassword(PASSWORD));
    await act(async () => await result.current.submitPassword());
    void act(() => void result.current.confirmImport());
    await settle();
    expect(result.current.phase).toBe('restarting');
    expect(result.current.password).toBe('');
    expect(onStaged).toHaveBeenCalledWith({ stagedOk: true, unlockRequiredAfterApply: true });
    act(() => {
      result.current.back();
      result.current.reset();
    });
    expect(result.current.phase).toBe('restarting');
    expect(shell.count('restart_app')).toBe(1);
  });

  it('stays restarting and reports a generic failure when a restart call fails', async () => {
    shell.answers.restart_daemon = () => new CommandRejection('no daemon');
    const onError = vi.fn();
    const { result } = renderHook(() => useConfigImport({ onError }));
    await act(async () => await result.current.pickFile());
    act(() => result.current.setPassword('pw'));
    await act(async () => await result.current.submitPassword());
    await act(async () => await result.current.confirmImport());
    expect(result.current.phase).toBe('restarting');
    expect(onError).toHaveBeenCalledWith('generic', expect.anything());
  });
});

describe('config backup group', () => {
  it('shows an unknown source type as it arrived and the locked export text', async () => {
    shell.answers.export_config_package = () => daemonError('LOCKED');
    render(<ConfigBackupGroup />);
    fireEvent.click(screen.getByRole('button', { name: 'Export config…' }));
    await settle();
    expect(toasts()).toContain('Unlock first, then export the config');

    fireEvent.click(screen.getByRole('button', { name: 'Import config…' }));
    await settle();
    fireEvent.change(screen.getByLabelText('Space passphrase'), { target: { value: PASSWORD } });
    fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
    await settle();
    expect(screen.getByTestId('config-import-preview')).toHaveTextContent('Source type: flatpak');
  });

  it('reveals an exported bundle and says nothing for a cancelled save', async () => {
    shell.answers.export_config_package = () => ({ path: '/home/u/backup.zqbundle' });
    shell.answers.reveal_path = () => null;
    render(<ConfigBackupGroup />);
    fireEvent.click(screen.getByRole('button', { name: 'Export config…' }));
    await settle();
    expect(toasts()).toContain('Config exported');
    expect(shell.count('reveal_path')).toBe(1);
    shell.answers.export_config_package = () => new CommandRejection({ kind: 'cancelled' });
    fireEvent.click(screen.getByRole('button', { name: 'Export config…' }));
    await settle();
    expect(toasts().filter((title) => title !== 'Config exported')).toEqual([]);
  });
});

describe('upgrade backups', () => {
  const backup = {
    id: 'b1',
    createdAtMs: Date.UTC(2026, 0, 2, 3, 4),
    sourceProduct: null,
    sourceEngine: null,
    targetProduct: '1.4.0',
    targetEngine: 'e2',
    sizeBytes: 1536,
  };

  it('counts 0 while loading and after a failure, then lists with the unknown version', async () => {
    api.listUpgradeBackups.mockRejectedValueOnce(new Error('down'));
    render(<UpgradeBackupGroup />);
    expect(screen.getByTestId('upgrade-backup-count')).toHaveTextContent('0 of 5 backups');
    await settle();
    expect(screen.getByText('Backups could not be loaded.')).toBeInTheDocument();
    expect(screen.getByTestId('upgrade-backup-count')).toHaveTextContent('0 of 5 backups');
    api.listUpgradeBackups.mockResolvedValueOnce([backup]);
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await settle();
    expect(screen.getByText('Version Unknown version → 1.4.0 · 1.50 KB')).toBeInTheDocument();
  });

  it.each([
    [0, '0 Bytes'],
    [1536, '1.50 KB'],
    [1_048_576, '1.00 MB'],
    [5 * 1024 ** 3, '5.00 GB'],
  ])('shows %d bytes as %j, as file sizes show everywhere else', async (sizeBytes, shown) => {
    api.listUpgradeBackups.mockResolvedValueOnce([{ ...backup, sizeBytes }]);
    render(<UpgradeBackupGroup />);
    await settle();
    expect(screen.getByText(`Version Unknown version → 1.4.0 · ${shown}`)).toBeInTheDocument();
  });

  it('keeps the dialog while deleting and drops the row on success', () => {
    let state = upgradeBackupReducer(initialUpgradeBackupState, { type: 'loadSucceeded', backups: [backup] });
    state = upgradeBackupReducer(state, { type: 'select', backup });
    state = upgradeBackupReducer(state, { type: 'deleteStarted' });
    expect(upgradeBackupReducer(state, { type: 'dismissSelection' }).selected).toBe(backup);
    state = upgradeBackupReducer(state, { type: 'deleteSucceeded', id: 'b1' });
    expect(state).toMatchObject({ backups: [], selected: null, deleting: false });
  });
});
