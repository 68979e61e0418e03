// The README's picture of the page: headless chromium, the autopilot on the gauges screen.
//
//   node tests/web/screenshot_page.mjs docs/page.png
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage, startServer, waitInPage } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const output = process.argv[2] ?? 'page.png';
const server = await startServer(path.join(here, '../../emulator/frontends/page/serve.py'),
  path.join(here, '../../build/web'));
const { browser, close } = await launchBrowser('/usr/bin/chromium');
try {
  const { page } = await openPage(browser, server.url + '?touch=auto');
  await page.evaluate(() => {
    window.novixemuPage.onPresented = (frame, stage) => {
      if (stage === 'gauges-x350') window.sweepAt350 = true;
    };
  });
  // The sweep's stop at x = 350, while the page runs at full rate.
  await waitInPage(page, 'the gauges at x = 350', 60000, () => window.sweepAt350);
  await page.screenshot({ path: output, clip: { x: 0, y: 0, width: 1100, height: 720 } });
  console.log(`screenshot_page: ${output}`);
} finally {
  await close();
  server.stop();
}
