// Runs the browser suite against the built pages (building them first when dist is missing).
import { existsSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const webDir = fileURLToPath(new URL('..', import.meta.url));
if (!existsSync(`${webDir}/dist/index.html`)) {
  const build = spawnSync('npm', ['run', 'build', '--silent'], { cwd: webDir, stdio: 'inherit' });
  if (build.status !== 0) process.exit(build.status ?? 1);
}
const run = spawnSync(
  process.execPath,
  ['--test', '--test-concurrency=1', '--test-reporter=spec', 'e2e/tests/'],
  { cwd: webDir, stdio: 'inherit' },
);
process.exit(run.status ?? 1);
