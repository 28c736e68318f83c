import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { DesktopThemeSnapshot } from '@/lib/ipc-bindings.generated';
import i18n from '@/i18n';
import { SettingProvider } from '@/contexts/SettingContext';
import { createSettingStore } from '@/contexts/setting-store';
import { PageServicesProvider } from '@/services/context';
import { baseSettings, createFakeSettingServices } from '@/test/setting-services';
import { quietFollowers } from '@/test/setting-harness';
import { freshPageServices } from '@/test/services';
import { AppearanceSection } from './AppearanceSection';

function snapshot(over: Partial<DesktopThemeSnapshot>): DesktopThemeSnapshot {
  return {
    revision: 1,
    followOmarchyTheme: false,
    omarchyAvailable: false,
    theme: null,
    windowCornerRadius: null,
    ...over,
  };
}

async function renderWith(desktop: DesktopThemeSnapshot) {
  await i18n.changeLanguage('en-US');
  const query = vi.fn(async () => desktop);
  const services = freshPageServices({
    desktopTheme: { inShell: () => true, query, listen: async () => () => {} },
  });
  const store = createSettingStore(createFakeSettingServices(baseSettings()));
  await act(async () => {
    render(
      <PageServicesProvider services={services}>
        <SettingProvider store={store} followers={quietFollowers()}>
          <AppearanceSection />
        </SettingProvider>
      </PageServicesProvider>,
    );
  });
  await vi.waitFor(() => expect(query).toHaveBeenCalled());
  // Let the answered snapshot reach the section.
  await act(async () => {});
}

describe('appearance section with a desktop theme source', () => {
  it('hides the Omarchy row and leaves every theme control usable while the source is absent', async () => {
    await renderWith(snapshot({ followOmarchyTheme: true, omarchyAvailable: false }));
    expect(screen.queryByText('Follow Omarchy theme')).toBeNull();
    expect(screen.getByTestId('theme-choice-dark')).toBeEnabled();
  });

  it('shows the row and locks theme, palettes and colours while Omarchy is followed', async () => {
    await renderWith(snapshot({ followOmarchyTheme: true, omarchyAvailable: true }));
    await screen.findByText('Follow Omarchy theme');
    expect(screen.getByRole('switch', { name: 'Follow Omarchy theme' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    expect(screen.getByTestId('theme-choice-dark')).toBeDisabled();
    expect(screen.getByTestId('palette-light').closest('[aria-disabled="true"]')).not.toBeNull();
    // The effects choice and the display rows stay the user's.
    expect(screen.getByTestId('smooth-mode').closest('[aria-disabled="true"]')).toBeNull();
  });
});

describe('a custom colour field', () => {
  it('shows the saved colour again when it went away without a blur, as Escape does in WebKitGTK', async () => {
    await renderWith(snapshot({}));
    fireEvent.click(screen.getByRole('button', { name: 'Custom colors' }));
    const row = within(screen.getByTestId('token-light-primary'));
    const swatch = () => row.getByRole('button', { name: 'Accent' });
    const preset = swatch().textContent;
    fireEvent.click(swatch());
    const field = await screen.findByLabelText('Hex color value');
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: '#123456' } });
    await vi.waitFor(() => expect(swatch()).toHaveTextContent('#123456'));

    // The popover goes and takes the field with it; no blur reaches the field.
    fireEvent.keyDown(field, { key: 'Escape' });
    await vi.waitFor(() => expect(screen.queryByLabelText('Hex color value')).toBeNull());
    fireEvent.click(row.getByRole('button', { name: 'Accent: Reset to preset' }));
    await vi.waitFor(() => expect(swatch().textContent).toBe(preset));

    fireEvent.click(swatch());
    expect(await screen.findByLabelText('Hex color value')).toHaveValue(preset);
  });
});
