import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { STARTUP_SUPPORT_URL } from '@/lib/support';
import { installShellStub } from '@/test/shell-stub';
import { AppStatusScreen } from './AppStatusScreen';

afterEach(() => {
  delete window.__ZQ_IPC__;
});

describe('failure screen', () => {
  it('runs one action at a time: export is ignored while contact is opening', async () => {
    let open: () => void = () => {};
    const shell = installShellStub({
      'plugin:opener|open_url': () => new Promise<null>((resolve) => (open = () => resolve(null))),
      export_startup_logs: () => '/tmp/logs.zip',
    });
    render(<AppStatusScreen detail="boom" failure={null} onRetry={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Contact author' }));
    const exportButton = screen.getByRole('button', { name: 'Export logs' });
    expect(exportButton).toBeDisabled();
    fireEvent.click(exportButton);
    open();
    expect(await screen.findByText('The support page is open in your browser.')).toBeInTheDocument();
    expect(shell.count('export_startup_logs')).toBe(0);
    fireEvent.click(screen.getByRole('button', { name: 'Export logs' }));
    expect(await screen.findByText('Logs saved to: /tmp/logs.zip')).toBeInTheDocument();
  });

  it('shows the support address when the page cannot be opened, and the update texts for a newer daemon', async () => {
    installShellStub({ 'plugin:opener|open_url': () => Promise.reject(new Error('no browser')) });
    const onRetry = vi.fn();
    render(
      <AppStatusScreen
        detail={null}
        failure={{ kind: 'versionTooOld', detail: 'x', observedVersion: '9', expectedVersion: '1' }}
        onRetry={onRetry}
      />,
    );
    expect(screen.getByText('An app update is needed')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Contact author' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(STARTUP_SUPPORT_URL);
  });
});
