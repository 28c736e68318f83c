/* global document, performance, requestAnimationFrame, history, dispatchEvent, PopStateEvent, window -- evaluated inside the page */
// The History page with a large history, in Chromium against the stand-in daemon.
//
//   node bench/pages/history.mjs [runs]     (needs web/dist, `npx vite build` in web/, and
//                                            build/bin/dezuvov; ZQ_BUILD_DIR picks another build)
//
// With 10,000 entries in the stand-in's history it prints:
//  - route → first rows painted: the History route entered from Settings in a fresh page (the
//    first query of the route), and entered again (the page's session snapshot), over the runs;
//  - a burst of 1,000 local captures pushed as fast as the daemon takes them: the list reads and
//    refetches the page issued for them, and the page's frame times while it absorbed them;
//  - memory after 500 previews: the page's JS heap and the renderer process's proportional set
//    size (PSS) before and after previewing 500 different entries, each after a forced collection.
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import {
  launchBrowser,
  shellWebviewInitScript,
} from "../../web/e2e/browser.mjs";
import { shellCommands } from "../../web/e2e/history-fixtures.mjs";
import { startShimServer } from "../../web/e2e/shim-server.mjs";
import {
  standInDaemonAvailable,
  startStandInDaemon,
  STAND_IN_BINARY,
} from "../../web/e2e/stand-in-daemon.mjs";

const runs = Math.max(1, Number(process.argv[2] ?? 5));
const ENTRIES = 10_000;
const BURST = 1_000;
const PREVIEWS = 500;
const dist = fileURLToPath(new URL("../../web/dist/", import.meta.url));

if (!standInDaemonAvailable()) {
  console.error(`the stand-in daemon is not built (${STAND_IN_BINARY})`);
  process.exit(2);
}

/** A varied history, newest first: plain and long texts (loaded in full by the preview), code, links and files. */
function historyRecords(count, now) {
  const records = [];
  for (let i = 0; i < count; i += 1) {
    const activeTime = now - i * 37_000;
    const record = {
      id: `bench-${i}`,
      kind: "text",
      text: `Entry ${i}: notes for the afternoon meeting\nsecond line ${i}`,
      origin: i % 3 === 0 ? "remote" : "local",
      sourceDevice: i % 3 === 0 ? "peer-1" : null,
      activeTime,
      capturedAt: activeTime,
      isFavorited: i % 50 === 0,
      tags: [],
      linkUrls: [],
      linkDomains: [],
      fileSizes: [],
      isDirectory: false,
      imageWidth: null,
      imageHeight: null,
      payloadState: "Available",
    };
    if (i % 10 === 1)
      record.text = `Long entry ${i}\n${"lorem ipsum dolor sit amet ".repeat(400)}`;
    else if (i % 7 === 2) {
      record.text = `function entry${i}(value) {\n  const next = value + ${i};\n  return next * 2;\n}\n`;
      record.tags = ["code"];
    } else if (i % 13 === 3) {
      record.text = `https://example.com/articles/${i}`;
      record.linkUrls = [record.text];
      record.linkDomains = ["example.com"];
    } else if (i % 17 === 4) {
      record.kind = "file";
      record.text = `file:///home/u/Documents/report-${i}.pdf`;
      record.fileSizes = [48_213 + i];
    }
    records.push(record);
  }
  return records;
}

async function control(daemon, path, body = {}) {
  const response = await fetch(`${daemon.baseUrl}/__control/${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path} failed with ${response.status}`);
  return response.json();
}

async function requestCounts(daemon) {
  const all = await (
    await fetch(`${daemon.baseUrl}/__control/requests`)
  ).json();
  const count = (path) => all.filter((r) => r.path === path).length;
  return {
    entries: count("/clipboard/entries"),
    search: count("/search/query"),
  };
}

/** The renderer's proportional set size in KiB (from its smaps rollup), by Chromium's own process list. */
async function rendererPssKiB(browserSession) {
  const { processInfo } = await browserSession.send(
    "SystemInfo.getProcessInfo",
  );
  let total = 0;
  for (const process of processInfo.filter((p) => p.type === "renderer")) {
    try {
      const rollup = await readFile(`/proc/${process.id}/smaps_rollup`, "utf8");
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // A renderer that ended meanwhile holds nothing.
    }
  }
  return total;
}

