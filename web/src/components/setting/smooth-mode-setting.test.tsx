import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { PageServicesProvider } from '@/services/context';
import { pageServices } from '@/services/registry';
import { INITIAL_EFFECTS, type EffectsSnapshot } from '@/lib/visual-effects';
import '@/i18n';
import i18n from '@/i18n';
import { SmoothModeSetting } from './SmoothModeSetting';

const RUNNING: EffectsSnapshot = {
  ...INITIAL_EFFECTS,
  sessionId: 'run-a',
  revision: 1,
  systemMotion: 'allow',
  reduceMotion: false,
  lowEffects: false,
  reason: 'hardware',
  persistence: 'saved',
};

function renderSetting() {
  void i18n.changeLanguage('en-US');
  const services = pageServices();
  render(
    <PageServicesProvider services={services}>
      <SmoothModeSetting />
    </PageServicesProvider>,
  );
  return services.visualEffects;
}

describe('smooth-mode setting', () => {
  it('is disabled until the shell answered, then shows the mode, status and reason', () => {
    const store = renderSetting();
    expect(screen.getByTestId('smooth-mode')).toBeDisabled();
    act(() => store.accept(RUNNING));
    expect(screen.getByTestId('smooth-mode')).not.toBeDisabled();
    expect(screen.getByRole('radio', { name: 'Auto' })).toBeChecked();
    expect(screen.getByTestId('smooth-mode-status')).toHaveTextContent('Currently prioritizing effects');
    expect(screen.getByTestId('smooth-mode-reason')).toHaveAccessibleName('Selected for this device.');
    expect(screen.queryByTestId('smooth-mode-alert')).toBeNull();
  });

  it('says when a choice was not saved, and says unavailable instead once the shell failed', async () => {
    const store = renderSetting();
    act(() => store.accept({ ...RUNNING, revision: 2, persistence: 'session_only', lowEffects: true }));
    expect(screen.getByTestId('smooth-mode-alert')).toHaveTextContent(
      'Applied for this session, but could not save. Restarting may restore the previous choice.',
    );
    expect(screen.getByTestId('smooth-mode-status')).toHaveTextContent('Currently using reduced effects');

    const setMode = vi.spyOn(store.api, 'setMode').mockRejectedValue(new Error('refused'));
    fireEvent.click(screen.getByRole('radio', { name: 'Smooth first' }));
    await vi.waitFor(() => expect(setMode).toHaveBeenCalledWith('smooth'));
    await vi.waitFor(() =>
      expect(screen.getByTestId('smooth-mode-alert')).toHaveTextContent(
        'Unable to read or save appearance preferences. Please try again.',
      ),
    );
    expect(screen.getByRole('radio', { name: 'Auto' })).toBeChecked();
  });
});
