import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '@/i18n';

const api = vi.hoisted(() => ({
  calls: [] as unknown[],
  answer: (() => Promise.resolve({})) as () => Promise<unknown>,
}));
vi.mock('@/api/mobile-sync', async (importOriginal) => ({
  ...(await importOriginal<typeof import('@/api/mobile-sync')>()),
  registerMobileDevice: (args: unknown) => {
    api.calls.push(args);
    return api.answer();
  },
}));

import { MobileSyncRegistrationForm } from './ConnectMobileDialog';

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});
beforeEach(() => {
  api.calls = [];
});

function mount() {
  const onRegistered = vi.fn();
  render(<MobileSyncRegistrationForm onBusyChange={() => {}} onRegistered={onRegistered} />);
  return onRegistered;
}

describe('the phone registration form', () => {
  it('opens "Advanced options" for USERNAME_TAKEN and puts the error under the user name', async () => {
    api.answer = () => Promise.reject({ code: 'USERNAME_TAKEN', username: 'anna_1' });
    mount();
    expect(screen.queryByTestId('advanced-options')).toBeNull();
    fireEvent.change(screen.getByLabelText('Device label'), { target: { value: 'Phone' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await screen.findByTestId('advanced-options');
    expect(screen.getByText('Username "anna_1" is already taken')).toBeTruthy();
    expect(screen.queryByTestId('form-error')).toBeNull();
    // Editing the field clears its error.
    fireEvent.change(screen.getByLabelText('Username'), { target: { value: 'anna_2' } });
    expect(screen.queryByText('Username "anna_1" is already taken')).toBeNull();
  });

  it('sends a blank user name as absent and a password of spaces as typed', async () => {
    api.answer = () => Promise.resolve({ deviceId: 'm1', label: 'Phone', username: 'u', password: 'p' });
    const onRegistered = mount();
    fireEvent.change(screen.getByLabelText('Device label'), { target: { value: '  Phone  ' } });
    fireEvent.click(screen.getByRole('button', { name: /Advanced options/ }));
    fireEvent.change(screen.getByLabelText('Username'), { target: { value: '   ' } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: '        ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await waitFor(() => expect(onRegistered).toHaveBeenCalled());
    expect(api.calls).toEqual([{ label: 'Phone', password: '        ' }]);
  });

  it('shows a service failure as a banner', async () => {
    api.answer = () => Promise.reject({ code: 'LAN_LISTENER_DISABLED' });
    mount();
    fireEvent.change(screen.getByLabelText('Device label'), { target: { value: 'Phone' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    expect((await screen.findByTestId('form-error')).textContent).toBe('Enable the LAN listener first');
    expect(screen.queryByTestId('advanced-options')).toBeNull();
  });
});
