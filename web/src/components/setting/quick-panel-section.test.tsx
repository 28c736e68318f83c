import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '@/components/ui/toast-store';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import type { QuickPanelSettings } from '@/contexts/setting-types';
import { renderSettings } from '@/test/setting-harness';
import { baseSettings, deferred } from '@/test/setting-services';
import { CommandRejection, installShellStub, type ShellStub } from '@/test/shell-stub';
import { doubleTapErrorKey, doubleTapOptions } from './QuickPanelDoubleTapRow';
import { QuickPanelSection } from './QuickPanelSection';

vi.setConfig({ testTimeout: 30_000 });

// Radix's select measures and captures the pointer; jsdom has neither.
beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
  Element.prototype.hasPointerCapture ??= () => false;
  Element.prototype.releasePointerCapture ??= () => {};
});

let shell: ShellStub;
beforeEach(() => {
  shell = installShellStub({
    get_quick_panel_double_tap_availability: () => 'supported',
    quick_panel_uses_compositor_shortcuts: () => false,
  });
});
afterEach(() => {
  toast.dismiss();
  delete window.__ZQ_IPC__;
});

async function renderSection(quickPanel: QuickPanelSettings = {}) {
  const record = baseSettings();
  record.quickPanel = { ...record.quickPanel, ...quickPanel };
  const rendered = await renderSettings(
    <ShortcutProvider>
      <QuickPanelSection />
    </ShortcutProvider>,
    record,
  );
  await act(async () => {});
  return rendered;
}

const enableSwitch = () => screen.getByRole('switch', { name: 'Enable quick panel' });
const positionSelect = () => screen.getByRole('combobox', { name: 'Position' });
const doubleTapSelect = () => screen.getByRole('combobox', { name: 'Double-tap modifier' });
const banner = () => screen.queryByText(/Quick panel is now off/);

async function choose(select: HTMLElement, option: string) {
  await act(async () => {
    fireEvent.keyDown(select, { key: 'Enter' });
  });
  const item = await screen.findByRole('option', { name: option });
  await act(async () => {
    fireEvent.keyDown(item, { key: 'Enter' });
  });
}

describe('quick panel switch and restart banner', () => {
  it('switching off shows the banner only once the save succeeded', async () => {
    const { services } = await renderSection();
    const hold = deferred();
    services.setQuickPanelEnabled = vi.fn(() => hold.promise);
    await act(async () => {
      fireEvent.click(enableSwitch());
    });
    expect(enableSwitch()).toHaveAttribute('aria-checked', 'false');
    expect(banner()).toBeNull();
    expect(positionSelect()).toBeDisabled();
    await act(async () => hold.resolve());
    expect(services.setQuickPanelEnabled).toHaveBeenCalledWith(false);
    expect(banner()).toBeInTheDocument();
  });

  it('a failed switch flips back on, shows no banner and says so', async () => {
    const { services } = await renderSection();
    services.setQuickPanelEnabled = vi.fn(async () => {
      throw { code: 'InternalError', message: 'daemon down' };
    });
    await act(async () => {
      fireEvent.click(enableSwitch());
    });
    expect(await screen.findByText('Failed to save setting')).toBeInTheDocument();
    expect(enableSwitch()).toHaveAttribute('aria-checked', 'true');
    expect(banner()).toBeNull();
  });

  it('a failed restart shows its error; switching on hides the banner and clears the error', async () => {
    shell.answers.restart_app = () => new CommandRejection({ code: 'InternalError', message: 'no' });
    await renderSection();
    await act(async () => {
      fireEvent.click(enableSwitch());
    });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Restart now' }));
    });
    expect(shell.count('restart_app')).toBe(1);
    const failure =
      'Automatic restart failed. Please quit the app manually and reopen it to apply the change.';
    expect(screen.getByText(failure)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeEnabled();

    await act(async () => {
      fireEvent.click(enableSwitch());
    });
    expect(banner()).toBeNull();
    await act(async () => {
      fireEvent.click(enableSwitch());
    });
    expect(banner()).toBeInTheDocument();
    expect(screen.queryByText(failure)).toBeNull();
  });

  it('with the panel off both selects are disabled but show the stored values', async () => {
    await renderSection({ enabled: false, position: 'follow_cursor', doubleTapModifier: 'alt' });
    expect(positionSelect()).toBeDisabled();
    expect(positionSelect()).toHaveTextContent('Follow cursor');
    expect(doubleTapSelect()).toBeDisabled();
    expect(doubleTapSelect()).toHaveTextContent('Alt');
    expect(banner()).toBeNull();
  });

  it('the position select saves the placement', async () => {
    const { services } = await renderSection();
    await choose(positionSelect(), 'Follow cursor');
    expect(services.setQuickPanelPosition).toHaveBeenCalledWith('follow_cursor');
    expect(positionSelect()).toHaveTextContent('Follow cursor');
  });
});

