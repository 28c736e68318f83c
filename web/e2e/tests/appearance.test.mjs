/* global document -- evaluated inside the page */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import {
  NO_DESKTOP_THEME,
  settledScreenshot,
  shellWebviewInitScript,
  baseShellCommands,
  UNLOCKED_CONTENT,
} from '../browser.mjs';
import { standInDaemonAvailable } from '../stand-in-daemon.mjs';
import { closePageRig, startPageRig } from '../page-rig.mjs';

const ZINC_DARK_BACKGROUND = 'oklch(0.21 0.006 285.885)';

/** The shell's visual-effects service, as far as the pages can tell. */
function fakeEffects() {
  const state = {
    sessionId: '6f1c2a8e-0000-4000-8000-00000000e2e0',
    revision: 3,
    mode: 'auto',
    autoForSession: 'effects',
    nextAuto: null,
    motion: null,
    persistence: 'saved',
  };
  const snapshot = () => {
    const systemMotion = state.motion ?? 'unknown';
    const lowEffects =
      state.mode === 'effects'
        ? false
        : state.mode === 'smooth'
          ? true
          : systemMotion === 'allow'
            ? state.autoForSession === 'smooth'
            : true;
    const allow = systemMotion === 'allow';
    return {
      sessionId: state.sessionId,
      revision: state.revision,
      mode: state.mode,
      autoForSession: state.autoForSession,
      nextAuto: state.nextAuto,
      systemMotion,
      reduceMotion: allow ? lowEffects : true,
      lowEffects,
      reason: allow ? (state.mode === 'auto' ? 'hardware' : 'manual') : 'system',
      persistence: state.persistence,
    };
  };
  return {
    state,
    snapshot,
    commands: {
      get_visual_effects: () => snapshot(),
      set_visual_effects_mode: ({ mode }) => {
        if (mode !== state.mode) state.revision += 1;
        state.mode = mode;
        state.revision += 1;
        return snapshot();
      },
      report_visual_effects_environment: ({ sessionId, systemMotion }) => {
        if (sessionId === state.sessionId && state.motion !== systemMotion) {
          state.motion = systemMotion;
          state.revision += 1;
        }
        return snapshot();
      },
      begin_visual_effects_sample: null,
    },
  };
}

