/* global document -- evaluated inside the page */
// Drives the stand-in daemon's clipboard history for the History page's browser tests.
import { baseShellCommands, UNLOCKED_CONTENT } from './browser.mjs';

/** A clipboard entry as the stand-in daemon keeps it: a local, available text unless `fields` say otherwise. */
export function standInEntry(fields) {
  return {
    kind: 'text',
    origin: 'local',
    sourceDevice: null,
    capturedAt: fields.activeTime,
    isFavorited: false,
    tags: [],
    linkUrls: [],
    linkDomains: [],
    fileSizes: [],
    isDirectory: false,
    imageWidth: null,
    imageHeight: null,
    payloadState: 'Available',
    ...fields,
  };
}

export async function control(daemon, path, body = {}) {
  const response = await fetch(`${daemon.baseUrl}/__control/${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...daemon.controlHeaders },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path} failed with ${response.status}: ${await response.text()}`);
  return response.json();
}

export async function script(daemon, rule) {
  return control(daemon, 'script', rule);
}

export async function requests(daemon) {
  const response = await fetch(`${daemon.baseUrl}/__control/requests`);
  return response.json();
}

/** Resolves with the first request the stand-in recorded that matches, polling it until the deadline. */
export async function waitForRequest(daemon, match, timeoutMs = 8000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = (await requests(daemon)).find(match);
    if (found) return found;
    if (Date.now() > deadline) throw new Error('no matching request reached the stand-in daemon');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** A PNG of the given size painted with a gradient, as Base64, made in the page's own canvas. */
export async function pngBase64(page, width, height) {
  return page.evaluate(
    ([w, h]) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext('2d');
      const gradient = context.createLinearGradient(0, 0, w, h);
      gradient.addColorStop(0, '#5b8def');
      gradient.addColorStop(1, '#f0a35e');
      context.fillStyle = gradient;
      context.fillRect(0, 0, w, h);
      return canvas.toDataURL('image/png').split(',')[1];
    },
    [width, height],
  );
}

/** The shell's answers for a History page test: the shared base, content open, and the window calls the page makes. */
export function shellCommands(daemon, extra = {}) {
  return {
    ...baseShellCommands(daemon),
    ...UNLOCKED_CONTENT,
    set_tray_language: null,
    'plugin:window|minimize': null,
    ...extra,
  };
}
