// How long the main page's first palette holds back its first render, in Chromium.
//
//   node bench/pages/first-theme.mjs [runs]        (builds nothing: run `npm run build` in web/ first)
//
// Each run loads the built main page as the shell would show it (the bridge answered by the test
// shim, the desktop theme query answered at once) and reads the page's own start-up marks: the
// time `initializeWindowTheme` took and when the first render was requested.
import { fileURLToPath } from "node:url";
import {
  launchBrowser,
  NO_DESKTOP_THEME,
  shellWebviewInitScript,
} from "../../web/e2e/browser.mjs";
import { startShimServer } from "../../web/e2e/shim-server.mjs";

const runs = Math.max(1, Number(process.argv[2] ?? 20));
const dist = fileURLToPath(new URL("../../web/dist/", import.meta.url));

const shim = await startShimServer({ distDir: dist });
shim.setCommands({
  get_desktop_theme: NO_DESKTOP_THEME,
});
const browser = await launchBrowser();
const theme = [];
const render = [];
try {
  for (let run = 0; run < runs; run += 1) {
    const context = await browser.browser.newContext();
    await context.addInitScript(shellWebviewInitScript({}));
    const page = await context.newPage();
    const rendered = new Promise((resolve) => {
      page.on("console", (message) => {
        const text = message.text();
        const applied =
          /\[StartupTiming\] window theme applied in=(\d+)ms/.exec(text);
        if (applied) theme.push(Number(applied[1]));
        const requested = /\[StartupTiming\] render requested t=(\d+)ms/.exec(
          text,
        );
        if (requested) {
          render.push(Number(requested[1]));
          resolve(undefined);
        }
      });
    });
    await page.goto(`${shim.origin}/`);
    await rendered;
    await context.close();
  }
} finally {
  await browser.close();
  await shim.close();
}

const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `min ${sorted[0]} ms, median ${sorted[Math.floor(sorted.length / 2)]} ms, max ${sorted.at(-1)} ms`;
};
console.log(`${runs} runs`);
console.log(`initializeWindowTheme before the first render: ${summary(theme)}`);
console.log(`start-up module to render requested: ${summary(render)}`);
