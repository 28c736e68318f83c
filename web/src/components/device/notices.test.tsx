import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { RE_PAIRING_DISMISSED_KEY, StartupModals } from '@/components/app/StartupModals';
import { toastStore } from '@/components/ui/toast-store';
import { HistoryCardTransferProgress } from '@/components/clipboard/HistoryCardTransferProgress';
import { cardTransferInputs, transferPercent } from '@/components/clipboard/transfer-inputs';
import { TransferProgressBar } from '@/components/clipboard/TransferProgressBar';
import { applyServerSetupState } from '@/store/setupRealtimeStore';
import type { TransferProgressInfo } from '@/store/slices/fileTransferSlice';
import { RePairingCredentialsStep } from './RePairingCredentialsStep';
import { SpaceDeviceUpdateNotice } from './SpaceDeviceUpdateNotice';
import type { AddDeviceInvitation } from './useAddDeviceInvitation';

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

describe('re-pairing notice', () => {
  beforeEach(() => window.localStorage.clear());

  function mount() {
    applyServerSetupState({
      hasCompleted: true,
      currentInvitation: null,
      deviceName: 'Desk',
      rePairingRequired: true,
    });
    return render(
      <MemoryRouter initialEntries={['/history']}>
        <Routes>
          <Route path="/history" element={<p>history</p>} />
          <Route path="/devices" element={<p>devices page</p>} />
        </Routes>
        <StartupModals />
      </MemoryRouter>,
    );
  }

  it('opens the devices page without remembering, so it returns at the next start', () => {
    const first = mount();
    fireEvent.click(screen.getByRole('button', { name: 'Open device management' }));
    expect(screen.getByText('devices page')).toBeInTheDocument();
    expect(screen.queryByText('Re-pair your devices')).not.toBeInTheDocument();
    first.unmount();
    mount();
    expect(screen.getByText('Re-pair your devices')).toBeInTheDocument();
  });

  it('stays away for good after "Don\'t show again"', () => {
    const first = mount();
    fireEvent.click(screen.getByRole('button', { name: "Don't show again" }));
    expect(window.localStorage.getItem(RE_PAIRING_DISMISSED_KEY)).toBe('1');
    first.unmount();
    mount();
    expect(screen.queryByText('Re-pair your devices')).not.toBeInTheDocument();
  });
});

describe('space device update notice', () => {
  const completedToasts = () =>
    toastStore.getSnapshot().filter((t) => t.id === 'space-device-update-completed');

  it('toasts once when an update completes, never when it mounts completed', () => {
    const view = render(<SpaceDeviceUpdateNotice status={{ phase: 'completed' }} />);
    expect(completedToasts()).toHaveLength(0);
    view.rerender(<SpaceDeviceUpdateNotice status={{ phase: 'updating' }} />);
    expect(screen.getByText('Updating space device status')).toBeInTheDocument();
    view.rerender(<SpaceDeviceUpdateNotice status={{ phase: 'completed' }} />);
    view.rerender(<SpaceDeviceUpdateNotice status={{ phase: 'completed' }} />);
    expect(completedToasts()).toHaveLength(1);
    expect(view.container).toBeEmptyDOMElement();
  });

  it.each([
    ['recovery_required', false],
    ['unavailable', true],
  ] as const)('offers a retry for a %s failure: %s', (failure, retry) => {
    render(<SpaceDeviceUpdateNotice loadFailure={failure} onRetry={() => {}} />);
    expect(screen.queryByRole('button', { name: 'Retry' }) !== null).toBe(retry);
  });

  it('explains a reason, or the general text for an unknown one', () => {
    const view = render(
      <SpaceDeviceUpdateNotice status={{ phase: 'needs_attention', reason: 'device_upgrade_required' }} />,
    );
    expect(
      screen.getByText('A device is using an older version. Update Morvessa and try again.'),
    ).toBeInTheDocument();
    view.rerender(<SpaceDeviceUpdateNotice status={{ phase: 'needs_attention', reason: 'something_new' }} />);
    expect(screen.getByText(/This cannot finish automatically/)).toBeInTheDocument();
  });
});

