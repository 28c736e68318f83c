/* global document, requestAnimationFrame, MutationObserver -- evaluated inside the page */
// Every dialog of the pages from the keyboard, in the light and the dark theme, with the pages'
// animations on: opened from the control that opens it, it takes the focus where it should; closed
// in each way it can be, it gives the focus back to that control (or, where that went with the
// dialog, to the nearest place left), never to the page body. Open or closed is judged once the
// dialogs have stopped moving, so a dialog on its way out is never taken for one that stayed.
// A listing of the sources checks that the table visits every dialog the pages use.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { baseShellCommands, shellWebviewInitScript, SMOOTH_EFFECTS, UNLOCKED_CONTENT } from '../browser.mjs';
import { LOCAL, member, seedSpaceMember, trusted } from '../device-fixtures.mjs';
import { standInEntry as entry } from '../history-fixtures.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';

const SRC = fileURLToPath(new URL('../../src/', import.meta.url));
const THEMES = ['light', 'dark'];
const MINUTE = 60_000;
const RELEASE = {
  version: '0.2.0',
  currentVersion: '0.1.0',
  body: '## What is new\n- Faster search',
  date: null,
};
const BACKUP = {
  id: 'backup-1',
  createdAtMs: Date.UTC(2026, 0, 5, 9, 30),
  sourceProduct: '0.0.9',
  sourceEngine: null,
  targetProduct: '0.1.0',
  targetEngine: '0.1.0',
  sizeBytes: 4096,
};
const PHONE = {
  deviceId: 'phone-77',
  label: 'Anna’s phone',
  username: 'anna_phone',
  clientType: 'ios_shortcut',
  createdAtMs: Date.UTC(2026, 0, 5),
  lastSeenAtMs: null,
};
const CONFIG_PREVIEW = {
  appVersion: '0.1.0',
  sourceMode: 'installed',
  deviceFingerprint: 'a1b2c3d4',
};

/**
 * Dialogs the browser table cannot reach because no page mounts them: each is visited by the
 * component tests named here instead, and the listing test checks that no page imports it.
 */
const VISITED_IN_COMPONENT_TESTS = {
  'components/ui/sidebar.tsx: Sheet': {
    module: '@/components/ui/sidebar',
    test: 'components/ui/dialog-focus.test.tsx',
    mark: 'the sidebar kit on a narrow window',
  },
};

/** Every `<Dialog`, `<AlertDialog` and `<Sheet` in the pages' sources, as "file: Kind" (" #2" for a second one). */
async function dialogUsesInSource() {
  const uses = [];
  const files = (await readdir(SRC, { recursive: true })).filter(
    (file) => file.endsWith('.tsx') && !file.endsWith('.test.tsx'),
  );
  for (const file of files.sort()) {
    const text = await readFile(join(SRC, file), 'utf8');
    const seen = {};
    for (const [, kind] of text.matchAll(/<(Dialog|AlertDialog|Sheet)(?=[\s/>])/g)) {
      seen[kind] = (seen[kind] ?? 0) + 1;
      uses.push(`${file.split('\\').join('/')}: ${kind}${seen[kind] > 1 ? ` #${seen[kind]}` : ''}`);
    }
  }
  return uses;
}

/** Where the focus is: inside which dialog, on which marked element, in the main landmark, or on the body. */
function focusState(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    const dialog = active?.closest('[role="dialog"], [role="alertdialog"]');
    return {
      onBody: !active || active === document.body || active === document.documentElement,
      onOpener: active?.hasAttribute('data-test-opener') ?? false,
      onMain: active?.id === 'zq-main',
      inDialog: !!dialog,
      onDialogFrame: active === dialog,
      inSettings: !!active?.closest('[data-testid="settings-section"]'),
      onCard: !!active?.closest('[data-testid="history-card"]'),
      isCancel: active?.hasAttribute('data-dialog-cancel') ?? false,
      isText: active?.hasAttribute('data-dialog-text') ?? false,
      tag: active?.tagName.toLowerCase() ?? null,
      role: active?.getAttribute('role') ?? null,
      label: active?.getAttribute('aria-label') ?? active?.textContent?.trim().slice(0, 40) ?? null,
    };
  });
}

