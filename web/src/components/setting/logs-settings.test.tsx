import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import i18n from '@/i18n';
import { toastStore } from '@/components/ui/toast-store';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { captureDescription, captureMinutes, readDaemonExport } from './logs-settings-model';

const daemon = vi.hoisted(() => ({
  exportLogs: vi.fn(),
  getDiagnosticCaptureStatus: vi.fn(),
  startDiagnosticCapture: vi.fn(),
  stopDiagnosticCapture: vi.fn(),
  updateDebugMode: vi.fn(),
}));
vi.mock('@/api/daemon/system', async (original) => ({
  ...(await original<typeof import('@/api/daemon/system')>()),
  ...daemon,
}));
const settings = vi.hoisted(() => ({
  value: { setting: { general: { debugMode: false } }, loading: false, reloadSetting: vi.fn(async () => {}) },
}));
vi.mock('@/contexts/SettingContext', () => ({ useSetting: () => settings.value }));

import { LogsSettings } from './LogsSettings';

let shell: ShellStub;
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
const toastTitles = () => toastStore.getSnapshot().map((entry) => String(entry.title));

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  Object.values(daemon).forEach((fn) => fn.mockReset());
  daemon.getDiagnosticCaptureStatus.mockResolvedValue({ capture: { mode: 'standard' } });
  settings.value.setting.general.debugMode = false;
  shell = installShellStub({ reveal_path: () => null, export_startup_logs: () => '/tmp/fallback.zip' });
});
afterEach(() => {
  delete window.__ZQ_IPC__;
});

describe('logs model', () => {
  it('never shows 0 minutes for a running capture', () => {
    expect(captureMinutes(30_000)).toBe(1);
    expect(captureMinutes(60_001)).toBe(2);
    expect(captureMinutes(undefined)).toBe(1);
    expect(captureDescription({ mode: 'detailed', remainingMs: 30_000 }, false)).toEqual({
      key: 'settings.sections.general.logs.capture.active',
      minutes: 1,
    });
    expect(captureDescription(null, true).key).toMatch(/unavailable$/);
    expect(captureDescription(null, false).key).toMatch(/loading$/);
  });

  it.each([
    [{ path: '/a.zip', enginePreparation: { flush: 'completed' }, collection: {} }, 'complete'],
    [{ path: '/a.zip', enginePreparation: { flush: 'timed_out' } }, 'partial'],
    [
      { path: '/a.zip', enginePreparation: { flush: 'completed' }, collection: { truncatedFiles: ['x'] } },
      'partial',
    ],
  ])('reads %j as %s', (reply, outcome) => expect(readDaemonExport(reply).outcome).toBe(outcome));

  it('refuses an export reply without a path', () => {
    expect(() => readDaemonExport({ enginePreparation: { flush: 'completed' } })).toThrow();
  });
});

describe('LogsSettings', () => {
  it('falls back to the shell export when the daemon is unreachable, silently when cancelled', async () => {
    daemon.exportLogs.mockRejectedValue(new Error('connection refused'));
    shell.answers.export_startup_logs = () => null;
    render(<LogsSettings />);
    fireEvent.click(screen.getByRole('button', { name: 'Export logs' }));
    await settle();
    expect(shell.count('export_startup_logs')).toBe(1);
    expect(shell.count('reveal_path')).toBe(0);
    expect(toastTitles()).toEqual([]);

    shell.answers.export_startup_logs = () => '/tmp/fallback.zip';
    fireEvent.click(screen.getByRole('button', { name: 'Export logs' }));
    await settle();
    expect(toastTitles()).toContain(
      'The background service was unavailable. Existing logs were exported without a live flush confirmation.',
    );
    expect(screen.getByTestId('export-path')).toHaveTextContent('/tmp/fallback.zip');
    expect(shell.count('reveal_path')).toBe(1);
  });

  it('reports a partial daemon export and still reveals it', async () => {
    daemon.exportLogs.mockResolvedValue({
      path: '/tmp/logs.zip',
      enginePreparation: { flush: 'completed' },
      collection: { unreadableFiles: [], truncatedFiles: ['daemon.log'] },
    });
    render(<LogsSettings />);
    fireEvent.click(screen.getByRole('button', { name: 'Export logs' }));
    await settle();
    expect(toastTitles()).toContain(
      'The package was exported with incomplete refresh or file coverage. See its manifest for details.',
    );
    expect(shell.count('reveal_path')).toBe(1);
    expect(shell.count('export_startup_logs')).toBe(0);
  });

  it('shows a running capture with at least one minute and marks an unreadable status unavailable', async () => {
    daemon.getDiagnosticCaptureStatus.mockResolvedValue({
      capture: { mode: 'detailed', captureId: 'c1', remainingMs: 30_000 },
    });
    const view = render(<LogsSettings />);
    await settle();
    expect(screen.getByTestId('capture-description')).toHaveTextContent(
      'Recording detailed logs. Stops automatically in about 1 minutes.',
    );
    view.unmount();

    daemon.getDiagnosticCaptureStatus.mockRejectedValue(new Error('down'));
    render(<LogsSettings />);
    await settle();
    expect(screen.getByTestId('capture-description')).toHaveTextContent(
      'Background service diagnostics are unavailable.',
    );
    expect(screen.getByRole('switch', { name: 'Capture detailed logs' })).toBeDisabled();
  });

  it('keeps the restart dialog open against Escape, and returns to confirming on a failure', async () => {
    daemon.updateDebugMode.mockResolvedValue({ debugMode: true, restartRequired: true });
    shell.answers.restart_daemon = () => new Promise(() => {});
    render(<LogsSettings />);
    fireEvent.click(screen.getByRole('switch', { name: 'Debug mode' }));
    fireEvent.click(screen.getByRole('button', { name: 'Enable & Restart' }));
    await settle();
    expect(screen.getByText('Restarting…')).toBeInTheDocument();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    await settle();
    expect(screen.getByText('Restarting…')).toBeInTheDocument();
  });

  it('says nothing when switching debug off needs no restart', async () => {
    settings.value.setting.general.debugMode = true;
    daemon.updateDebugMode.mockResolvedValue({ debugMode: false, restartRequired: false });
    render(<LogsSettings />);
    fireEvent.click(screen.getByRole('switch', { name: 'Debug mode' }));
    await settle();
    expect(daemon.updateDebugMode).toHaveBeenCalledWith(false);
    expect(settings.value.reloadSetting).toHaveBeenCalled();
    expect(toastTitles()).toEqual([]);
  });

  it('shows the debug error and returns to confirming when the restart fails', async () => {
    daemon.updateDebugMode.mockResolvedValue({ debugMode: true, restartRequired: true });
    shell.answers.restart_daemon = () => new CommandRejection('restart failed');
    render(<LogsSettings />);
    fireEvent.click(screen.getByRole('switch', { name: 'Debug mode' }));
    fireEvent.click(screen.getByRole('button', { name: 'Enable & Restart' }));
    await settle();
    expect(toastTitles()).toContain('Failed to change Debug mode');
    expect(screen.getByRole('button', { name: 'Enable & Restart' })).toBeInTheDocument();
  });
});
