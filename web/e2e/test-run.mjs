// What the browser tests share with the rest of a test run (scripts/test.sh): the marker texts
// tests send where secrets go, and the run's log folder, whose files the run's final scan checks
// for those markers and for every token the stand-in daemon handed out.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const MARKERS_FILE = fileURLToPath(new URL('../../tests/e2e/secret-markers.txt', import.meta.url));

/** The text of a marker listed in tests/e2e/secret-markers.txt (add new ones there). */
export function marker(name) {
  for (const line of readFileSync(MARKERS_FILE, 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [key, text] = line.trim().split(/\s+/);
    if (key === name) return text;
  }
  throw new Error(`no marker named ${name} in ${MARKERS_FILE}`);
}

let kept = 0;
function runLogFolder() {
  const run = process.env.ZQ_TEST_RUN_DIR;
  if (!run) return null;
  const folder = join(run, 'logs', `web-e2e-${process.pid}`);
  mkdirSync(folder, { recursive: true });
  return folder;
}

/** Keeps a captured log or report (text) for the run's final scan; nothing outside a test run. */
export function keepForScan(name, text) {
  const folder = runLogFolder();
  if (folder) writeFileSync(join(folder, `${kept++}-${name}`), text, { mode: 0o600 });
}

/** Keeps a log file for the run's final scan; nothing outside a test run. */
export function keepFileForScan(path) {
  const folder = runLogFolder();
  if (!folder) return;
  try {
    copyFileSync(path, join(folder, `${kept++}-${basename(path)}`));
  } catch {
    // nothing was written
  }
}