describe('double-tap modifier', () => {
  it('reads "checking" and stays disabled until the first answer, then follows window focus', async () => {
    let answer: (value: string) => void = () => {};
    shell.answers.get_quick_panel_double_tap_availability = () =>
      new Promise((resolve) => {
        answer = resolve;
      });
    await renderSection();
    expect(screen.getByTestId('double-tap-description')).toHaveTextContent(
      'Checking whether this desktop session supports modifier double-tap.',
    );
    expect(doubleTapSelect()).toBeDisabled();
    await act(async () => answer('supported'));
    expect(doubleTapSelect()).toBeEnabled();
    expect(screen.getByTestId('double-tap-description')).toHaveTextContent(
      'Open the quick panel by tapping a modifier key twice.',
    );

    shell.answers.get_quick_panel_double_tap_availability = () => 'accessibility_permission_required';
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(shell.count('get_quick_panel_double_tap_availability')).toBe(2);
    expect(screen.getByTestId('double-tap-description')).toHaveTextContent(
      'macOS Accessibility permission is required.',
    );
    expect(screen.getByRole('button', { name: 'Open Accessibility settings' })).toBeInTheDocument();
    expect(doubleTapSelect()).toBeDisabled();
  });

  it('a failed availability query reads as an unsupported session', async () => {
    shell.answers.get_quick_panel_double_tap_availability = () => {
      throw new Error('gone');
    };
    await renderSection();
    expect(screen.getByTestId('double-tap-description')).toHaveTextContent(
      'Modifier double-tap is unavailable in this display session',
    );
    expect(doubleTapSelect()).toBeDisabled();
  });

  it('a failed settings link says where to go by hand', async () => {
    shell.answers.get_quick_panel_double_tap_availability = () => 'accessibility_permission_required';
    await renderSection();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Open Accessibility settings' }));
    });
    expect(
      await screen.findByText(/Could not open Accessibility settings. Open System Settings/),
    ).toBeInTheDocument();
  });

  it('keeps showing the second of two quick changes until it settles, even when the first fails', async () => {
    const { services } = await renderSection();
    const first = deferred();
    const second = deferred();
    const holds = [first, second];
    let call = 0;
    services.setQuickPanelDoubleTapModifier = vi.fn(async () => {
      const hold = holds[call++];
      await hold?.promise;
      if (hold === first) throw { code: 'Conflict', message: 'worker did not start' };
    });
    await choose(doubleTapSelect(), 'Alt');
    await act(async () => {});
    // The store queues changes, so the second only starts once the first settled.
    await choose(doubleTapSelect(), 'Control');
    expect(doubleTapSelect()).toHaveTextContent('Control');
    await act(async () => first.resolve());
    expect(await screen.findByText('Failed to save setting')).toBeInTheDocument();
    expect(doubleTapSelect()).toHaveTextContent('Control');
    await act(async () => second.resolve());
    expect(services.setQuickPanelDoubleTapModifier).toHaveBeenLastCalledWith('control');
    expect(doubleTapSelect()).toHaveTextContent('Control');
  });

  it('a missing permission is named in the toast; any other rejection is a failed save', async () => {
    const { services } = await renderSection();
    services.setQuickPanelDoubleTapModifier = vi.fn(async () => {
      throw { code: 'AccessibilityPermissionRequired', message: 'grant it' };
    });
    await choose(doubleTapSelect(), 'Super');
    expect(await screen.findByText(/macOS Accessibility permission is required/)).toBeInTheDocument();
    expect(doubleTapSelect()).toHaveTextContent('Off');
    expect(doubleTapErrorKey({ code: 'Conflict' })).toBe('settings.sections.general.saveError');
    expect(doubleTapErrorKey(new Error('x'))).toBe('settings.sections.general.saveError');
  });

  it('names the Meta key as each platform does', () => {
    const labels = (isMac: boolean, isWindows: boolean) =>
      doubleTapOptions({ isMac, isWindows }).map((option) => option.labelKey.split('.').pop());
    expect(labels(false, false)).toEqual(['disabled', 'alt', 'control', 'super']);
    expect(labels(false, true)).toEqual(['disabled', 'alt', 'control', 'windows']);
    expect(labels(true, false)).toEqual(['disabled', 'option', 'control', 'command']);
  });
});

describe('shortcut group', () => {
  it('holds the double-tap row and the toggle shortcut row', async () => {
    await renderSection();
    const group = screen.getByRole('group', { name: 'Shortcut' });
    expect(group).toContainElement(doubleTapSelect());
    expect(screen.getByRole('button', { name: 'Edit Toggle quick panel, Ctrl+Alt+V' })).toHaveTextContent(
      'Ctrl+Alt+V',
    );
  });
});