/** Waits for the focus to satisfy `want` and fails with where it is instead. */
async function focusLands(page, want, what) {
  const deadline = Date.now() + 10_000;
  let state;
  do {
    state = await focusState(page);
    if (want(state)) return state;
    // The next frame: focus moves with the page's own updates.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  } while (Date.now() < deadline);
  assert.fail(`${what}: the focus is on ${JSON.stringify(state)}`);
}

/**
 * Resolves once the dialogs and their backdrops have not moved for four frames in a row: an
 * opening or closing animation under way has ended (a closing dialog is then gone).
 */
async function dialogsStill(page) {
  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        let quiet = 0;
        let frames = 0;
        const observer = new MutationObserver(() => {
          quiet = 0;
        });
        const watch = () => {
          for (const layer of document.querySelectorAll('.zq-modal-layer'))
            observer.observe(layer, {
              subtree: true,
              attributes: true,
              attributeFilter: ['style', 'data-state'],
            });
        };
        watch();
        const tick = () =>
          requestAnimationFrame(() => {
            frames += 1;
            watch();
            if (++quiet >= 4) {
              observer.disconnect();
              resolve(undefined);
            } else if (frames > 1200) {
              observer.disconnect();
              reject(new Error('the dialogs never stopped moving'));
            } else tick();
          });
        tick();
      }),
  );
}

/**
 * Marks the dialog open now (the innermost, when one is opened from another) for `stillOpen` and
 * `closedFor`; a dialog it was opened from is marked "outer".
 */
async function markOpenDialog(page, role) {
  const dialog = page.locator(`[role="${role}"]:not([data-test-dialog])`).last();
  await dialog.waitFor({ timeout: 15_000 });
  await dialog.evaluate((element) => element.setAttribute('data-test-dialog', ''));
  await dialogsStill(page);
  return page.locator('[data-test-dialog]').last();
}

/** After a key that must change nothing: once everything has stopped moving, the dialog is still there and open. */
async function stillOpen(page, dialog, what) {
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
  await dialogsStill(page);
  const state = await dialog.evaluate((element) => ({
    connected: element.isConnected,
    state: element.getAttribute('data-state'),
  }));
  assert.deepEqual(state, { connected: true, state: 'open' }, `${what}: the dialog closed`);
}

/** Waits until the marked dialog has left the page (its closing animation over). */
async function closedFor(page, what) {
  try {
    await page.waitForFunction(() => !document.querySelector('[data-test-dialog=""]'), undefined, {
      timeout: 15_000,
    });
  } catch {
    assert.fail(`${what}: the dialog never left the page`);
  }
  await dialogsStill(page);
}

const settingsSection = (name) => async (page) => {
  await page.getByRole('navigation', { name: 'Settings' }).getByRole('button', { name }).click();
  await page.locator('[data-testid="settings-page"] h1', { hasText: name }).waitFor({ timeout: 15_000 });
};

