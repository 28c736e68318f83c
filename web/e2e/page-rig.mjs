// What a page test runs against: the shim serving the built pages, the stand-in daemon, Chromium;
// and how it waits for what they come to show.
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { startShimServer } from './shim-server.mjs';
import { startStandInDaemon } from './stand-in-daemon.mjs';

const DIST = fileURLToPath(new URL('../dist/', import.meta.url));

/** Stops what `startPageRig` started; parts that never started are passed over. */
export async function closePageRig({ browser, daemon, shim }) {
  await browser?.close();
  await daemon?.close();
  await shim?.close();
}

/** Starts the shim, the stand-in daemon and Chromium; stops the ones started if one fails. */
export async function startPageRig() {
  const rig = {};
  try {
    rig.shim = await startShimServer({ distDir: DIST });
    rig.daemon = await startStandInDaemon();
    rig.browser = await launchBrowser();
  } catch (error) {
    await closePageRig(rig);
    throw error;
  }
  return rig;
}

/**
 * Waits until `check` (sync or async) holds, asking again every 50 ms; fails when it still does
 * not after `timeoutMs`.
 */
export async function waitUntil(check, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error('condition not met in time');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