describe('re-pairing credentials', () => {
  it('keeps the reset link disabled while checking and says why', () => {
    const state = {
      loading: false,
      passphrase: '',
      error: null,
      passphraseChangeAvailability: 'checking',
      setPassphrase: () => {},
      handleConfirmPassphrase: async () => {},
      handleStartPassphraseChange: () => {},
    } as unknown as AddDeviceInvitation;
    render(<RePairingCredentialsStep invitationState={state} />);
    expect(screen.getByRole('button', { name: 'Forgot the old passphrase? Reset it' })).toBeDisabled();
    expect(screen.getByText('Checking whether this space can be reset…')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Confirm and generate code' })).toBeDisabled();
  });
});

describe('transfer progress views', () => {
  const record = (extra: Partial<TransferProgressInfo> = {}): TransferProgressInfo => ({
    transferId: 't',
    entryId: 'e',
    attemptId: null,
    peerId: 'p',
    direction: 'receiving',
    bytesTransferred: 512,
    totalBytes: null,
    status: 'active',
    startedAt: 0,
    updatedAt: 0,
    bytesPerSecond: 0,
    estimatedRemainingSeconds: null,
    itemProgress: {},
    ...extra,
  });

  it('shows 0 %, an unknown total and pending figures without a total or speed', async () => {
    render(<TransferProgressBar progress={record()} />);
    expect(screen.getByText('0%')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Information' }));
    expect(await screen.findByText('512.00 B / ? (0%)')).toBeInTheDocument();
    expect(screen.getByText('Calculating speed')).toBeInTheDocument();
    expect(screen.getByText('Calculating remaining time')).toBeInTheDocument();
  });

  it('passes 100 % on an overrun and shows an estimate of 0 as 0s', () => {
    const view = render(
      <TransferProgressBar
        variant="minimal"
        progress={record({ totalBytes: 400, estimatedRemainingSeconds: 0 })}
      />,
    );
    expect(view.container.textContent).toBe('128%•0s');
    expect(transferPercent({ bytesTransferred: 1, totalBytes: 200 })).toBe(1);
    expect(transferPercent({ bytesTransferred: 5, totalBytes: 1000 })).toBe(1);
  });

  it('never offers a cancel for a sending transfer', () => {
    const view = render(
      <TransferProgressBar
        variant="compact"
        progress={record({ direction: 'sending' })}
        onCancel={() => {}}
      />,
    );
    expect(screen.queryByRole('button', { name: 'Cancel transfer' })).not.toBeInTheDocument();
    view.rerender(
      <TransferProgressBar variant="compact" progress={record()} onCancel={() => {}} cancelling />,
    );
    expect(screen.getByRole('button', { name: 'Cancel transfer' })).toBeDisabled();
  });

  it('gives a directory send the full tint and no byte strip, and fades a finished card at its width', () => {
    const sending = record({ direction: 'sending', totalBytes: 1000 });
    const inputs = cardTransferInputs({ status: 'transferring', reason: null }, sending, true);
    expect(inputs).toMatchObject({ isTransferring: true, hideByteProgress: true, reserveStrip: false });
    const view = render(<HistoryCardTransferProgress isFileType {...inputs} />);
    expect(view.container.querySelector<HTMLElement>('[data-transfer-tint]')!.style.width).toBe('100%');
    expect(view.container.querySelector('[data-transfer-strip]')).toBeNull();
    const done = record({ status: 'completed', totalBytes: 1000 });
    const finished = cardTransferInputs({ status: 'transferring', reason: null }, done, false);
    view.rerender(<HistoryCardTransferProgress isFileType {...finished} />);
    const tint = view.container.querySelector<HTMLElement>('[data-transfer-tint]')!;
    expect(tint.style.width).toBe('51%');
    expect(tint.className).toContain('opacity-0');
  });
});