async function heapUsedBytes(pageSession) {
  await pageSession.send("HeapProfiler.collectGarbage");
  await pageSession.send("HeapProfiler.collectGarbage");
  const { metrics } = await pageSession.send("Performance.getMetrics");
  const metric = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  return { heap: metric("JSHeapUsedSize"), nodes: metric("Nodes") };
}

/** Resolves with performance.now() of the frame after the first history card was laid out. */
const firstRowsPainted = () =>
  new Promise((resolve) => {
    if (!document.body) {
      document.addEventListener("DOMContentLoaded", () =>
        firstRowsPainted().then(resolve),
      );
      return;
    }
    const painted = () =>
      requestAnimationFrame(() =>
        requestAnimationFrame(() => resolve(performance.now())),
      );
    if (document.querySelector('[data-testid="history-card"]'))
      return painted();
    const observer = new MutationObserver(() => {
      if (!document.querySelector('[data-testid="history-card"]')) return;
      observer.disconnect();
      painted();
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });

async function go(page, path) {
  return page.evaluate(
    ([target, measure]) => {
      const start = performance.now();
      const done = measure
        ? new Promise((resolve) => {
            const painted = () =>
              requestAnimationFrame(() =>
                requestAnimationFrame(() => resolve(performance.now() - start)),
              );
            const observer = new MutationObserver(() => {
              if (
                !document.querySelector(
                  '[data-testid="history-page"] [data-testid="history-card"]',
                )
              )
                return;
              observer.disconnect();
              painted();
            });
            observer.observe(document.body, { childList: true, subtree: true });
          })
        : Promise.resolve(0);
      history.pushState({}, "", target);
      dispatchEvent(new PopStateEvent("popstate"));
      return done;
    },
    [path, path === "/history"],
  );
}

const summary = (values, unit = "ms") => {
  const sorted = [...values].sort((a, b) => a - b);
  const pick = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const f = (v) => `${Math.round(v * 10) / 10} ${unit}`;
  return `min ${f(sorted[0])}, median ${f(pick(0.5))}, max ${f(sorted.at(-1))}`;
};

const shim = await startShimServer({ distDir: dist });
const daemon = await startStandInDaemon();
const browser = await launchBrowser();
try {
  await daemon.setData(
    "clipboard.entries",
    historyRecords(ENTRIES, Date.now()),
  );
  await daemon.setData("pairedDevices", [
    {
      peerId: "peer-1",
      deviceName: "Office PC",
      pairingState: "paired",
      lastSeenAtMs: null,
      connected: true,
      channel: "direct",
      connectionAddress: null,
    },
  ]);
  shim.setCommands(shellCommands(daemon));

  const open = async () => {
    const context = await browser.browser.newContext({
      viewport: { width: 1100, height: 720 },
    });
    await context.addInitScript(
      shellWebviewInitScript({
        localStorage: { "morvessa.language": "en-US" },
      }),
    );
    const page = await context.newPage();
    return { context, page };
  };

  // Route → first rows painted.
  const coldLoad = [];
  const coldRoute = [];
  const warmRoute = [];
  for (let run = 0; run < runs; run += 1) {
    const { context, page } = await open();
    await context.addInitScript(
      `const firstRowsPainted = ${firstRowsPainted};\n` +
        "firstRowsPainted().then((at) => { window.__firstRowsPaintedAt = at; });",
    );
    await page.goto(`${shim.origin}/`);
    coldLoad.push(
      await page
        .waitForFunction(() => window.__firstRowsPaintedAt)
        .then((h) => h.jsonValue()),
    );
    // A reload drops the page's session snapshot: entering the route from Settings then runs the
    // route's own first query and paint; entering it again shows the snapshot.
    await go(page, "/settings");
    await page.reload();
    await page
      .locator('[data-testid="settings-page"]')
      .waitFor({ timeout: 30_000 });
    coldRoute.push(await go(page, "/history"));
    await go(page, "/settings");
    await page
      .locator('[data-testid="history-page"]')
      .waitFor({ state: "detached" });
    warmRoute.push(await go(page, "/history"));
    await context.close();
  }
  console.log(`${ENTRIES} entries, ${runs} runs`);
  console.log(`page load → first rows painted: ${summary(coldLoad)}`);
  console.log(
    `History route (first entry) → first rows painted: ${summary(coldRoute)}`,
  );
  console.log(
    `History route (entered again) → first rows painted: ${summary(warmRoute)}`,
  );

  // A burst of local captures.
  {
    const { context, page } = await open();
    await page.goto(`${shim.origin}/`);
    await page
      .locator('[data-testid="history-card"]')
      .first()
      .waitFor({ timeout: 30_000 });
    await control(daemon, "requests/clear");
    await page.evaluate(() => {
      window.__benchFrames = [];
      let last = performance.now();
      const tick = (now) => {
        window.__benchFrames.push(now - last);
        last = now;
        if (!window.__benchStop) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const started = performance.now();
    let next = 0;
    const worker = async () => {
      while (next < BURST) {
        const i = next;
        next += 1;
        await control(daemon, "clipboard/capture", {
          id: `burst-${i}`,
          text: `Burst capture ${i}`,
        });
      }
    };
    await Promise.all(Array.from({ length: 16 }, worker));
    await control(daemon, "clipboard/capture", {
      id: "burst-last",
      text: "The last capture of the burst",
    });
    const sent = performance.now() - started;
    await page.waitForFunction(
      () =>
        document
          .querySelector('[data-testid="history-card"]')
          ?.getAttribute("data-entry-id") === "burst-last",
      undefined,
      { timeout: 30_000 },
    );
    const settled = performance.now() - started;
    const frames = await page.evaluate(() => {
      window.__benchStop = true;
      return window.__benchFrames.slice(1);
    });
    const reads = await requestCounts(daemon);
    console.log(
      `burst of ${BURST + 1} local captures: sent in ${Math.round(sent)} ms, top of the list after ${Math.round(settled)} ms`,
    );
    console.log(
      `  reads issued: ${reads.entries} local list reads, ${reads.search} search refetches`,
    );
    const long = frames.filter((f) => f > 50).length;
    console.log(
      `  frame times over ${frames.length} frames: ${summary(frames)}; ${long} frames over 50 ms`,
    );
    await context.close();
  }

  // Memory after previews.
  {
    const { context, page } = await open();
    const pageSession = await context.newCDPSession(page);
    await pageSession.send("Performance.enable");
    const browserSession = await browser.browser.newBrowserCDPSession();
    await page.goto(`${shim.origin}/`);
    await page
      .locator('[data-testid="history-card"]')
      .first()
      .waitFor({ timeout: 30_000 });
    await page
      .locator('[data-testid="clipboard-preview"][data-entry-id]')
      .waitFor();
    const before = {
      ...(await heapUsedBytes(pageSession)),
      pss: await rendererPssKiB(browserSession),
    };
    const started = performance.now();
    const shown = await page.evaluate(async (count) => {
      const frame = () =>
        new Promise((resolve) =>
          requestAnimationFrame(() => resolve(undefined)),
        );
      const scroller = document.querySelector(
        '[data-testid="history-scroller"]',
      );
      const visited = new Set();
      const deadline = performance.now() + 240_000;
      while (visited.size < count && performance.now() < deadline) {
        const card = [
          ...document.querySelectorAll('[data-testid="history-card"]'),
        ].find(
          (element) => !visited.has(element.getAttribute("data-entry-id")),
        );
        if (!card) {
          scroller.scrollBy(0, scroller.clientHeight / 2);
          await frame();
          continue;
        }
        const id = card.getAttribute("data-entry-id");
        visited.add(id);
        card.click();
        for (;;) {
          const preview = document.querySelector(
            '[data-testid="clipboard-preview"]',
          );
          if (
            preview?.getAttribute("data-entry-id") === id &&
            preview.getAttribute("aria-busy") !== "true"
          )
            break;
          if (performance.now() > deadline) break;
          await frame();
        }
        await frame();
      }
      return visited.size;
    }, PREVIEWS);
    const took = performance.now() - started;
    const after = {
      ...(await heapUsedBytes(pageSession)),
      pss: await rendererPssKiB(browserSession),
    };
    const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MiB`;
    console.log(
      `${shown} previews in ${Math.round(took)} ms (${(took / shown).toFixed(1)} ms each)`,
    );
    console.log(
      `  JS heap after a collection: ${mib(before.heap)} before, ${mib(after.heap)} after; DOM nodes ${before.nodes} → ${after.nodes}`,
    );
    console.log(
      `  renderer PSS: ${mib(before.pss * 1024)} before, ${mib(after.pss * 1024)} after`,
    );
    await context.close();
  }
} finally {
  await browser.close();
  await daemon.close();
  await shim.close();
}
