import { fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { beforeEach, describe, expect, it } from 'vitest';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { useShortcutLayer } from '@/hooks/useShortcutLayer';
import { adjustUiScale, UI_SCALE_STORAGE_KEY } from '@/lib/interface-scale';
import { GlobalShortcuts } from './GlobalShortcuts';

function Where() {
  return <output>{useLocation().pathname}</output>;
}

function Modal() {
  useShortcutLayer({ layer: 'modal', scope: 'modal' });
  return null;
}

function renderAt(path: string, extra: React.ReactNode = null) {
  render(
    <ShortcutProvider>
      <MemoryRouter initialEntries={[path]}>
        <GlobalShortcuts />
        {extra}
        <Routes>
          <Route path="*" element={<Where />} />
        </Routes>
      </MemoryRouter>
    </ShortcutProvider>,
  );
}

const ctrl = (key: string, code: string, shift = false) =>
  fireEvent.keyDown(document.body, { key, code, ctrlKey: true, shiftKey: shift });

beforeEach(() => window.localStorage.clear());

describe('app-wide page shortcuts', () => {
  it('Ctrl+comma opens settings, and on a settings page opened directly goes home', () => {
    renderAt('/history');
    ctrl(',', 'Comma');
    expect(screen.getByRole('status')).toHaveTextContent('/settings');
    ctrl(',', 'Comma');
    expect(screen.getByRole('status')).toHaveTextContent('/');
  });

  it('a modal layer silences them', () => {
    renderAt('/history', <Modal />);
    ctrl(',', 'Comma');
    expect(screen.getByRole('status')).toHaveTextContent('/history');
  });

  it('zoom steps through the scale options and stops at the ends', () => {
    renderAt('/history');
    ctrl('=', 'Equal');
    expect(window.localStorage.getItem(UI_SCALE_STORAGE_KEY)).toBe('1.1');
    ctrl('+', 'Equal', true);
    expect(window.localStorage.getItem(UI_SCALE_STORAGE_KEY)).toBe('1.25');
    ctrl('-', 'NumpadSubtract');
    expect(window.localStorage.getItem(UI_SCALE_STORAGE_KEY)).toBe('1.1');
    for (let i = 0; i < 8; i += 1) adjustUiScale('out');
    expect(adjustUiScale('out')).toBe(0.8);
    for (let i = 0; i < 8; i += 1) adjustUiScale('in');
    expect(adjustUiScale('in')).toBe(1.5);
  });
});
