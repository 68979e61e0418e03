// The page's frame rate in headless chromium: the autopilot plays the demo through while the
// program busy-polls on its worker, and every presented frame is timed. A benchmark, not a
// test: it prints figures and fails only when the page does not run.
//
//   node tests/web/page_bench.mjs [--page build/web] [--chromium /usr/bin/chromium]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { launchBrowser, openPage, startServer, waitInPage } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({ options: {
  page: { type: 'string', default: path.join(here, '../../build/web') },
  chromium: { type: 'string', default: '/usr/bin/chromium' },
} });

const server = await startServer(path.join(here, '../../emulator/frontends/page/serve.py'), options.page);
const { browser, close } = await launchBrowser(options.chromium);
try {
  const { page, problems } = await openPage(browser, server.url + '?touch=auto');
  await page.evaluate(() => {
    window.presents = [];
    window.novixemuPage.onPresented = (frame, stage) => {
      window.presents.push({ at: performance.now(), frame, stage });
    };
  });
  await waitInPage(page, 'the end of the autopilot', 60000, () => window.novixemuPage.view.ended !== null);
  const presents = await page.evaluate(() => window.presents);
  const index = (stage) => presents.findIndex((p) => p.stage === stage);
  const rate = (from, to) => {
    const span = presents.slice(from, to + 1);
    const seconds = (span.at(-1).at - span[0].at) / 1000;
    const gaps = span.slice(1).map((p, i) => p.at - span[i].at);
    return `${((span.length - 1) / seconds).toFixed(2)} frames/s over ${span.length} frames, ` +
      `longest gap ${Math.max(...gaps).toFixed(1)} ms, ` +
      `${gaps.filter((g) => g > 25).length} gaps over 25 ms`;
  };
  const skipped = presents.slice(1).filter((p, i) => p.frame !== presents[i].frame + 1).length;
  console.log(`page: whole run: ${rate(0, presents.length - 1)}; frames not presented: ${skipped}`);
  // The run ends on the autopilot's last frame, which is therefore never presented.
  console.log(`page: gauges screen (sweep): ${rate(index('gauges-x024'), presents.length - 1)}`);
  if (problems.length) console.log(`page: problems: ${problems.join('; ')}`);
} finally {
  await close();
  server.stop();
}
