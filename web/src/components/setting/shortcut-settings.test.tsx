import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildKeyboardShortcutsPatch, type ShortcutOverrideMap } from '@/api/shell-command/settings';
import { toast } from '@/components/ui/toast-store';
import { ShortcutProvider } from '@/contexts/ShortcutContext';
import type { Settings } from '@/contexts/setting-types';
import { useShortcut } from '@/hooks/useShortcut';
import i18n from '@/i18n';
import type { ShortcutKeyOverrides } from '@/shortcuts/definitions';
import { renderSettings } from '@/test/setting-harness';
import { baseSettings } from '@/test/setting-services';
import { installShellStub, type ShellStub } from '@/test/shell-stub';
import { combinationOf } from './key-recorder-model';
import { KeyRecorder } from './KeyRecorder';
import { ShortcutsSection } from './ShortcutsSection';
import { SyncSection } from './SyncSection';

vi.setConfig({ testTimeout: 30_000 });

let shell: ShellStub;
beforeEach(() => {
  shell = installShellStub({ quick_panel_uses_compositor_shortcuts: () => false });
});
afterEach(() => {
  toast.dismiss();
  delete window.__ZQ_IPC__;
});

type KeyInit = {
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  meta?: boolean;
  code?: string;
  repeat?: boolean;
};

function keyOn(target: Element, key: string, init: KeyInit = {}) {
  return fireEvent.keyDown(target, {
    key,
    code: init.code ?? (/^[a-z]$/.test(key) ? `Key${key.toUpperCase()}` : key),
    ctrlKey: init.ctrl ?? false,
    shiftKey: init.shift ?? false,
    altKey: init.alt ?? false,
    metaKey: init.meta ?? false,
    repeat: init.repeat ?? false,
  });
}

function renderRecorder(overrides: ShortcutKeyOverrides = {}, id = 'clipboard.search') {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const global = vi.fn();
  function GlobalKey() {
    useShortcut({ key: 'ctrl+k', scope: 'global', handler: global });
    return null;
  }
  render(
    <ShortcutProvider>
      <GlobalKey />
      <KeyRecorder
        shortcutId={id}
        scope={id.startsWith('clipboard.') ? 'clipboard' : 'global'}
        currentOverrides={overrides}
        onConfirm={onConfirm}
        onCancel={onCancel}
      />
    </ShortcutProvider>,
  );
  const field = screen.getByRole('textbox', { name: 'Press keys...' });
  return { field, onConfirm, onCancel, global };
}

const confirmButton = () => screen.getByRole('button', { name: /^(Save|Apply anyway \(clears conflict\))$/ });

