import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '@/i18n';
import { envelope, startDaemonHarness } from '@/test/daemon-harness';
import { SwitchSpaceDialog } from './SwitchSpaceDialog';

let harness: ReturnType<typeof startDaemonHarness>;
let reply: () => Promise<Response> | Response;

beforeEach(() => {
  harness = startDaemonHarness(() => reply());
});
afterEach(() => harness.stop());

function fill() {
  fireEvent.change(screen.getByLabelText('Invitation code'), { target: { value: '123456' } });
  fireEvent.change(screen.getByLabelText('New space passphrase'), { target: { value: 'pw' } });
  fireEvent.click(screen.getByRole('button', { name: 'Switch' }));
}

describe('switch dialog', () => {
  it('refuses to close while the history is migrating', async () => {
    let finish: (response: Response) => void = () => {};
    reply = () => new Promise((resolve) => (finish = resolve));
    const onOpenChange = vi.fn();
    render(<SwitchSpaceDialog open onOpenChange={onOpenChange} />);
    fill();
    expect(await screen.findByText('Phase 1: backing up history')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Switching…' })).toBeDisabled();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(onOpenChange).not.toHaveBeenCalled();
    await act(async () => {
      finish(
        envelope({
          status: 'active',
          joinId: 'j',
          joinedSpace: {
            sponsorDeviceId: 's',
            sponsorIdentityFingerprint: 'f',
            spaceId: 'x',
            selfDeviceId: 'me',
            selfIdentityFingerprint: 'g',
          },
        }),
      );
    });
    expect(await screen.findByText('No clipboard history needed migration.')).toBeInTheDocument();
    expect(screen.getByText('Switched space')).toBeInTheDocument();
  });

  it('a join that ends without activation reads as an internal error', async () => {
    reply = () => envelope({ status: 'rejected', joinId: 'j', reason: 'history_conflict' });
    render(<SwitchSpaceDialog open onOpenChange={() => {}} />);
    fill();
    expect(await screen.findByText('Internal error — see daemon logs.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeInTheDocument();
  });
});
