// The page's frame rate on the gauges with the inspector panel open, beside the same page with the
// panel closed: headless chromium, the autopilot playing the demo through while the program
// busy-polls on its worker. With the panel open, the gauges frame is captured (the Capture button)
// and opened in it, and while the frames are timed a person's use goes on: every half second a
// pixel's history and another word's state are shown. Every presented frame is timed; a frame
// the display counted that the page never presented is dropped. A benchmark, not a test: it
// prints figures and fails only when the page does not run.
//
//   node bench/inspect/page_inspector_bench.mjs [--page build/web] [--today DIR]
//        [--chromium /usr/bin/chromium] [--runs 3]
//
// --today: a page built from another checkout (the `main` of today, say), timed with its panel
// closed as a third row. The rows alternate run by run, so that a busy machine weighs on all.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { launchBrowser, openPage, startServer, waitInPage } from '../../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({ options: {
  page: { type: 'string', default: path.join(here, '../../build/web') },
  today: { type: 'string' },
  chromium: { type: 'string', default: '/usr/bin/chromium' },
  runs: { type: 'string', default: '3' },
} });
const serve = path.join(here, '../../emulator/frontends/page/serve.py');
// The gauges' first stage with the needles moving: from here the autopilot sweeps the gauges
// until its end, some seconds on.
const GAUGES = 'gauges-x130';
const MEASURED_MS = 5000;
const USE_EVERY_MS = 500;

// One run: the page to the gauges, the panel opened or not, then MEASURED_MS of presents (or
// until the run ends).
async function run(browser, url, open) {
  const { page, problems } = await openPage(browser, url + '?touch=auto');
  try {
    await page.evaluate(() => {
      window.presents = [];
      window.timing = false;
      window.downloads = 0;
      window.novixemuPage.onDownload = () => { ++window.downloads; };
      window.novixemuPage.onPresented = (frame, stage) => {
        if (stage) window.lastStage = stage;
        if (window.timing) window.presents.push({ at: performance.now(), frame });
      };
    });
    await waitInPage(page, 'the gauges screen', 60000, (stage) => window.lastStage === stage, GAUGES);
    if (open) {
      await page.click('#inspector-toggle');
      await page.click('#capture');
      await waitInPage(page, 'the capture opened in the panel', 10000,
        () => window.downloads > 0 && window.novixemuInspector.state.loaded);
    }
    await page.evaluate(() => { window.timing = true; });
    const until = Date.now() + MEASURED_MS;
    for (let use = 0; Date.now() < until; ++use) {
      if (open) {
        await page.evaluate((n) => {
          window.novixemuInspector.showPixel((37 * n) % 480, (53 * n) % 272);
          window.novixemuInspector.showWord((11 * n) % 300);
        }, use);
      }
      await new Promise((r) => setTimeout(r, USE_EVERY_MS));
      if (await page.evaluate(() => window.novixemuPage.view.ended !== null)) break;
    }
    const presents = await page.evaluate(() => { window.timing = false; return window.presents; });
    if (presents.length < 2) throw new Error('fewer than two frames presented');
    const seconds = (presents.at(-1).at - presents[0].at) / 1000;
    const gaps = presents.slice(1).map((p, i) => p.at - presents[i].at);
    const dropped = presents.slice(1).reduce((n, p, i) => n + Math.max(0, p.frame - presents[i].frame - 1), 0);
    return {
      fps: (presents.length - 1) / seconds,
      frames: presents.length,
      dropped,
      longest: Math.max(...gaps),
      over25: gaps.filter((g) => g > 25).length,
      problems,
    };
  } finally {
    await page.close();
  }
}

const rows = [{ name: 'inspector open', folder: options.page, open: true },
  { name: 'inspector closed', folder: options.page, open: false }];
if (options.today) rows.push({ name: 'today, closed', folder: options.today, open: false });
const servers = [];
const { browser, close } = await launchBrowser(options.chromium);
try {
  for (const row of rows) {
    const server = await startServer(serve, row.folder);
    servers.push(server);
    row.url = server.url;
    row.results = [];
  }
  for (let i = 0; i < Number(options.runs); ++i) {
    for (const row of rows) row.results.push(await run(browser, row.url, row.open));
  }
  for (const row of rows) {
    const fps = row.results.map((r) => r.fps.toFixed(2)).join(', ');
    const dropped = row.results.map((r) => r.dropped).join(', ');
    const longest = Math.max(...row.results.map((r) => r.longest));
    const over25 = row.results.reduce((n, r) => n + r.over25, 0);
    console.log(`page_inspector: ${row.name}: ${fps} frames/s presented; dropped frames ${dropped}; ` +
      `longest gap ${longest.toFixed(1)} ms, ${over25} gaps over 25 ms ` +
      `(${row.results.length} runs of ${MEASURED_MS / 1000} s on the gauges)`);
    const problems = row.results.flatMap((r) => r.problems);
    if (problems.length) console.log(`page_inspector: ${row.name}: problems: ${problems.join('; ')}`);
  }
} finally {
  await close();
  for (const server of servers) server.stop();
}