describe('key recorder', () => {
  beforeEach(() => i18n.changeLanguage('en-US'));

  it('records a chord of two combinations, ignores a third, and re-records from nothing', () => {
    const { field, global, onConfirm } = renderRecorder();
    expect(field).toHaveFocus();
    expect(confirmButton()).toBeDisabled();
    keyOn(field, 'k', { ctrl: true });
    expect(screen.getByText(/Press another combo for a second step/)).toBeInTheDocument();
    keyOn(field, 'j', { ctrl: true });
    keyOn(field, 'x', { ctrl: true });
    expect(field).toHaveTextContent('Ctrl+K › Ctrl+J');
    expect(screen.queryByText(/Press another combo/)).toBeNull();
    // The modal layer kept the page's global Ctrl+K quiet while recording.
    expect(global).not.toHaveBeenCalled();
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith('ctrl+k ctrl+j', []);

    fireEvent.click(screen.getByRole('button', { name: 'Re-record' }));
    expect(field).toHaveTextContent('Press keys...');
    expect(field).toHaveFocus();
    expect(screen.queryByRole('button', { name: 'Re-record' })).toBeNull();
  });

  it('Ctrl held while V is tapped twice is a double tap; repeats and bare modifiers add nothing', () => {
    const { field, onConfirm } = renderRecorder();
    keyOn(field, 'Control', { ctrl: true, code: 'ControlLeft' });
    keyOn(field, 'v', { ctrl: true });
    keyOn(field, 'v', { ctrl: true, repeat: true });
    keyOn(field, 'Control', { ctrl: true, code: 'ControlLeft', repeat: true });
    keyOn(field, 'v', { ctrl: true });
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith('ctrl+v ctrl+v', []);
  });

  it.each([
    ['shift with the equal key', { key: '+', shift: true, code: 'Equal' }, 'shift+equal', '+'],
    ['the keypad plus', { key: '+', code: 'NumpadAdd' }, 'add', '+'],
    ['the keypad minus', { key: '-', code: 'NumpadSubtract' }, 'subtract', '-'],
    ['shift with the minus key', { key: '_', shift: true, code: 'Minus' }, 'shift+minus', 'Shift+-'],
    ['Ctrl+Space', { key: ' ', ctrl: true, code: 'Space' }, 'ctrl+space', 'Ctrl+Space'],
  ])('%s records %s', (_name, { key, ...init }, recorded, shown) => {
    const { field, onConfirm } = renderRecorder();
    keyOn(field, key, init);
    expect(field).toHaveTextContent(shown);
    fireEvent.click(confirmButton());
    expect(onConfirm).toHaveBeenCalledWith(recorded, []);
  });

  it('Escape cancels even from a button, and Tab moves the focus without being recorded', () => {
    const { field, onCancel } = renderRecorder();
    const tab = keyOn(field, 'Tab', { code: 'Tab' });
    expect(tab).toBe(true); // not prevented: the browser moves the focus
    expect(field).toHaveTextContent('Press keys...');
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    cancel.focus();
    keyOn(cancel, 'Enter', { code: 'Enter' });
    expect(field).toHaveTextContent('Press keys...');
    expect(keyOn(cancel, 'Escape', { code: 'Escape' })).toBe(false);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it('a same-scope clash shows only the error and confirms with the ids it clears', () => {
    const { field, onConfirm } = renderRecorder({ 'nav.settings': 'f' });
    keyOn(field, 'F', { code: 'KeyF' });
    const alert = screen.getByRole('alert');
    expect(within(alert).getAllByText(/./)).toHaveLength(1);
    expect(alert).toHaveTextContent('Shortcut conflict in same scope: f');
    fireEvent.click(screen.getByRole('button', { name: 'Apply anyway (clears conflict)' }));
    expect(onConfirm).toHaveBeenCalledWith('f', ['clipboard.favorite']);
  });

  it('other layers give warnings then information, and Save stays Save', () => {
    const { field } = renderRecorder();
    keyOn(field, '=', { ctrl: true, code: 'Equal' });
    const lines = within(screen.getByRole('alert'))
      .getAllByText(/./)
      .map((line) => line.textContent);
    expect(lines).toEqual([
      'Same key used in another scope on this layer: ctrl+equal',
      'Will shadow shortcuts on lower layers: ctrl+equal',
    ]);
    expect(confirmButton()).toHaveTextContent('Save');
  });

  it('builds combinations in a fixed modifier order whatever the event', () => {
    expect(
      combinationOf({ key: 'K', ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }, false),
    ).toBe('ctrl+alt+shift+meta+k');
    expect(
      combinationOf({ key: 'Meta', ctrlKey: false, altKey: false, shiftKey: false, metaKey: true }),
    ).toBe(null);
  });
});

/** The shell's answer to update_keyboard_shortcuts over the patch the page sends. */
function recordPatches(services: Awaited<ReturnType<typeof renderSettings>>['services']) {
  const patches: Record<string, unknown>[] = [];
  let fail: unknown = null;
  services.updateKeyboardShortcuts = vi.fn(
    async (current: ShortcutKeyOverrides, desired: ShortcutKeyOverrides) => {
      const patch = buildKeyboardShortcutsPatch(
        current as ShortcutOverrideMap,
        desired as ShortcutOverrideMap,
      );
      patches.push(patch);
      if (fail) {
        const error = fail;
        fail = null;
        throw error;
      }
      return { ...desired };
    },
  );
  return {
    patches,
    failNext(error: unknown) {
      fail = error;
    },
  };
}

async function renderShortcuts(record: Settings = baseSettings()) {
  const rendered = await renderSettings(
    <ShortcutProvider>
      <ShortcutsSection />
    </ShortcutProvider>,
    record,
  );
  const calls = recordPatches(rendered.services);
  return { ...rendered, ...calls };
}

/** The row's button: "Edit" and the label, then the keys it shows when it shows any. */
const editButton = (label: string) =>
  screen.getByRole('button', {
    name: (name) => name === `Edit ${label}` || name.startsWith(`Edit ${label}, `),
  });

async function rebind(label: string, press: (field: HTMLElement) => void, confirm: RegExp | string = 'Save') {
  await act(async () => {
    fireEvent.click(editButton(label));
  });
  const field = await screen.findByRole('textbox', { name: 'Press keys...' });
  press(field);
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: confirm }));
  });
}

