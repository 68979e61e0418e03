// Starts one case of page_tests.mjs (same arguments) once the browser-test tooling is installed
// (`npm ci` at the top of the source tree; ./setup.sh test does it). Without it the case is
// skipped with a line that says so (status 77), and in CI, where it is installed on purpose, it
// fails.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const missing = ['puppeteer-core', 'pngjs'].filter(
  (name) => !existsSync(path.join(top, 'node_modules', name, 'package.json')));
if (missing.length) {
  console.log(`page_tests: the test tooling is missing (${missing.join(', ')}): run npm ci in ${top}`);
  process.exit(process.env.CI ? 1 : 77);
}
await import('./page_tests.mjs');