describe(
  'appearance settings against the stand-in daemon',
  { skip: !standInDaemonAvailable() && 'build/bin/dezuvov is not built' },
  () => {
    let shim;
    let daemon;
    let browser;
    let effects;
    let baseCommands;

    before(async () => {
      ({ shim, daemon, browser } = await startPageRig());
    });

    after(() => closePageRig({ shim, daemon, browser }));

    beforeEach(async () => {
      await daemon.setData('encryption.state', { initialized: true, sessionReady: true });
      await daemon.setData('lifecycle', { state: 'Ready', pendingReason: null, retries: 0, ready: false });
      await fetch(`${daemon.baseUrl}/__control/scripts/clear`, { method: 'POST' });
      effects = fakeEffects();
      baseCommands = {
        ...baseShellCommands(daemon, { developmentMode: true }),
        unlock_content_from_keyring: true,
        ...UNLOCKED_CONTENT,
        set_tray_language: null,
        restart_daemon: null,
        'plugin:event|emit': null,
        'plugin:window|set_zoom': null,
        get_desktop_theme: NO_DESKTOP_THEME,
        update_autostart: null,
        ...effects.commands,
      };
      shim.setCommands(baseCommands);
    });

    async function setGeneral(fields) {
      const settings = await daemon.getData('settings');
      await daemon.setData('settings', {
        ...settings,
        general: { ...settings.general, language: 'en-US', ...fields },
      });
    }

    const general = async () => (await daemon.getData('settings')).general;

    async function waitUntil(check, timeoutMs = 5_000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        if (await check()) return;
        if (Date.now() > deadline) throw new Error('condition not met in time');
        await new Promise((resolve) => setImmediate(resolve));
      }
    }

    async function openAppearance({ reducedMotion = 'no-preference', category = 'Appearance' } = {}) {
      const context = await browser.browser.newContext({
        viewport: { width: 1100, height: 900 },
        reducedMotion,
        colorScheme: 'light',
      });
      await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(`${shim.origin}/settings`);
      await page.getByTestId('settings-page').waitFor({ timeout: 15_000 });
      await page.getByLabel('Device Name').waitFor();
      const nav = page.getByRole('navigation', { name: 'Settings' });
      await nav.getByRole('button', { name: category }).click();
      return { context, page, errors };
    }

    const root = (page) =>
      page.evaluate(() => ({
        classes: document.documentElement.className,
        theme: document.documentElement.getAttribute('data-theme'),
        background: document.documentElement.style.getPropertyValue('--background'),
        primary: document.documentElement.style.getPropertyValue('--primary'),
        low: document.documentElement.getAttribute('data-zq-low-effects'),
        reduce: document.documentElement.getAttribute('data-zq-reduce-motion'),
      }));

    test('choosing dark saves the theme and colours the page with zinc’s dark palette', async () => {
      await setGeneral({ theme: 'light', themeColor: null, themeColorLight: null, themeColorDark: null });
      const { context, page, errors } = await openAppearance();
      try {
        await page.getByTestId('appearance-section').waitFor();
        await waitUntil(async () => (await root(page)).theme === 'zinc');
        assert.equal(await page.getByText('Follow Omarchy theme').count(), 0);
        await settledScreenshot(page, 'settings-appearance-light');

        await page.getByTestId('theme-choice-dark').click();
        await waitUntil(async () => (await general()).theme === 'dark');
        await waitUntil(async () => (await root(page)).classes.includes('dark'));
        const after = await root(page);
        assert.equal(after.theme, 'zinc');
        assert.equal(after.background, ZINC_DARK_BACKGROUND);
        assert.equal(await page.getByTestId('theme-choice-dark').getAttribute('aria-checked'), 'true');
        await page.getByText('Always use a dark appearance.').waitFor();
        // The reveal plays over 700 ms; the screenshot shows where it ends.
        await page.waitForFunction(() => document.getAnimations().length === 0);
        await settledScreenshot(page, 'settings-appearance-dark');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('a dark palette clears the older shared palette, so light falls back to zinc', async () => {
      await setGeneral({ theme: 'light', themeColor: 'blue', themeColorLight: null, themeColorDark: null });
      const { context, page, errors } = await openAppearance();
      try {
        await waitUntil(async () => (await root(page)).theme === 'blue');
        await page.getByTestId('palette-dark').getByRole('combobox').click();
        await page.getByRole('option', { name: 'Violet' }).click();
        await waitUntil(async () => (await general()).themeColorDark === 'violet');
        const saved = await general();
        assert.equal(saved.themeColor ?? null, null);
        await waitUntil(async () => (await root(page)).theme === 'zinc');
        assert.match(await page.getByTestId('palette-light').innerText(), /Zinc/);
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('custom colours: two digits save nothing, three save an oklch override, reset saves an empty map', async () => {
      await setGeneral({ theme: 'light', themeOverridesLight: {}, themeColorLight: 'zinc' });
      const { context, page, errors } = await openAppearance();
      try {
        await page.getByRole('button', { name: 'Custom colors' }).click();
        const row = page.getByTestId('token-light-primary');
        await row.getByRole('button', { name: 'Accent', exact: true }).click();
        const field = page.getByLabel('Hex color value');
        const puts = async () =>
          (await (await fetch(`${daemon.baseUrl}/__control/requests`)).json()).filter(
            (request) => request.method === 'PUT' && request.path === '/settings',
          ).length;
        const before = await puts();
        await field.fill('#ab');
        assert.equal(await puts(), before);
        await field.fill('#abc');
        await waitUntil(async () => typeof (await general()).themeOverridesLight?.primary === 'string');
        assert.match((await general()).themeOverridesLight.primary, /^oklch\([\d.]+ [\d.]+ [\d.]+\)$/);
        await waitUntil(async () => (await root(page)).primary.startsWith('oklch('));
        await settledScreenshot(page, 'settings-appearance-custom-color');
        await page.keyboard.press('Escape');
        await row.getByRole('button', { name: 'Accent: Reset to preset' }).click();
        await waitUntil(
          async () => Object.keys((await general()).themeOverridesLight ?? { x: 1 }).length === 0,
        );
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    for (const { pace, keyDelayMs, putDelayMs } of [
      { pace: "at a user's pace", keyDelayMs: 180, putDelayMs: 0 },
      { pace: 'quickly', keyDelayMs: 0, putDelayMs: 0 },
      { pace: 'quickly against a slow daemon', keyDelayMs: 25, putDelayMs: 300 },
    ]) {
      test(`a six-digit colour typed key by key ${pace} is the colour saved`, async () => {
        await setGeneral({ theme: 'light', themeOverridesLight: {}, themeColorLight: 'zinc' });
        const { context, page, errors } = await openAppearance();
        try {
          if (putDelayMs > 0) {
            await fetch(`${daemon.baseUrl}/__control/script`, {
              method: 'POST',
              headers: { 'Content-Type': 'application/json' },
              body: JSON.stringify({ path: '/settings', method: 'PUT', delayMs: putDelayMs }),
            });
          }
          await page.getByRole('button', { name: 'Custom colors' }).click();
          const row = page.getByTestId('token-light-primary');
          await row.getByRole('button', { name: 'Accent', exact: true }).click();
          const field = page.getByLabel('Hex color value');
          await field.click();
          await field.press('Control+a');
          await field.press('Backspace');
          await field.pressSequentially('#1e90ff', { delay: keyDelayMs });
          assert.equal(await field.inputValue(), '#1e90ff');
          // "#1e9" was saved on the way; the last save must be the whole colour.
          await waitUntil(
            async () =>
              (await row.getByRole('button', { name: 'Accent', exact: true }).innerText()).includes(
                '#1e90ff',
              ),
            10_000,
          );
          assert.equal(await field.inputValue(), '#1e90ff');
          await page.keyboard.press('Escape');
          await fetch(`${daemon.baseUrl}/__control/scripts/clear`, { method: 'POST' });
          const saved = (await general()).themeOverridesLight.primary;
          // A fresh window shows what the daemon holds, not what the first window remembered.
          const again = await openAppearance();
          try {
            await again.page.getByRole('button', { name: 'Custom colors' }).click();
            const shown = again.page
              .getByTestId('token-light-primary')
              .getByRole('button', { name: 'Accent', exact: true });
            assert.match(await shown.innerText(), /#1e90ff/);
            assert.equal((await general()).themeOverridesLight.primary, saved);
          } finally {
            await again.context.close();
          }
          assert.deepEqual(errors, []);
        } finally {
          await context.close();
        }
      });
    }

    test('emulated reduced motion is reported and switches both root attributes; a stale event is ignored', async () => {
      const { context, page, errors } = await openAppearance({ reducedMotion: 'reduce' });
      try {
        const report = await shim.waitForCall((call) => call.cmd === 'report_visual_effects_environment');
        assert.equal(report.args.systemMotion, 'reduce');
        await waitUntil(async () => (await root(page)).reduce === 'true');
        assert.equal((await root(page)).low, 'true');

        const held = effects.snapshot();
        shim.emitEvent('visual-effects://changed', {
          ...held,
          revision: held.revision - 1,
          reduceMotion: false,
          lowEffects: false,
        });
        // A newer event afterwards proves the stale one had its turn and changed nothing.
        shim.emitEvent('visual-effects://changed', {
          ...held,
          revision: held.revision + 1,
          persistence: 'session_only',
        });
        await page.getByText('Applied for this session, but could not save.', { exact: false }).waitFor();
        assert.equal((await root(page)).reduce, 'true');
        assert.equal((await root(page)).low, 'true');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('smooth mode: choosing effects first with motion allowed turns both switches off', async () => {
      const { context, page, errors } = await openAppearance();
      try {
        await waitUntil(async () => effects.state.motion === 'allow');
        // The group follows the shell's answer, not the click: it is selected once the call
        // returns, and disabled while it runs.
        const choose = async (name) => {
          const radio = page.getByRole('radio', { name });
          await radio.click();
          await waitUntil(() => radio.isChecked(), 15_000);
        };
        await choose('Smooth first');
        await waitUntil(async () => (await root(page)).low === 'true');
        await choose('Effects first');
        await waitUntil(async () => (await root(page)).low === 'false');
        assert.equal((await root(page)).reduce, 'false');
        assert.equal(effects.state.mode, 'effects');
        await page.getByText('Currently prioritizing effects').waitFor();
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });

    test('a failing start-at-login or language save rolls back with a toast', async () => {
      await setGeneral({ autoStart: false, language: 'en-US' });
      shim.setCommands({
        ...baseCommands,
        update_autostart: {
          __error: { code: 'InternalError', message: 'Failed to apply OS autostart: refused' },
        },
      });
      const { context, page, errors } = await openAppearance({ category: 'General' });
      try {
        const autoStart = page.getByRole('switch', { name: 'Launch at startup' });
        assert.equal(await autoStart.getAttribute('aria-checked'), 'false');
        await autoStart.click();
        await page.getByText('Failed to save setting').first().waitFor();
        await waitUntil(async () => (await autoStart.getAttribute('aria-checked')) === 'false');

        await fetch(`${daemon.baseUrl}/__control/script`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ path: '/settings', method: 'PUT', status: 500, times: 1 }),
        });
        const language = page.getByRole('combobox', { name: 'UI language' });
        await language.click();
        await page.getByRole('option', { name: '日本語' }).click();
        await waitUntil(async () => (await language.innerText()).includes('English'));
        assert.equal((await general()).language, 'en-US');
        await settledScreenshot(page, 'settings-general-startup-language');
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  },
);