function withShortcuts(map: ShortcutKeyOverrides): Settings {
  return { ...baseSettings(), keyboardShortcuts: map };
}

describe('shortcuts section', () => {
  it('groups the table as Global, Clipboard and, on Linux, Quick Panel', async () => {
    const agent = vi.spyOn(window.navigator, 'userAgent', 'get');
    agent.mockReturnValue('Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15');
    try {
      await renderShortcuts();
      expect(screen.getAllByRole('group').map((group) => group.getAttribute('aria-label'))).toEqual([
        'Global',
        'Clipboard',
        'Quick Panel',
      ]);
      expect(editButton('Toggle quick panel')).toHaveTextContent('Ctrl+Alt+V');
      expect(editButton('Go to settings')).toHaveTextContent('Ctrl+,');
      expect(within(screen.getByRole('group', { name: 'Global' })).getByText('Modified')).toBeInTheDocument();
    } finally {
      agent.mockRestore();
    }
  });

  it('changing one id sends that id only, and the row shows the new key as modified', async () => {
    const { patches } = await renderShortcuts();
    await rebind('Search history', (field) => keyOn(field, 'k', { ctrl: true, shift: true }));
    expect(patches).toEqual([{ 'clipboard.search': 'ctrl+shift+k' }]);
    expect(editButton('Search history')).toHaveTextContent('Ctrl+Shift+K');
    expect(screen.getAllByRole('button', { name: 'Reset to default' })).toHaveLength(2);
  });

  it('"Apply anyway" empties the other id when its default is the new key', async () => {
    const { patches } = await renderShortcuts();
    await rebind('Search history', (field) => keyOn(field, 'f'), 'Apply anyway (clears conflict)');
    expect(patches).toEqual([{ 'clipboard.search': 'f', 'clipboard.favorite': '' }]);
    expect(editButton('Favorite current clipboard item')).toHaveTextContent('Edit');
  });

  it('"Apply anyway" removes the other id\'s override when its default differs', async () => {
    const { patches } = await renderShortcuts(
      withShortcuts({ 'global.toggleQuickPanel': 'ctrl+alt+v', 'clipboard.favorite': 'ctrl+g' }),
    );
    await rebind(
      'Search history',
      (field) => keyOn(field, 'g', { ctrl: true }),
      'Apply anyway (clears conflict)',
    );
    expect(patches).toEqual([{ 'clipboard.search': 'ctrl+g', 'clipboard.favorite': null }]);
    expect(editButton('Favorite current clipboard item')).toHaveTextContent(/^F$/);
  });

  it('reset all sends null for every overridden id and nothing for the others', async () => {
    const { patches } = await renderShortcuts(
      withShortcuts({ 'global.toggleQuickPanel': 'alt+q', 'clipboard.search': ['ctrl+e', 'ctrl+r'] }),
    );
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Reset All Shortcuts' }));
    });
    expect(patches).toEqual([{ 'global.toggleQuickPanel': null, 'clipboard.search': null }]);
    expect(screen.getByRole('button', { name: 'Reset All Shortcuts' })).toBeDisabled();
    expect(screen.queryByText('Modified')).toBeNull();
  });

  it('one row resets alone, and a list override shows its first binding', async () => {
    const { patches } = await renderShortcuts(
      withShortcuts({ 'global.toggleQuickPanel': 'alt+q', 'clipboard.search': ['ctrl+e', 'ctrl+r'] }),
    );
    expect(editButton('Search history')).toHaveTextContent('Ctrl+E');
    const row = editButton('Search history').closest('[data-setting-row]') as HTMLElement;
    await act(async () => {
      fireEvent.click(within(row).getByRole('button', { name: 'Reset to default' }));
    });
    expect(patches).toEqual([{ 'clipboard.search': null }]);
    expect(editButton('Search history')).toHaveTextContent('Ctrl+F');
  });

  it('a refused toggle binding leaves the old key showing', async () => {
    const { failNext, services } = await renderShortcuts();
    failNext({ code: 'Conflict', message: "Failed to register shortcut 'alt+z': taken" });
    await rebind('Toggle quick panel', (field) => keyOn(field, 'z', { alt: true }));
    expect(services.updateKeyboardShortcuts).toHaveBeenCalledTimes(1);
    expect(editButton('Toggle quick panel')).toHaveTextContent('Ctrl+Alt+V');
    expect(screen.getByTestId('shortcuts-section')).toBeInTheDocument();
  });

  it('with compositor shortcuts the toggle row shows the command line to bind instead', async () => {
    shell.answers.quick_panel_uses_compositor_shortcuts = () => true;
    const agent = vi.spyOn(window.navigator, 'userAgent', 'get');
    agent.mockReturnValue('Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15');
    try {
      await renderShortcuts();
      expect(await screen.findByTestId('quick-panel-command-line')).toHaveTextContent(
        'morvessa --quick-panel',
      );
      expect(
        screen.getByText(/Wayland activation shortcuts are managed by your desktop/),
      ).toBeInTheDocument();
      expect(screen.queryByRole('button', { name: /^Edit Toggle quick panel/ })).toBeNull();
    } finally {
      agent.mockRestore();
    }
  });

  it('a failing backend query keeps the normal row', async () => {
    shell.answers.quick_panel_uses_compositor_shortcuts = () => {
      throw new Error('boom');
    };
    await renderShortcuts();
    await act(async () => {});
    expect(shell.count('quick_panel_uses_compositor_shortcuts')).toBe(1);
    expect(editButton('Toggle quick panel')).toBeInTheDocument();
  });
});

