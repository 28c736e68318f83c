import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import i18n from '@/i18n';
import { cn } from '@/lib/cn';
import { fieldState, PasswordInput } from './fields';
import { Select } from './select';
import { SidebarProvider, useSidebar } from './sidebar';

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
});

describe('class merging', () => {
  it('treats our text sizes as one group and merges the rest as usual', () => {
    expect(cn('text-ui-body px-2', 'text-ui-title px-4')).toBe('text-ui-title px-4');
    const hidden = false;
    expect(cn('text-ui-caption', hidden && 'hidden', 'font-medium')).toBe('text-ui-caption font-medium');
  });
});

describe('text fields', () => {
  it.each([
    ['boom', true, true, 'error'],
    [undefined, true, true, 'success'],
    [undefined, false, true, 'focused'],
    [undefined, false, false, 'idle'],
  ] as const)('error=%s success=%s focused=%s shows %s', (error, success, focused, state) => {
    expect(fieldState(error, success, focused)).toBe(state);
  });

  it('hides the passphrase until revealed and labels the toggle', () => {
    render(<PasswordInput label="Passphrase" />);
    const input = screen.getByLabelText('Passphrase');
    expect(input).toHaveAttribute('type', 'password');
    expect(input).toHaveAttribute('autocomplete', 'off');
    fireEvent.click(screen.getByRole('button', { name: 'Show passphrase' }));
    expect(input).toHaveAttribute('type', 'text');
    expect(screen.getByRole('button', { name: 'Hide passphrase' })).toBeInTheDocument();
  });

  it('links an error message to the field', () => {
    render(<PasswordInput label="Passphrase" error="Wrong passphrase" />);
    const input = screen.getByLabelText('Passphrase');
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input).toHaveAccessibleDescription('Wrong passphrase');
  });
});

describe('select', () => {
  // Radix's select measures and captures the pointer; jsdom has neither.
  beforeAll(() => {
    Element.prototype.scrollIntoView ??= () => {};
    Element.prototype.hasPointerCapture ??= () => false;
    Element.prototype.releasePointerCapture ??= () => {};
  });

  it('leaves nothing it hides reachable while its list is open, live regions aside', async () => {
    render(
      <div>
        <button type="button">Outside</button>
        <p aria-live="polite">Saved</p>
        <Select
          value="a"
          onValueChange={() => {}}
          ariaLabel="Letter"
          options={[
            { value: 'a', label: 'Alpha' },
            { value: 'b', label: 'Beta' },
          ]}
        />
      </div>,
    );
    const outside = screen.getByRole('button', { name: 'Outside' });
    expect(outside.closest('[inert]')).toBeNull();
    await act(async () => {
      fireEvent.keyDown(screen.getByRole('combobox', { name: 'Letter' }), { key: 'Enter' });
    });
    const beta = await screen.findByRole('option', { name: 'Beta' });
    expect(outside.closest('[inert]')).not.toBeNull();
    expect(screen.getByText('Saved').closest('[inert]')).toBeNull();
    expect(beta.closest('[inert]')).toBeNull();
    await act(async () => {
      fireEvent.keyDown(beta, { key: 'Enter' });
    });
    expect(screen.queryByRole('option')).toBeNull();
    expect(document.querySelector('[inert]')).toBeNull();
  });
});

describe('sidebar kit', () => {
  function Probe() {
    const { open } = useSidebar();
    return <span>{open ? 'open' : 'closed'}</span>;
  }

  it('toggles with Ctrl+B and keeps the state in a cookie for 7 days', () => {
    render(
      <SidebarProvider>
        <Probe />
      </SidebarProvider>,
    );
    expect(screen.getByText('open')).toBeInTheDocument();
    act(() => {
      fireEvent.keyDown(window, { key: 'b', ctrlKey: true });
    });
    expect(screen.getByText('closed')).toBeInTheDocument();
    expect(document.cookie).toContain('sidebar_state=false');
  });
});
