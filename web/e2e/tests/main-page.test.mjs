import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser, settledScreenshot, shellWebviewInitScript, UNLOCKED_CONTENT } from '../browser.mjs';
import { startFakeDaemonRoutes } from '../fake-daemon-routes.mjs';
import { startShimServer } from '../shim-server.mjs';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

const LANGUAGES = [
  { code: 'zh-CN', history: '历史', settings: '设置', minimize: '最小化', close: '关闭' },
  { code: 'zh-TW', history: '歷史', settings: '設定', minimize: '最小化', close: '關閉' },
  { code: 'en-US', history: 'History', settings: 'Settings', minimize: 'Minimize', close: 'Close' },
  { code: 'ja-JP', history: '履歴', settings: '設定', minimize: '最小化', close: '閉じる' },
  { code: 'ru-RU', history: 'История', settings: 'Настройки', minimize: 'Свернуть', close: 'Закрыть' },
  { code: 'pt-BR', history: 'Histórico', settings: 'Configurações', minimize: 'Minimizar', close: 'Fechar' },
];

describe('main page', () => {
  let shim;
  let daemon;
  let browser;

  before(async () => {
    shim = await startShimServer({ distDir: DIST });
    daemon = await startFakeDaemonRoutes({ allowedOrigin: shim.origin });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await daemon?.close();
    await shim?.close();
  });

  function shellCommands(extra = {}) {
    daemon.state.settings.general.language = 'en-US';
    return {
      set_tray_language: null,
      get_device_meta: {
        deviceId: 'dev-1',
        deviceRole: 'gui',
        platform: 'linux',
        appVersion: '0.1.0',
        appChannel: 'stable',
        developmentMode: false,
      },
      get_daemon_connection_info: { baseUrl: daemon.baseUrl, wsUrl: daemon.wsUrl },
      get_daemon_session: { sessionToken: daemon.sessionToken, expiresInSecs: 300, refreshAtSecs: 240 },
      ...UNLOCKED_CONTENT,
      mark_main_window_ready: null,
      main_window_presentation_ready: null,
      take_pending_navigation: null,
      'plugin:window|set_decorations': null,
      'plugin:window|is_maximized': false,
      'plugin:window|minimize': null,
      ...extra,
    };
  }

  async function openMain(context, path = '/') {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error));
    await page.goto(`${shim.origin}${path}`);
    return { page, errors };
  }

  for (const language of LANGUAGES) {
    test(`starts, reports readiness and shows its frame in ${language.code}`, async () => {
      shim.setCommands(shellCommands());
      daemon.state.settings.general.language = language.code;
      const context = await browser.browser.newContext({ viewport: { width: 1000, height: 680 } });
      await context.addInitScript(
        shellWebviewInitScript({ generation: '7', localStorage: { 'morvessa.language': language.code } }),
      );
      try {
        const { page, errors } = await openMain(context);
        const ready = await shim.waitForCall((call) => call.cmd === 'mark_main_window_ready');
        assert.equal(ready.args.generation, '7');
        assert.match(ready.args.trace?.trace_id ?? '', /^[0-9a-f-]{32,36}$/);
        assert.equal(ready.label, 'main');

        await page.getByRole('link', { name: language.history }).waitFor({ timeout: 10_000 });
        await page.waitForURL(/\/history$/);
        // The window controls speak the interface language too.
        assert.equal(await page.getByRole('button', { name: language.minimize, exact: true }).count(), 1);
        assert.equal(await page.getByRole('button', { name: language.close, exact: true }).count(), 1);
        assert.equal(await page.getByRole('link', { name: language.settings }).count(), 1);
        assert.equal(await page.title(), 'Morvessa');

        const presented = await shim.waitForCall((call) => call.cmd === 'main_window_presentation_ready');
        assert.equal(presented.args.generation, '7');
        const settingsRequest = daemon.requests.find((r) => r.path === '/v2/setup/state');
        assert.ok(settingsRequest, 'the page asked the daemon for its setup state');
        assert.equal(settingsRequest.auth, `Session ${daemon.sessionToken}`);
        const tray = await shim.waitForCall((call) => call.cmd === 'set_tray_language');
        assert.equal(tray.args.language, language.code);
        assert.equal(await page.evaluate(() => localStorage.getItem('morvessa.language')), language.code);
        assert.deepEqual(errors, []);
        await settledScreenshot(page, `main-${language.code}`);
      } finally {
        await context.close();
      }
    });
  }

  test('shows the start-up screen while the shell knows no daemon, and the failure it records', async () => {
    let failure = null;
    shim.setCommands(
      shellCommands({
        get_daemon_connection_info: null,
        get_daemon_bootstrap_failure: () => failure,
      }),
    );
    const context = await browser.browser.newContext({ viewport: { width: 1000, height: 680 } });
    await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
    try {
      const { page, errors } = await openMain(context);
      await page.getByText('Starting the app').waitFor({ timeout: 10_000 });
      await shim.waitForCall((call) => call.cmd === 'mark_main_window_ready');
      await settledScreenshot(page, 'main-startup-en-US');
      failure = {
        kind: 'unavailable',
        detail: 'the daemon exited at once',
        observedVersion: null,
        expectedVersion: null,
      };
      await page.getByText('Unable to start right now').waitFor({ timeout: 10_000 });
      await shim.waitForCall((call) => call.cmd === 'main_window_presentation_ready');
      await page.getByText('Error details').click();
      await page.getByText('the daemon exited at once').waitFor();
      await settledScreenshot(page, 'main-failure-en-US');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a missing generation sends no readiness acknowledgement', async () => {
    shim.setCommands(shellCommands());
    const context = await browser.browser.newContext();
    await context.addInitScript(shellWebviewInitScript({ generation: null }));
    try {
      const { page } = await openMain(context);
      await page.getByRole('link', { name: /History|历史/ }).waitFor({ timeout: 10_000 });
      assert.equal(shim.calls.filter((call) => call.cmd === 'mark_main_window_ready').length, 0);
      assert.equal(shim.calls.filter((call) => call.cmd === 'main_window_presentation_ready').length, 0);
    } finally {
      await context.close();
    }
  });

  test('the shell can open settings, but nothing off the whitelist', async () => {
    shim.setCommands(shellCommands());
    const context = await browser.browser.newContext();
    await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
    try {
      const { page } = await openMain(context);
      await page.getByRole('link', { name: 'History' }).waitFor({ timeout: 10_000 });
      const drains = () => shim.calls.filter((call) => call.cmd === 'take_pending_navigation').length;
      const before = drains();
      shim.emitEvent('ui://navigate', '/devices');
      await shim.waitForCall((call) => call.cmd === 'take_pending_navigation' && drains() > before);
      assert.match(page.url(), /\/history$/);
      shim.emitEvent('ui://navigate', '/settings');
      await page.waitForURL(/\/settings$/, { timeout: 10_000 });
      await settledScreenshot(page, 'main-settings-en-US');
    } finally {
      await context.close();
    }
  });

  test('a pending settings route opens on first mount; an unknown path lands on history', async () => {
    shim.setCommands(shellCommands({ take_pending_navigation: '/settings' }));
    const context = await browser.browser.newContext();
    await context.addInitScript(shellWebviewInitScript({ localStorage: { 'morvessa.language': 'en-US' } }));
    try {
      const { page } = await openMain(context);
      await page.waitForURL(/\/settings$/, { timeout: 10_000 });
      shim.setCommands(shellCommands());
      await page.goto(`${shim.origin}/no/such/page`);
      await page.waitForURL(/\/history$/, { timeout: 10_000 });
    } finally {
      await context.close();
    }
  });

  test('in a plain browser the bridge rides the HTTP shim and readiness is not reported', async () => {
    shim.setCommands(shellCommands());
    const context = await browser.browser.newContext();
    // The first-run telemetry notice would cover the page; it has been answered here.
    await context.addInitScript("window.localStorage.setItem('zq-telemetry-notice-seen', '1');");
    try {
      const { page, errors } = await openMain(context);
      await shim.waitForCall((call) => call.cmd === 'get_daemon_connection_info');
      await page
        .getByRole('link', { name: /History|历史|履歴|История|Histórico|歷史/ })
        .waitFor({ timeout: 10_000 });
      // A plain browser has no native frame: the page draws its own title bar, without controls.
      assert.equal(await page.getByRole('button', { name: /Minimize|最小化|Свернуть|Minimizar/ }).count(), 0);
      assert.equal(shim.calls.filter((call) => call.cmd === 'mark_main_window_ready').length, 0);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the quick panel and updater pages load with their titles', async () => {
    shim.setCommands(shellCommands());
    const context = await browser.browser.newContext({ viewport: { width: 480, height: 360 } });
    try {
      const page = await context.newPage();
      await page.goto(`${shim.origin}/quick-panel.html`);
      await page.getByTestId('quick-panel').waitFor();
      assert.equal(await page.title(), 'Clipboard History');
      await settledScreenshot(page, 'quick-panel');
      await page.goto(`${shim.origin}/updater.html`);
      await page.getByTestId('updater').waitFor();
      assert.equal(await page.title(), 'Morvessa Update');
      await settledScreenshot(page, 'updater');
    } finally {
      await context.close();
    }
  });
});