describe('file storage folder', () => {
  const row = () => screen.getByTestId('auto-save-dir');

  it('a cancelled picker changes nothing; a picked folder is saved and can be reset', async () => {
    shell.answers.pick_directory = () => null;
    const { services } = await renderSettings(<SyncSection />);
    expect(row()).toHaveTextContent('Managed storage (default)');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    });
    expect(shell.count('pick_directory')).toBe(1);
    expect(services.saves).toEqual([]);
    expect(screen.queryByRole('button', { name: 'Reset to default' })).toBeNull();

    shell.answers.pick_directory = () => '/home/me/Received';
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    });
    expect(services.saves.at(-1)?.fileSync?.autoSaveDir).toBe('/home/me/Received');
    expect(row()).toHaveTextContent('/home/me/Received');
    expect(row()).toHaveAttribute('title', '/home/me/Received');

    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Reset to default' }));
    });
    expect(services.saves.at(-1)?.fileSync?.autoSaveDir).toBe('');
    expect(row()).toHaveTextContent('Managed storage (default)');
  });

  it('a failing picker is only logged and the buttons come back', async () => {
    shell.answers.pick_directory = () => {
      throw new Error('no portal');
    };
    const { services } = await renderSettings(<SyncSection />);
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Choose folder' }));
    });
    expect(services.saves).toEqual([]);
    expect(screen.getByRole('button', { name: 'Choose folder' })).toBeEnabled();
  });

  it('is disabled while file sync is off', async () => {
    const record = baseSettings();
    record.fileSync = { ...record.fileSync, fileSyncEnabled: false, autoSaveDir: '/srv/files' };
    await renderSettings(<SyncSection />, record);
    expect(screen.getByRole('button', { name: 'Choose folder' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Reset to default' })).toBeDisabled();
  });
});
