import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const ARTIFACTS_DIR = new URL('./artifacts/', import.meta.url).pathname;

export async function launchBrowser() {
  const home = await mkdtemp(join(tmpdir(), 'zq-e2e-home-'));
  await mkdir(ARTIFACTS_DIR, { recursive: true });
  const browser = await chromium.launch({
    executablePath: process.env.ZQ_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
    ],
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_DATA_HOME: join(home, '.local/share'),
    },
  });
  return {
    browser,
    async close() {
      await browser.close();
      await rm(home, { recursive: true, force: true });
    },
  };
}

/**
 * Makes the page believe it runs in the shell's webview: the native bridge object, the window
 * label and the main window generation, with calls and events carried by the shim server. The
 * first-run telemetry notice counts as answered unless a test asks for it.
 */
export function shellWebviewInitScript({
  label = 'main',
  generation = '1',
  localStorage = {},
  telemetryNoticeAnswered = true,
} = {}) {
  const seeded = telemetryNoticeAnswered
    ? { 'zq-telemetry-notice-seen': '1', ...localStorage }
    : localStorage;
  return `
    (() => {
      const seed = ${JSON.stringify(seeded)};
      for (const [key, value] of Object.entries(seed)) window.localStorage.setItem(key, value);
      window.__ZQ_WINDOW_LABEL__ = ${JSON.stringify(label)};
      ${generation === null ? '' : `window.__ZQ_MAIN_WINDOW_GENERATION__ = ${JSON.stringify(generation)};`}
      window.__ZQ_WINDOW_FRAME_DEFAULT__ = 'custom';
      window.__ZQ_IPC__ = {
        postMessage: (json) =>
          fetch('/__bridge/invoke', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: json })
            .then((response) => response.text()),
      };
      const source = new EventSource('/__bridge/events');
      source.onmessage = (message) => {
        const { event, payload } = JSON.parse(message.data);
        window.__ZQ_EVENT__?.(event, JSON.stringify(payload));
      };
    })();
  `;
}

/**
 * Opens a page, in a browser context of its own made with `contextOptions`, that runs as the
 * shell's webview of window `label` in English: the main window with its generation, any other
 * without one. `browser` is what `launchBrowser` returned.
 */
export async function newShellPage(browser, { label = 'main', ...contextOptions } = {}) {
  const context = await browser.browser.newContext(contextOptions);
  await context.addInitScript(
    shellWebviewInitScript({
      label,
      generation: label === 'main' ? '1' : null,
      localStorage: { 'morvessa.language': 'en-US' },
    }),
  );
  return { context, page: await context.newPage() };
}

/** Waits for two animation frames so a screenshot shows painted content, never a sleep. */
/* global requestAnimationFrame -- evaluated inside the page */
export async function settledScreenshot(page, name) {
  await page.evaluate(
    () =>
      new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(undefined)))),
  );
  await page.screenshot({ path: join(ARTIFACTS_DIR, `${name}.png`) });
}

/**
 * The shell's content-lock answers for a page whose content is open: no profile recovery pending
 * and the grant given. Tests of the lock itself answer these commands their own way.
 */
export const UNLOCKED_CONTENT = {
  get_content_unlocked: true,
  get_profile_recovery: {
    state: 'not_required',
    canSubmitPassphrase: false,
    restartRequired: false,
    backgroundReady: true,
    cleanupPending: false,
    losses: [],
    admission: null,
  },
};

/**
 * What every page test's shell answers: this device, the stand-in daemon's address and sessions,
 * no bootstrap failure or start-up task, and the window calls. Tests add their own commands.
 */
export function baseShellCommands(daemon, { developmentMode = false } = {}) {
  return {
    get_device_meta: {
      deviceId: 'dev-1',
      deviceRole: 'gui',
      platform: 'linux',
      appVersion: '0.1.0',
      appChannel: 'stable',
      runtimeProfile: 'test',
      developmentMode,
    },
    get_daemon_connection_info: { baseUrl: daemon.baseUrl, wsUrl: daemon.wsUrl },
    get_daemon_session: () => daemon.exchangeSession(),
    get_daemon_bootstrap_failure: null,
    get_daemon_startup_status: null,
    mark_main_window_ready: null,
    main_window_presentation_ready: null,
    take_pending_navigation: null,
    'plugin:window|set_decorations': null,
    'plugin:window|is_maximized': false,
    ...NO_PENDING_UPDATE,
  };
}

/** The desktop's theme as the shell reports it on a desktop that has none for the pages to follow. */
export const NO_DESKTOP_THEME = {
  revision: 0,
  followOmarchyTheme: false,
  omarchyAvailable: false,
  theme: null,
  windowCornerRadius: null,
};

/** The shell's updater with nothing found yet, as a self-updating install sees it. */
export const NO_PENDING_UPDATE = {
  get_install_kind: 'appimage',
  get_download_progress: {
    phase: 'idle',
    downloaded: 0,
    total: null,
    version: null,
    currentVersion: '0.1.0',
    body: null,
    date: null,
  },
  'plugin:app|version': '0.1.0',
};

/**
 * The shell's quick-panel window calls, answered as a shell with nothing to paste into and the
 * preview opening to the right. Tests that resize the window on a layout change override
 * `set_quick_panel_layout`.
 */
export const QUICK_PANEL_COMMANDS = {
  mark_quick_panel_ready: null,
  finalize_quick_panel_show: null,
  dismiss_quick_panel: null,
  paste_to_previous_app: null,
  type_file_paths_to_previous_app: null,
  resolve_quick_panel_expand_side: 'right',
  set_quick_panel_layout: null,
};

/** The init script of the quick panel's webview, which has no main-window generation. */
export function quickPanelInitScript(localStorage = { 'morvessa.language': 'en-US' }) {
  return shellWebviewInitScript({ label: 'quick-panel', generation: null, localStorage });
}

/** Loads the hidden quick panel page and waits until it tells the shell it is ready. */
export async function loadQuickPanel(shim, page) {
  await page.goto(`${shim.origin}/quick-panel.html`);
  await shim.waitForCall((call) => call.cmd === 'mark_quick_panel_ready', 15_000);
}

/** Loads the quick panel and shows it as the shell does on the shortcut. */
export async function showQuickPanel(shim, page) {
  await loadQuickPanel(shim, page);
  shim.emitEvent('quick-panel://prepare-show', null);
}

/** The shell's visual-effects answer for a machine that runs the pages' animations. */
export const SMOOTH_EFFECTS = {
  sessionId: '6f1c2a8e-0000-4000-8000-00000000a11e',
  revision: 1,
  mode: 'auto',
  autoForSession: 'smooth',
  nextAuto: null,
  systemMotion: 'allow',
  reduceMotion: false,
  lowEffects: false,
  reason: 'auto_smooth',
  persistence: 'persisted',
};