/** The Update Channel select, its list opened from the keyboard and "Alpha" chosen with `key`. */
async function chooseAlpha(page, key = 'Enter') {
  await page.getByRole('combobox', { name: 'Update Channel' }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('option', { name: 'Alpha' }).waitFor();
  await page.keyboard.press('End');
  await page.waitForFunction(
    () =>
      document.activeElement?.getAttribute('role') === 'option' &&
      document.activeElement.textContent === 'Alpha',
  );
  await page.keyboard.press(key);
}

/** The lists, sections and landmarks a keyboard user is put back into when the opener is gone. */
const HOLDER =
  'ul, ol, [role="list"], [role="listbox"], [role="grid"], [role="tablist"], [role="tabpanel"], ' +
  'section, form, fieldset, [role="region"], [role="group"], [data-history-list-focus], main';

/** After a delete, the entry's card is gone: the focus goes on to the next card. */
const NEXT_CARD = (state) => state.onCard;
/**
 * The opener went with what the dialog removed (a device, a phone, the lock): the focus goes to the
 * nearest list or section left, the main landmark when none is (checked by the table itself).
 */
const SOMEWHERE_NEAR = (state) => !state.onBody && !state.inDialog;

/** An alert dialog named by its title and described by its text. */
async function announced(dialog, name, description) {
  const named = await dialog.evaluate((element) => {
    const text = (attribute) =>
      (element.getAttribute(attribute) ?? '')
        .split(' ')
        .map((id) => document.getElementById(id)?.textContent ?? '')
        .join(' ');
    return { name: text('aria-labelledby'), description: text('aria-describedby') };
  });
  assert.equal(named.name, name);
  assert.match(named.description, description);
}

/** The table, as the sources name the dialogs it visits: see the head of each entry. */
const DIALOGS = [
  {
    name: 'History: delete confirmation, from the action bar',
    uses: ['components/history/DeleteConfirmDialog.tsx: AlertDialog'],
    path: '/history',
    opener: (page) => page.locator('[data-testid="clipboard-action-bar"] [data-action="delete"]:enabled'),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', /^Cancel/, { by: /^Delete/, lands: NEXT_CARD }],
  },
  {
    name: 'History: delete confirmation, from a card menu',
    uses: ['components/history/DeleteConfirmDialog.tsx: AlertDialog'],
    path: '/history',
    opener: (page) => page.locator('[data-testid="history-card"][data-entry-id="d-2"]'),
    // The card's menu from the keyboard, its last item ("Delete") chosen with Enter.
    open: async (page) => {
      await page.keyboard.press('Shift+F10');
      await page.getByRole('menu').waitFor();
      await page.keyboard.press('End');
      await page.waitForFunction(() => document.activeElement?.textContent?.startsWith('Delete'));
      await page.keyboard.press('Enter');
    },
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', /^Cancel/, { by: /^Delete/, lands: NEXT_CARD }],
  },
  {
    name: 'Devices: unpair',
    uses: ['components/device/DeviceList.tsx: AlertDialog'],
    path: '/devices',
    setUp: (page) => page.getByTestId('peer-row-laptop-0002').click(),
    opener: (page) => page.getByRole('button', { name: 'Unpair', exact: true }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel', { by: 'Unpair', lands: SOMEWHERE_NEAR }],
  },
  {
    name: 'Devices: invite a device',
    uses: ['components/device/AddDeviceDialog.tsx: Dialog'],
    path: '/devices',
    opener: (page) => page.getByRole('button', { name: 'Invite Device' }).first(),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    // It cannot be closed while the invitation is being made; its Close button shows once it can.
    closable: (open) => open.getByRole('button', { name: 'Close' }).waitFor(),
    closes: ['Escape', 'Close', 'Cancel'],
  },
  {
    name: 'Devices: join another space',
    uses: ['components/device/SwitchSpaceDialog.tsx: Dialog'],
    path: '/devices',
    setUp: (page) => page.getByTestId('local-row').click(),
    opener: (page) => page.getByRole('button', { name: 'Join another space' }),
    role: 'dialog',
    // The invitation code, focused first.
    onOpen: (state) => state.inDialog && state.tag === 'input',
    closes: ['Escape', 'Close', 'outside', 'Cancel'],
  },
  {
    name: 'Devices: rebuild space',
    uses: ['components/device/RebuildSpaceDialog.tsx: Dialog'],
    path: '/devices',
    setUp: (page) => page.getByTestId('local-row').click(),
    opener: (page) => page.getByRole('button', { name: 'Rebuild space' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    closes: ['Escape', 'Close', 'outside', 'Cancel'],
  },
  {
    name: 'Devices: connect a phone',
    uses: ['components/device/ConnectMobileDialog.tsx: Dialog'],
    path: '/devices',
    opener: (page) => page.getByRole('button', { name: 'Connect phone' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog,
    closes: ['Escape', 'Close', 'Cancel'],
  },
  {
    name: 'Devices: mobile sync settings',
    uses: ['components/device/MobileSyncSettingsDialog.tsx: Dialog'],
    path: '/devices',
    phones: true,
    opener: (page) => page.getByRole('button', { name: 'Configure', exact: true }),
    role: 'dialog',
    onOpen: (state) => state.inDialog && !state.onDialogFrame,
    closes: ['Escape', 'Close', 'outside', 'Done'],
  },
  {
    name: 'Devices: mobile sync settings opened from "Connect phone"',
    uses: ['components/device/MobileSyncSettingsDialog.tsx: Dialog'],
    path: '/devices',
    phones: true,
    // The listener failed to start, so the phone dialog offers "Configure".
    listenerError: 'address already in use',
    // "Configure" closes the phone dialog and opens the settings: the focus comes back to the
    // button that opened the first.
    opener: (page) => page.getByRole('button', { name: 'Connect phone' }),
    open: async (page) => {
      await page.keyboard.press('Enter');
      const connect = page.getByRole('dialog');
      await connect.getByRole('button', { name: 'Configure' }).focus();
      await page.keyboard.press('Enter');
      await page.getByTestId('mobile-settings').waitFor();
      // Judged once the phone dialog has left the page.
      await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1, undefined, {
        timeout: 15_000,
      });
    },
    role: 'dialog',
    onOpen: (state) => state.inDialog && !state.onDialogFrame,
    closes: ['Escape', 'Done'],
  },
  {
    name: 'Devices: LAN listener warning, inside the mobile sync settings',
    uses: ['components/device/MobileSyncSettingsDialog.tsx: AlertDialog'],
    path: '/devices',
    phones: true,
    setUp: async (page) => {
      await page.getByRole('button', { name: 'Configure', exact: true }).click();
      const settings = page.getByRole('dialog');
      await settings.waitFor();
      await settings.evaluate((element) => element.setAttribute('data-test-dialog', 'outer'));
      await page.waitForFunction(
        () => document.querySelector('[role="switch"][aria-label="LAN listener"]')?.disabled === false,
      );
    },
    opener: (page) => page.getByRole('switch', { name: 'LAN listener' }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel', 'I understand'],
  },
  {
    name: 'Devices: revoke a phone',
    uses: ['pages/DevicesPage/DevicesPage.tsx: AlertDialog'],
    path: '/devices',
    phones: true,
    setUp: (page) => page.getByTestId(`mobile-row-${PHONE.deviceId}`).click(),
    opener: (page) => page.getByRole('button', { name: 'Revoke', exact: true }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel', { by: 'Revoke', lands: SOMEWHERE_NEAR }],
  },
  {
    name: 'Devices: a device-group decision that arrives while the user is on the page',
    uses: ['components/device/DeviceTrustDialogHost.tsx: Dialog'],
    path: '/devices',
    opener: (page) => page.getByRole('button', { name: 'Invite Device' }).first(),
    // The daemon raises the decision; nothing on the page opens it.
    open: async (page, { daemon }) => {
      await daemon.setData('deviceGroups.issues', [decision()]);
      await daemon.pushEvent('device-trust', 'device-trust.changed', {});
    },
    role: 'dialog',
    onOpen: (state) => state.inDialog && !state.onDialogFrame,
    // A decision cannot be put off: Escape changes nothing; it ends once decided.
    refuses: ['Escape'],
    closes: [
      async (page, dialog) => {
        const choice = dialog.getByRole('radio', { name: /Stay in the current device group/ });
        await choice.focus();
        await page.keyboard.press('Space');
        await dialog.getByRole('button', { name: 'Stay in the current device group' }).focus();
        await page.keyboard.press('Enter');
        await dialog.getByRole('button', { name: 'Done' }).focus();
        await page.keyboard.press('Enter');
      },
    ],
  },
  {
    name: 'Settings, General: debug mode',
    uses: ['components/setting/LogsSettings.tsx: AlertDialog'],
    path: '/settings',
    opener: (page) => page.getByRole('switch', { name: 'Debug mode' }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel'],
  },
  {
    name: 'Settings, Security & Privacy: passphrase',
    uses: ['components/setting/ChangePassphraseDialog.tsx: Dialog'],
    path: '/settings',
    // The passphrase is changed only on the space's one active device.
    soleDevice: true,
    setUp: settingsSection('Security & Privacy'),
    opener: (page) => page.getByRole('button', { name: 'Reset', exact: true }),
    role: 'dialog',
    // Its first field, focused at once.
    onOpen: (state) => state.inDialog && state.tag === 'input',
    closes: ['Escape', 'Close', 'outside', 'Cancel'],
  },
  {
    name: 'Settings, Storage: clear all history',
    uses: ['components/setting/storage/ClearHistoryDialog.tsx: AlertDialog'],
    path: '/settings',
    setUp: settingsSection('Storage'),
    opener: (page) => page.getByRole('button', { name: 'Clear all' }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', /^Cancel/, { by: /^Clear history/, lands: SOMEWHERE_NEAR }],
  },
  {
    name: 'Settings, Storage: delete an upgrade backup',
    uses: ['components/setting/storage/UpgradeBackupGroup.tsx: AlertDialog'],
    path: '/settings',
    setUp: settingsSection('Storage'),
    opener: (page) => page.getByRole('button', { name: /^Delete backup/ }),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: [
      'Escape',
      'Cancel',
      { by: 'Delete backup', lands: (state) => state.inSettings && !state.onMain },
    ],
  },
  {
    name: 'Settings, Storage: the passphrase of a configuration bundle',
    uses: ['components/setting/storage/ConfigBackupGroup.tsx: Dialog'],
    path: '/settings',
    setUp: settingsSection('Storage'),
    opener: (page) => page.getByRole('button', { name: 'Import config…' }),
    role: 'dialog',
    // The passphrase field, focused at once.
    onOpen: (state) => state.inDialog && state.tag === 'input',
    closes: ['Escape', 'Close', 'outside', 'Cancel'],
  },
  {
    name: 'Settings, Storage: taking over a configuration bundle',
    uses: ['components/setting/storage/ConfigBackupGroup.tsx: AlertDialog'],
    path: '/settings',
    setUp: settingsSection('Storage'),
    // Opened from the passphrase dialog, which closes as it opens: the focus comes back to Import.
    opener: (page) => page.getByRole('button', { name: 'Import config…' }),
    open: async (page) => {
      await page.keyboard.press('Enter');
      await page.getByRole('dialog').getByRole('textbox').waitFor();
      await page.keyboard.type('bundle passphrase');
      await page.keyboard.press('Enter');
      // Judged once the passphrase dialog has left the page (hidden from the accessibility tree
      // behind the confirmation, it is looked for by its role attribute).
      await page.locator('[role="dialog"]').waitFor({ state: 'detached', timeout: 15_000 });
    },
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel'],
  },
  {
    name: 'Settings, About: switching to the alpha channel',
    uses: ['components/setting/UpdatePreferencesGroup.tsx: AlertDialog'],
    path: '/settings',
    setUp: settingsSection('About'),
    opener: (page) => page.getByRole('combobox', { name: 'Update Channel' }),
    open: (page) => chooseAlpha(page),
    role: 'alertdialog',
    onOpen: (state) => state.isCancel,
    closes: ['Escape', 'Cancel'],
  },
  {
    name: 'Settings, About: the update dialog',
    uses: ['components/update/UpdateDialog.tsx: Dialog'],
    path: '/settings',
    release: true,
    setUp: settingsSection('About'),
    opener: (page) => page.getByRole('button', { name: 'Check for updates' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog && !state.onDialogFrame,
    closes: ['Escape', 'Close', 'outside', 'Later'],
  },
  {
    name: 'Settings, About: the package manager dialog',
    uses: ['components/update/PackageManagerUpdateDialog.tsx: Dialog'],
    path: '/settings',
    release: true,
    installKind: 'deb',
    setUp: settingsSection('About'),
    opener: (page) => page.getByRole('button', { name: 'Check for updates' }),
    role: 'dialog',
    onOpen: (state) => state.inDialog && !state.onDialogFrame,
    closes: ['Escape', 'Close', 'outside', 'Got it'],
  },
  {
    name: 'Lock: reset the space',
    uses: ['components/security/FactoryResetDialog.tsx: AlertDialog'],
    path: '/',
    locked: true,
    opener: (page) => page.getByRole('button', { name: /Forgot your passphrase/ }),
    role: 'alertdialog',
    // The confirmation field, focused at once.
    onOpen: (state) => state.inDialog && state.tag === 'input',
    closes: [
      'Escape',
      'Cancel',
      {
        // Reset: the space is gone, and with it the lock and its link.
        by: async (page, dialog) => {
          await page.keyboard.type('RESET');
          await dialog.getByRole('button', { name: 'Reset', exact: true }).focus();
          await page.keyboard.press('Enter');
        },
        lands: SOMEWHERE_NEAR,
      },
    ],
  },
  {
    name: 'Start-up: the re-pairing notice',
    uses: ['components/device/RePairingNotice.tsx: AlertDialog'],
    path: '/history',
    rePairing: true,
    // Shown as the page starts: nothing had the focus, so it ends in the main landmark.
    opener: null,
    role: 'alertdialog',
    onOpen: (state) => state.isText,
    whileOpen: (page, open) => announced(open, 'Re-pair your devices', /no longer sync/),
    refuses: ['Enter', 'Escape'],
    closes: ["Don't show again"],
    returnsTo: (state) => state.onMain,
  },
  {
    name: 'Start-up: the re-pairing notice, on to the devices',
    uses: ['components/device/RePairingNotice.tsx: AlertDialog'],
    path: '/history',
    rePairing: true,
    opener: null,
    role: 'alertdialog',
    onOpen: (state) => state.isText,
    refuses: ['Space'],
    closes: ['Open device management'],
    returnsTo: (state) => state.onMain,
    after: (page) => page.getByTestId('devices-page').waitFor(),
  },
  {
    name: 'Start-up: the first-run notice',
    uses: ['components/setting/TelemetryNotice.tsx: AlertDialog'],
    path: '/history',
    notice: true,
    opener: null,
    role: 'alertdialog',
    onOpen: (state) => state.isText,
    whileOpen: async (page, open) => {
      await announced(open, 'Help improve Morvessa', /anonymous diagnostics/);
      await page.keyboard.press('Tab');
      const tabbed = await focusLands(page, (state) => !state.isText, 'the first-run notice, after Tab');
      assert.equal(tabbed.inDialog, true, `Tab left the notice for ${tabbed.label}`);
    },
    refuses: ['Enter', 'Escape'],
    closes: ['OK'],
    returnsTo: (state) => state.onMain,
  },
  {
    name: 'Start-up: the first-run notice, declined',
    uses: ['components/setting/TelemetryNotice.tsx: AlertDialog'],
    path: '/history',
    notice: true,
    opener: null,
    role: 'alertdialog',
    onOpen: (state) => state.isText,
    closes: ['Disable'],
    returnsTo: (state) => state.onMain,
  },
];

/** A device-group decision as the daemon raises it: stay in the current group, or another. */
function decision() {
  const impact = {
    localDeviceOutcome: 'kept',
    syncScopeDeviceIds: [],
    pausedDeviceIds: [],
    requiresRejoinDeviceIds: [],
    pendingConfirmationDeviceIds: [],
  };
  return {
    issueId: 'first',
    reason: {
      kind: 'different_removals',
      detailsComplete: true,
      changes: [
        {
          actor: { deviceId: LOCAL, displayName: 'Desk' },
          target: { deviceId: 'phone-0003', displayName: null },
          kind: 'removed_device',
          side: 'local',
        },
      ],
      decisions: [],
    },
    choices: [
      {
        choiceId: 'stay',
        memberDeviceIds: [LOCAL, 'laptop-0002'],
        membersComplete: true,
        isCurrentGroup: true,
        requiresRePairing: false,
        impact,
      },
      {
        choiceId: 'other',
        memberDeviceIds: [LOCAL, 'laptop-0002', 'phone-0003'],
        membersComplete: false,
        isCurrentGroup: false,
        requiresRePairing: false,
        impact: null,
      },
    ],
  };
}

test('the keyboard table visits every dialog the pages use', async () => {
  const inSource = await dialogUsesInSource();
  const visited = new Set([
    ...DIALOGS.flatMap((dialog) => dialog.uses),
    ...Object.keys(VISITED_IN_COMPONENT_TESTS),
  ]);
  assert.deepEqual(
    inSource.filter((use) => !visited.has(use)),
    [],
    'dialogs in the sources that the table does not visit',
  );
  assert.deepEqual(
    [...visited].filter((use) => !inSource.includes(use)),
    [],
    'table entries that name no dialog in the sources',
  );
  const sources = (await readdir(SRC, { recursive: true })).filter(
    (file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file),
  );
  for (const [use, { module, test: file, mark }] of Object.entries(VISITED_IN_COMPONENT_TESTS)) {
    const own = use.split(':')[0];
    // Imported by its alias or by any relative path that ends in the module's own name.
    const imports = new RegExp(`(from|import\\()\\s*'(${module}|\\.{1,2}/[^']*${module.split('/').pop()})'`);
    const importers = [];
    for (const source of sources) {
      if (source !== own && imports.test(await readFile(join(SRC, source), 'utf8'))) importers.push(source);
    }
    assert.deepEqual(importers, [], `${use} is mounted by a page now: visit it in the browser table`);
    assert.ok((await readFile(join(SRC, file), 'utf8')).includes(mark), `${file} visits ${use}`);
  }
});

describe(
  'dialogs from the keyboard, light and dark, against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });
    after(() => closePageRig({ shim, daemon, browser }));

    async function useTheme(theme, dialog = {}) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US', theme, updateChannel: null },
      });
      await seedSpaceMember(
        daemon,
        dialog.soleDevice
          ? { pairedDevices: [member(LOCAL, 'Desk', true)], devices: [trusted(LOCAL, 'Desk')] }
          : {
              pairedDevices: [member(LOCAL, 'Desk', true), member('laptop-0002', 'Laptop', true)],
              devices: [trusted(LOCAL, 'Desk'), trusted('laptop-0002', 'Laptop')],
            },
      );
      await daemon.setData('setup.state', {
        hasCompleted: true,
        currentInvitation: null,
        deviceName: 'Desk',
        rePairingRequired: !!dialog.rePairing,
      });
      await daemon.setData('encryption.state', { initialized: true, sessionReady: !dialog.locked });
      await daemon.setData('deviceGroups.issues', []);
      await daemon.setData('storage.upgradeBackups', [BACKUP]);
      await daemon.setData('mobileSync.devices', dialog.phones ? [PHONE] : []);
      await daemon.setData('mobileSync.settings', {
        enabled: !!dialog.phones,
        lanListenEnabled: !!dialog.listenerError,
        lanAdvertiseIp: null,
        lanPort: null,
        lanListenerError: dialog.listenerError ?? null,
        lanAdvertiseBaseUrl: null,
        shortcutInstallMethods: [],
      });
      const now = Date.now();
      await daemon.setData('clipboard.entries', [
        entry({ id: 'd-1', text: 'first entry', activeTime: now - MINUTE }),
        entry({ id: 'd-2', text: 'second entry', activeTime: now - 2 * MINUTE }),
      ]);
      shim.setCommands({
        set_tray_language: null,
        ...baseShellCommands(daemon),
        ...UNLOCKED_CONTENT,
        unlock_content_from_keyring: !dialog.locked,
        ...(dialog.locked ? { get_content_unlocked: false } : {}),
        get_visual_effects: SMOOTH_EFFECTS,
        report_visual_effects_environment: SMOOTH_EFFECTS,
        get_install_kind: dialog.installKind ?? 'appimage',
        check_for_update: () => {
          const found = dialog.release ? RELEASE : null;
          if (found) shim.emitEvent('update-available', found);
          return found;
        },
        pick_config_bundle_path: '/home/user/desk.zqconfig',
        preview_config_import: CONFIG_PREVIEW,
        'plugin:app|version': '0.1.0',
        'plugin:event|emit': null,
        'plugin:opener|open_url': null,
        'plugin:notification|is_permission_granted': false,
        'plugin:window|minimize': null,
        'plugin:window|close': null,
        'plugin:window|show': null,
        'plugin:window|unminimize': null,
        'plugin:window|set_focus': null,
        open_data_directory: null,
        open_logs_directory: null,
      });
    }

    async function newPage(theme, { notice = false } = {}) {
      const context = await browser.browser.newContext({
        viewport: { width: 1100, height: 760 },
        colorScheme: theme,
      });
      await context.addInitScript(
        shellWebviewInitScript({
          localStorage: { 'morvessa.language': 'en-US' },
          telemetryNoticeAnswered: !notice,
        }),
      );
      return { context, page: await context.newPage() };
    }

    /** Opens the page at the dialog's place, in the theme, with its animations on. */
    async function pageFor(theme, dialog) {
      await useTheme(theme, dialog);
      const opened = await newPage(theme, dialog);
      const { page } = opened;
      await page.goto(`${shim.origin}${dialog.path}`);
      await page.waitForFunction(
        (want) =>
          document.documentElement.classList.contains(want) &&
          document.documentElement.getAttribute('data-zq-reduce-motion') !== 'true',
        theme,
        { timeout: 15_000 },
      );
      return opened;
    }

    /** Closes the dialog one way: a key, a press outside it, one of its buttons, or the entry's own steps. */
    async function closeWith(page, dialog, close) {
      if (typeof close === 'function') return close(page, dialog);
      if (close === 'Escape') return page.keyboard.press('Escape');
      // A press on the backdrop, away from the dialog and the window's title bar.
      if (close === 'outside') return page.mouse.click(12, 740);
      await dialog.getByRole('button', { name: close, exact: typeof close === 'string' }).focus();
      await page.keyboard.press('Enter');
    }

    const wayName = (way) => (typeof way === 'function' ? 'its answer' : String(way));

    for (const theme of THEMES) {
      for (const dialog of DIALOGS) {
        test(`${theme}: ${dialog.name} takes the focus and gives it back`, async () => {
          const { context, page } = await pageFor(theme, dialog);
          try {
            await dialog.setUp?.(page);
            for (const way of dialog.closes) {
              const { by: close, lands = dialog.returnsTo ?? ((state) => state.onOpener) } =
                typeof way === 'object' && !(way instanceof RegExp) ? way : { by: way };
              if (dialog.opener) {
                const opener = dialog.opener(page);
                await opener.waitFor({ timeout: 15_000 });
                await page.waitForFunction(
                  (element) => !element.disabled && !element.closest('[aria-busy="true"]'),
                  await opener.elementHandle(),
                );
                await opener.evaluate((element, holder) => {
                  element.setAttribute('data-test-opener', '');
                  for (let node = element.parentElement; node; node = node.parentElement)
                    if (node.matches(holder) && node.id !== 'zq-main')
                      node.setAttribute('data-test-holder', '');
                }, HOLDER);
                await opener.focus();
                if (dialog.open) await dialog.open(page, { daemon, shim });
                else await page.keyboard.press('Enter');
              }
              const open = await markOpenDialog(page, dialog.role);
              const what = `${dialog.name}, closed with ${wayName(close)}`;
              await focusLands(
                page,
                (state) => state.inDialog && dialog.onOpen(state),
                `${what}, on opening`,
              );
              await dialog.closable?.(open);
              for (const key of dialog.refuses ?? []) {
                await page.keyboard.press(key);
                await stillOpen(page, open, `${dialog.name}, after ${key}`);
                await focusLands(
                  page,
                  (state) => state.inDialog && dialog.onOpen(state),
                  `${dialog.name}, after ${key}`,
                );
              }
              await dialog.whileOpen?.(page, open);
              await closeWith(page, open, close);
              await closedFor(page, what);
              await dialog.after?.(page);
              const landed = await focusLands(page, lands, what);
              assert.equal(landed.onBody, false, `${what}: the focus is on the body`);
              if (landed.onMain)
                assert.equal(
                  await page.locator('[data-test-holder]').count(),
                  0,
                  `${what}: the focus went to the main landmark while a list or section that held the opener is still there`,
                );
              if (!dialog.opener) break;
            }
          } finally {
            await context.close();
          }
        });
      }

      test(`${theme}: Alpha in Update Channel, chosen with Enter or Space, is asked about and saved from the keyboard`, async () => {
        const about = { path: '/settings' };
        const { context, page } = await pageFor(theme, about);
        try {
          await settingsSection('About')(page);
          const select = page.getByRole('combobox', { name: 'Update Channel' });
          await page.waitForFunction(
            () =>
              document.querySelector('[role="combobox"][aria-label="Update Channel"]')?.disabled === false,
          );
          await select.evaluate((element) => element.setAttribute('data-test-opener', ''));
          const onSelect = (what) =>
            focusLands(page, (state) => state.onOpener && state.role === 'combobox', what);

          for (const [key, close] of [
            ['Enter', 'Escape'],
            ['Space', 'Cancel'],
          ]) {
            await chooseAlpha(page, key);
            const open = await markOpenDialog(page, 'alertdialog');
            await focusLands(page, (state) => state.inDialog && state.isCancel, `Alpha chosen with ${key}`);
            await stillOpen(page, open, `Alpha chosen with ${key}`);
            if (close === 'Escape') await page.keyboard.press('Escape');
            else await page.keyboard.press('Enter');
            await closedFor(page, `the confirmation, closed with ${close}`);
            await onSelect(`the confirmation, closed with ${close}`);
            assert.equal(await select.innerText(), 'Auto-detect');
          }
          assert.equal((await daemon.getData('settings')).general.updateChannel, null, 'nothing was saved');

          await chooseAlpha(page, 'Enter');
          await markOpenDialog(page, 'alertdialog');
          await focusLands(page, (state) => state.isCancel, 'Alpha chosen again');
          await page.keyboard.press('Tab');
          await focusLands(page, (state) => state.inDialog && state.label === 'Switch', 'Tab from Cancel');
          await page.keyboard.press('Enter');
          await closedFor(page, 'the confirmation, answered with Switch');
          await onSelect('the confirmation, answered with Switch');
          await page.waitForFunction(
            () =>
              document.querySelector('[role="combobox"][aria-label="Update Channel"]')?.textContent ===
              'Alpha',
          );
          const deadline = Date.now() + 10_000;
          while ((await daemon.getData('settings')).general.updateChannel !== 'alpha') {
            assert.ok(Date.now() < deadline, 'alpha was never saved');
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
        } finally {
          await context.close();
        }
      });
    }
  },
);
