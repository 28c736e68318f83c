import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import { renderSettings } from '@/test/setting-harness';
import { TELEMETRY_NOTICE_SEEN_KEY, TelemetryNotice } from './TelemetryNotice';

beforeEach(() => window.localStorage.clear());

async function mount(enabled = true) {
  const onDismiss = vi.fn();
  const rendered = await renderSettings(
    <ShortcutProvider>
      <TelemetryNotice enabled={enabled} onDismiss={onDismiss} />
    </ShortcutProvider>,
  );
  return { ...rendered, onDismiss };
}

const notice = () => screen.queryByRole('alertdialog', { name: 'Help improve Morvessa' });

describe('telemetry notice', () => {
  it('waits for its turn in the queue', async () => {
    await mount(false);
    expect(notice()).toBeNull();
  });

  it('ignores Escape and closes only through its answers; "OK" is remembered', async () => {
    const { onDismiss, services } = await mount();
    expect(notice()).toBeInTheDocument();
    fireEvent.keyDown(notice()!, { key: 'Escape', code: 'Escape' });
    expect(notice()).toBeInTheDocument();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    });
    expect(window.localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBe('1');
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(services.saves).toHaveLength(0);
  });

  it('stays open when opting out fails, and switches both off when it works', async () => {
    const { onDismiss, services } = await mount();
    services.nextSave.push('fail');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Disable' }));
    });
    expect(notice()).toBeInTheDocument();
    expect(window.localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBeNull();
    expect(onDismiss).not.toHaveBeenCalled();

    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Disable' }));
    });
    expect(services.saves.at(-1)?.general).toMatchObject({
      telemetryEnabled: false,
      usageAnalyticsEnabled: false,
    });
    expect(window.localStorage.getItem(TELEMETRY_NOTICE_SEEN_KEY)).toBe('1');
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it('an answer from an earlier run lets the queue move on at once; cleared storage asks again', async () => {
    window.localStorage.setItem(TELEMETRY_NOTICE_SEEN_KEY, '1');
    const first = await mount();
    expect(notice()).toBeNull();
    expect(first.onDismiss).toHaveBeenCalledTimes(1);
    first.view.unmount();

    window.localStorage.clear();
    await mount();
    expect(notice()).toBeInTheDocument();
  });
});
