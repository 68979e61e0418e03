// Browser tests of the demo's page, one case per ctest test (tests/web/CMakeLists.txt):
//
//   node page_tests.mjs CASE --page build/web --serve emulator/frontends/page/serve.py \
//        --chromium /usr/bin/chromium [--gauges build/ci/gauges --out DIR]
//
// Cases: loads (no console error, frames presented), autopilot-frames (with ?touch=auto the page
// reaches the gauges screen, and its title and gauges-x240 canvases equal the native build's
// frames of the same stages pixel for pixel), drag (a finger and the mouse calibrate, the mouse
// presses the button and drags the X Position gauge), sizes (phone-sized viewports upright and
// sideways, full screen, and ?scale=3 on a wide window: the panel and its buttons inside the
// viewport, the key list on the panel, a finger's taps on the calibration dots landing on
// them, the page never panned by a finger on the panel), keys (pause, step, zoom,
// fast-forward, Tab moving the focus, Esc closing the key list then ending the run, a new run
// from the page, notices), frame-count (?frames=60 ends on frame 60), bad-settings (a bad URL
// setting shows the emulator's one-line error), inspector (a frame captured and opened, a
// needle's and a digit's pixel named, a capture file opened).
// Exit status 0: passed, 1: failed, 77: skipped (no browser or no page, outside CI).
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { PNG } from 'pngjs';
import { launchBrowser, openPage, panelPoint, PANEL_HEIGHT, PANEL_WIDTH, startServer, waitInPage }
  from './browser.mjs';

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    page: { type: 'string' }, serve: { type: 'string' }, chromium: { type: 'string' },
    gauges: { type: 'string' }, out: { type: 'string', default: '.' },
  },
});

// The autopilot's stages whose frames are compared with the native build's.
const COMPARED_STAGES = ['title', 'gauges-x240'];

// Every canvas the page presents for one of `stages`, as base64 RGBA, keyed by stage. With
// `pauseAt`, the page is paused (Space, as a person presses it) the moment that stage's frame is
// on the canvas.
async function collectStageFrames(page, stages, pauseAt) {
  await page.evaluate((wanted, pauseStage) => {
    window.stageFrames = {};
    const context = document.getElementById('panel').getContext('2d');
    window.novixemuPage.onPresented = (frame, stage) => {
      if (stage === pauseStage) {
        document.getElementById('panel').dispatchEvent(new KeyboardEvent('keydown', { key: ' ' }));
      }
      if (!wanted.includes(stage)) return;
      const bytes = context.getImageData(0, 0, 480, 272).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      window.stageFrames[stage] = { frame, rgba: btoa(text) };
    };
  }, stages, pauseAt);
}

// The native build's headless autopilot run, frames captured with `selection`: PNG pictures by
// the file name's stage (`stages`) or by frame number (`all`).
function nativeFrames(gauges, folder, selection) {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const run = spawnSync(gauges, [], {
    env: { ...process.env, NOVIXEMU_FRONTEND: 'headless', NOVIXEMU_TOUCH: 'auto',
      NOVIXEMU_CAPTURE: folder, NOVIXEMU_CAPTURE_FRAMES: selection },
    encoding: 'utf8', timeout: 120000,
  });
  if (run.status !== 0) throw new Error(`native run: status ${run.status}: ${run.stderr}`);
  const frames = new Map();
  for (const file of readdirSync(folder)) {
    const match = /^frame-(\d+)(?:-(.+))?\.png$/.exec(file);
    if (!match) continue;
    const picture = PNG.sync.read(readFileSync(path.join(folder, file)));
    picture.frame = Number(match[1]);
    frames.set(match[2] ?? picture.frame, picture);
  }
  return frames;
}

// How long a step waits for the program's next list before it steps anyway.
const LIST_WAIT_MS = 2000;

// The number of the native frame (of a run that captures all) that `rgba` equals, or undefined.
function nativeFrameEqualTo(rgba) {
  const everyFrame = nativeFrames(options.gauges, path.join(options.out, 'native-all'), 'all');
  const key = rgbKey(rgba);
  for (const [number, picture] of everyFrame) {
    if (rgbKey(picture.data) === key) return number;
  }
  return undefined;
}

// A picture's red, green and blue bytes as a key, to find the native frame a page frame equals.
function rgbKey(rgba) {
  const rgb = Buffer.alloc(PANEL_WIDTH * PANEL_HEIGHT * 3);
  for (let i = 0; i < PANEL_WIDTH * PANEL_HEIGHT; ++i) rgba.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
  return createHash('sha256').update(rgb).digest('hex');
}

// null when equal; otherwise the first differing pixel, and the page's picture is written as
// NAME_err.png beside the native one.
function compareWithNative(stage, pageRgba, native, outFolder) {
  for (let i = 0; i < PANEL_WIDTH * PANEL_HEIGHT; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (pageRgba[4 * i + c] !== native.data[4 * i + c]) {
        const picture = new PNG({ width: PANEL_WIDTH, height: PANEL_HEIGHT });
        picture.data = Buffer.from(pageRgba);
        writeFileSync(path.join(outFolder, `page-${stage}_err.png`), PNG.sync.write(picture));
        writeFileSync(path.join(outFolder, `native-${stage}.png`), PNG.sync.write(native));
        const x = i % PANEL_WIDTH, y = Math.floor(i / PANEL_WIDTH);
        const pixel = (d) => `(${d[4 * i]}, ${d[4 * i + 1]}, ${d[4 * i + 2]})`;
        return `first difference at (${x}, ${y}): page ${pixel(pageRgba)}, native ` +
          `${pixel(native.data)}; page-${stage}_err.png written to ${outFolder}`;
      }
    }
  }
  return null;
}

// What is wrong with a downloaded recording ({ name, bytes }): a GIF of the panel's size with at
// least one image, and complete (the trailer byte last). Its pixels are the native recorder's,
// which the emulator's own GIF tests decode.
function gifProblems({ name, bytes }) {
  const problems = [];
  const header = String.fromCharCode(...bytes.slice(0, 6));
  const width = bytes[6] | bytes[7] << 8, height = bytes[8] | bytes[9] << 8;
  if (!/^recording-\d+\.gif$/.test(name)) problems.push(`recording: downloaded as "${name}"`);
  if (header !== 'GIF89a') problems.push(`recording: starts with "${header}", expected GIF89a`);
  if (width !== PANEL_WIDTH || height !== PANEL_HEIGHT) problems.push(`recording: ${width} x ${height}`);
  if (!bytes.includes(0x2C)) problems.push('recording: no image');
  if (bytes.at(-1) !== 0x3B) problems.push('recording: no trailer, the file is incomplete');
  return problems;
}

async function canvasPixel(page, x, y) {
  return page.$eval('#panel', (canvas, px, py) =>
    Array.from(canvas.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3)), x, y);
}

// A hash of the panel's rectangle, to see whether it changed.
async function regionDigest(page, x, y, w, h) {
  return page.$eval('#panel', (canvas, rx, ry, rw, rh) => {
    const d = canvas.getContext('2d').getImageData(rx, ry, rw, rh).data;
    let hash = 2166136261;
    for (const byte of d) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
    return hash;
  }, x, y, w, h);
}

// A finger's swipe up and down across the panel, as the browser's touch input sends it: every
// touch event reaches the panel with its default prevented, and the page neither scrolls nor
// zooms (it is made taller than the viewport first, so that it could scroll).
async function swipeProblems(page, where) {
  await page.evaluate(() => {
    document.body.style.minHeight = '300vh';
    window.touchDefaults = [];
    for (const type of ['touchstart', 'touchmove', 'touchend']) {
      window.addEventListener(type, (e) => window.touchDefaults.push(e.defaultPrevented), { passive: true });
    }
  });
  const centre = await panelPoint(page, 240, 136);
  const cdp = await page.createCDPSession();
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: centre.x, y }] });
  await touch('touchStart', centre.y + 40);
  for (let i = 1; i <= 8; ++i) await touch('touchMove', centre.y + 40 - 10 * i);
  await touch('touchEnd');
  await new Promise((r) => setTimeout(r, 300));
  const after = await page.evaluate(() => ({ scrollY, zoom: visualViewport.scale, defaults: window.touchDefaults }));
  await page.evaluate(() => { document.body.style.minHeight = ''; window.scrollTo(0, 0); });
  await cdp.detach();
  const problems = [];
  if (!after.defaults.length) problems.push(`${where}: the swipe's touch events never reached the page`);
  if (after.defaults.includes(false)) problems.push(`${where}: a touch event on the panel kept its default (a pan or a zoom)`);
  if (after.scrollY !== 0 || after.zoom !== 1) problems.push(`${where}: a swipe on the panel scrolled to ${after.scrollY} or zoomed to ${after.zoom}`);
  return problems;
}

async function tap(page, x, y) {
  const at = await panelPoint(page, x, y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 120));
  await page.mouse.up();
}

const isRed = ([r, g, b]) => r > 150 && g < 120 && b < 120;

// The calibration's three targets, in the order they appear (panel pixels).
const CALIBRATION_TARGETS = [[48, 34], [432, 34], [48, 238]];

// Waits for each calibration target and taps it with `tapAt` (a page point), then waits until
// the target has taken the tap (its red centre is gone).
async function calibrate(page, tapAt) {
  for (const [i, [x, y]] of CALIBRATION_TARGETS.entries()) {
    await waitInPage(page, `calibration target ${i + 1}`, 30000, (px, py) => {
      const d = document.getElementById('panel').getContext('2d').getImageData(px, py, 1, 1).data;
      return d[0] > 150 && d[1] < 120 && d[2] < 120;
    }, x, y);
    await tapAt(await panelPoint(page, x, y), i);
    await waitInPage(page, `calibration target ${i + 1} taken`, 10000, (px, py) => {
      const d = document.getElementById('panel').getContext('2d').getImageData(px, py, 1, 1).data;
      return !(d[0] > 150 && d[1] < 120 && d[2] < 120);
    }, x, y);
  }
}

// Where the panel, the buttons and the key list are, in CSS pixels of the viewport.
async function layout(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    return {
      viewport: { width: innerWidth, height: innerHeight },
      scrollWidth: document.documentElement.scrollWidth,
      panel: box(document.getElementById('panel')),
      help: document.getElementById('help').hidden ? null : box(document.getElementById('help')),
      buttons: [...document.querySelectorAll('#controls button:not([hidden])')].map((b) => ({ id: b.id, ...box(b) })),
      shown: window.novixemuPage.view.shown ?? 0,
      rendering: getComputedStyle(document.getElementById('panel')).imageRendering,
      touchAction: getComputedStyle(document.getElementById('panel')).touchAction,
    };
  });
}

const inside = (r, v) => r.left >= -0.5 && r.top >= -0.5 && r.right <= v.width + 0.5 && r.bottom <= v.height + 0.5;
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const within = (a, b) => a.left >= b.left - 0.5 && a.top >= b.top - 0.5 && a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;

// What is wrong with where things are: the panel and every button inside the viewport, nothing
// wider than it, the key list (when open) on the panel and over no button.
// A phone's browser widens its layout viewport to a page wider than the screen: the viewport is
// the size the case asked for.
function layoutProblems(where, at, viewport) {
  const problems = [];
  if (at.viewport.width !== viewport.width) problems.push(`${where}: the page widened the viewport to ${at.viewport.width} px`);
  at = { ...at, viewport };
  const r = (b) => `(${b.left.toFixed(1)}, ${b.top.toFixed(1)})-(${b.right.toFixed(1)}, ${b.bottom.toFixed(1)})`;
  if (!inside(at.panel, at.viewport)) problems.push(`${where}: the panel ${r(at.panel)} is not inside the ${at.viewport.width} x ${at.viewport.height} viewport`);
  if (at.scrollWidth > at.viewport.width) problems.push(`${where}: the page is ${at.scrollWidth} px wide`);
  for (const b of at.buttons) {
    if (!inside(b, at.viewport)) problems.push(`${where}: the ${b.id} button ${r(b)} is off the viewport`);
    if (at.help && overlap(at.help, b)) problems.push(`${where}: the key list covers the ${b.id} button`);
  }
  if (at.help && !within(at.help, at.panel)) problems.push(`${where}: the key list ${r(at.help)} is not on the panel ${r(at.panel)}`);
  if (at.touchAction !== 'none') problems.push(`${where}: the panel's touch-action is ${at.touchAction}`);
  return problems;
}

const CASES = {
  async loads(browser, url) {
    const { page, problems } = await openPage(browser, url);
    await waitInPage(page, '60 frames presented', 20000, () => window.novixemuPage.view.framesShown >= 60);
    const status = await page.$eval('#status', (e) => e.textContent);
    const messages = await page.$eval('#messages', (e) => e.textContent);
    const failures = [...problems];
    if (!/frames\/s, frame \d+, faults 0/.test(status)) failures.push(`status line: "${status}"`);
    if (messages) failures.push(`messages shown: ${messages}`);
    return failures;
  },

  // The program keeps pace with the panel by being quick, as on the real chip: a worker that is
  // descheduled for a whole frame period (a loaded machine, two cores) misses a swap, and the
  // Random gauge is then a step behind the native run's. So the title frame is taken as the
  // page shows it, and from there the page is paused and stepped frame by frame (Space, then
  // N), each step only once the program's next list waits for the display (while it loads the
  // digit font it makes none, and the step goes on after a while): every frame then shows the
  // list of the same step of the program as natively, and the autopilot's touches come at the
  // same frames after the title. Frame numbers before the title depend on the wall clock (boot,
  // the logo), so the frames compared are those of the same autopilot stage, that is of the
  // same touch: title, and the gauges with the touch held at x = 240. They must be equal
  // exactly.
  async 'autopilot-frames'(browser, url) {
    const stages = nativeFrames(options.gauges, path.join(options.out, 'native-stages'), 'stages');
    const { page, problems } = await openPage(browser, url + '?touch=auto');
    await collectStageFrames(page, COMPARED_STAGES, 'title');
    await waitInPage(page, 'the title screen, paused', 60000,
      () => window.stageFrames.title && window.novixemuPage.view.paused);
    const view = () => page.evaluate(() => window.novixemuPage.view);
    let listless = 0;
    for (let steps = 0; !(await page.evaluate(() => window.stageFrames['gauges-x240'])); ++steps) {
      if (steps > 1000) throw new Error('gauges-x240: not within 1000 frames of the title');
      const waiting = await page.waitForFunction(() => window.novixemuPage.view.swapPending,
        { timeout: LIST_WAIT_MS, polling: 'raf' }).then(() => true, () => false);
      if (!waiting) ++listless;
      const before = (await view()).frame;
      await page.keyboard.press('n');
      await waitInPage(page, `the step from frame ${before}`, 5000,
        (b) => window.novixemuPage.view.frame > b, before);
    }
    const failures = [...problems];
    for (const stage of COMPARED_STAGES) {
      const shown = await page.evaluate((s) => window.stageFrames[s], stage);
      const native = stages.get(stage);
      if (!native) { failures.push(`${stage}: the native run wrote no such frame`); continue; }
      const rgba = Buffer.from(shown.rgba, 'base64');
      const difference = compareWithNative(stage, rgba, native, options.out);
      if (!difference) {
        console.log(`page_tests: ${stage}: page frame ${shown.frame} equals native frame ` +
          `${native.frame} exactly`);
        continue;
      }
      // Which native frame it equals tells a frame missed (the program fell behind) from a
      // difference in drawing.
      const equal = nativeFrameEqualTo(rgba);
      failures.push(`${stage} (page frame ${shown.frame}, native frame ${native.frame}): ` +
        `${difference}; ` + (equal === undefined ? 'it equals no native frame'
        : `it equals native frame ${equal}`));
    }
    console.log(`page_tests: stepped from the title with ${listless} steps that found no list waiting`);
    await page.close();
    return failures;
  },

  // The page at the sizes of phones, upright and sideways, at two device pixel ratios, and on a
  // wide window with ?scale=3: the panel (scaled below 1 where it must be) and its buttons are
  // inside the viewport, the key list stays on the panel, and a finger's taps on the three
  // calibration dots land on them. A finger's swipe on the panel is taken by the panel (every
  // touch event's default prevented) and neither scrolls nor zooms the page. Full screen fits
  // the panel to the screen.
  async sizes(browser, url) {
    const cases = [
      { width: 375, height: 667, scale: 2, phone: true },
      { width: 375, height: 667, scale: 3, phone: true, fullscreen: true },
      { width: 667, height: 375, scale: 2, phone: true, fullscreen: true },
      { width: 667, height: 375, scale: 3, phone: true },
      { width: 1600, height: 1000, scale: 1, query: '?scale=3', panelWidth: 1440 },
    ];
    const failures = [];
    for (const c of cases) {
      const where = `${c.width} x ${c.height} at ${c.scale}${c.query ?? ''}`;
      const page = await browser.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
      try {
        await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.scale,
          isMobile: !!c.phone, hasTouch: !!c.phone });
        await page.goto(url + (c.query ?? ''), { waitUntil: 'load' });
        await waitInPage(page, `${where}: 30 frames`, 20000, () => window.novixemuPage.view.framesShown >= 30);
        let at = await layout(page);
        const viewport = { width: c.width, height: c.height };
        failures.push(...layoutProblems(where, at, viewport));
        if (c.panelWidth && Math.abs(at.panel.right - at.panel.left - c.panelWidth) > 0.5) {
          failures.push(`${where}: the panel is ${at.panel.right - at.panel.left} px wide, expected ${c.panelWidth}`);
        }
        console.log(`page_tests: sizes: ${where}: panel ${(at.panel.right - at.panel.left).toFixed(1)} x ` +
          `${(at.panel.bottom - at.panel.top).toFixed(1)} from (${at.panel.left.toFixed(1)}, ${at.panel.top.toFixed(1)}), ` +
          `scale ${at.shown.toFixed(3)}, ${at.rendering}`);
        await page.focus('#panel');
        await page.keyboard.press('F1');
        failures.push(...layoutProblems(`${where}, the key list open`, await layout(page), viewport));
        await page.keyboard.press('Escape');
        if (c.phone) {
          failures.push(...await swipeProblems(page, where));
        }
        if (c.fullscreen) {
          // A tap on the button: full screen needs a person's gesture.
          await page.tap('#fullscreen');
          await waitInPage(page, `${where}: full screen`, 5000, () => document.fullscreenElement);
          await new Promise((r) => setTimeout(r, 300));
          at = await layout(page);
          if (!inside(at.panel, viewport)) failures.push(`${where}, full screen: the panel is not inside the screen`);
          console.log(`page_tests: sizes: ${where}, full screen: panel from (${at.panel.left.toFixed(1)}, ` +
            `${at.panel.top.toFixed(1)}), scale ${at.shown.toFixed(3)}`);
        }
        // The calibration's dots, tapped by a finger (or clicked, on the wide window), land on them.
        await calibrate(page, async (point) => {
          if (c.phone) return page.touchscreen.tap(point.x, point.y);
          await page.mouse.click(point.x, point.y, { delay: 100 });
        }).catch((error) => failures.push(`${where}${c.fullscreen ? ', full screen' : ''}: ${error.message}`));
        if (c.fullscreen && c.scale === 3 && !failures.length) {
          await page.screenshot({ path: path.join(options.out, `fullscreen-${c.width}x${c.height}.png`) });
        }
      } catch (error) {
        failures.push(`${where}: ${error.message}`);
      }
      failures.push(...problems.map((p) => `${where}: ${p}`));
      await page.close();
    }
    return failures;
  },

  async drag(browser, url) {
    const { page, problems } = await openPage(browser, url);
    // The first with a finger, a tap quicker than a frame; the others with the mouse.
    await calibrate(page, async (at, i) => {
      if (i === 0) return page.touchscreen.tap(at.x, at.y);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await new Promise((r) => setTimeout(r, 120));
      await page.mouse.up();
    });
    // The logo plays, then the title's red button waits at (240, 212).
    await waitInPage(page, 'the title screen\'s button', 30000, () => {
      const d = document.getElementById('panel').getContext('2d').getImageData(240, 212, 1, 1).data;
      return d[0] === 180 && d[1] === 35 && d[2] === 35;
    });
    await tap(page, 240, 212);
    await waitInPage(page, 'the gauges screen', 20000, () => {
      const d = document.getElementById('panel').getContext('2d').getImageData(240, 212, 1, 1).data;
      return !(d[0] > 150 && d[1] < 120 && d[2] < 120);
    });
    await new Promise((r) => setTimeout(r, 500));

    // The X Position gauge fills the left half of the panel; only the touch moves it.
    const xGauge = [0, 0, 240, 272];
    const settle = () => new Promise((r) => setTimeout(r, 300));
    const before = await regionDigest(page, ...xGauge);
    await settle();
    const failures = [...problems];
    if (await regionDigest(page, ...xGauge) !== before) failures.push('the X gauge moved untouched');
    const start = await panelPoint(page, 40, 136);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    const seen = new Set();
    for (let x = 40; x <= 440; x += 50) {
      const at = await panelPoint(page, x, 136);
      await page.mouse.move(at.x, at.y, { steps: 4 });
      await settle();
      seen.add(await regionDigest(page, ...xGauge));
    }
    // Released outside the canvas: pointer capture still delivers it, and the gauge stays put.
    await page.mouse.move(start.x, start.y + 600, { steps: 4 });
    await page.mouse.up();
    await settle();
    const afterRelease = await regionDigest(page, ...xGauge);
    await settle();
    if (seen.size < 8) failures.push(`the X gauge showed ${seen.size} pictures over 9 drag positions`);
    if (await regionDigest(page, ...xGauge) !== afterRelease) failures.push('the X gauge moved after the release');
    if (await page.evaluate(() => window.novixemuPage.view.pointerDown)) failures.push('the release outside the canvas was lost');
    return failures;
  },

  // The window's keys as the page has them, through the run loop, on the calibration screen
  // (its target's ripple is a new list every frame), while the panel has the focus: Space
  // pauses (the frame counter stands), N shows exactly one frame, Space goes on, + zooms by a
  // whole scale, R records a GIF that R again downloads (each said in a notice on the panel),
  // ` held fast-forwards well above the panel's 60 frames a second and back to it when let go.
  // Tab moves the focus to the buttons, and there the keys are the page's own. F1 opens the key
  // list and Esc closes it; Esc again ends the run, and the page then offers a new run.
  async keys(browser, url) {
    const { page, problems } = await openPage(browser, url + '?scale=1');
    await waitInPage(page, '30 frames presented', 20000, () => window.novixemuPage.view.framesShown >= 30);
    const frame = () => page.evaluate(() => window.novixemuPage.view.frame);
    const statusLine = () => page.$eval('#status', (e) => e.textContent);
    const width = () => page.$eval('#panel', (c) => c.getBoundingClientRect().width);
    const focused = () => page.evaluate(() => document.activeElement?.id ?? '');
    const noticesShown = () => page.$eval('#notices', (e) => e.innerText);
    const wait = (ms) => new Promise((r) => setTimeout(r, ms));
    const rateOver = async (ms) => {
      const from = { frame: await frame(), at: Date.now() };
      await wait(ms);
      return (await frame() - from.frame) / ((Date.now() - from.at) / 1000);
    };
    const failures = [...problems];
    if (await focused() !== 'panel') failures.push(`at the start the focus is on "${await focused()}", not the panel`);
    await page.keyboard.press('Space');
    await waitInPage(page, 'Space: paused', 5000, () => window.novixemuPage.view.paused);
    await wait(400);
    const paused = await frame();
    await wait(400);
    if (await frame() !== paused) failures.push(`paused, the frame went on from ${paused} to ${await frame()}`);
    for (const expected of [paused + 1, paused + 2]) {
      await page.keyboard.press('n');
      await wait(400);
      if (await frame() !== expected) failures.push(`N: frame ${await frame()}, expected ${expected}`);
    }
    if (!(await statusLine()).includes('paused')) failures.push(`paused: the status line says "${await statusLine()}"`);
    await page.keyboard.press('Space');
    await wait(400);
    if (await frame() <= paused + 2) failures.push('Space again: the frames did not go on');
    const before = await width();
    await page.keyboard.press('+');
    if (await width() !== before + 480) failures.push(`+: the panel is ${await width()} px wide, expected ${before + 480}`);
    // + where no larger scale has room says so once, however often it is pressed; - goes back.
    for (let i = 0; i < 8; ++i) await page.keyboard.press('+');
    const zoomLines = (await noticesShown()).split('\n').filter((l) => l.startsWith('zoom:'));
    if (zoomLines.length !== 1) failures.push(`+ at the largest scale: the notices say "${await noticesShown()}"`);
    for (let i = 0; i < 8 && await width() > before + 480; ++i) await page.keyboard.press('-');

    await page.evaluate(() => {
      window.novixemuPage.onDownload = async (name, blob) => {
        window.downloaded = { name, bytes: Array.from(new Uint8Array(await blob.arrayBuffer())) };
      };
    });
    await page.keyboard.press('r');
    await waitInPage(page, 'R: recording', 5000, () => window.novixemuPage.view.recording);
    await wait(1000);
    if (!(await statusLine()).includes('recording')) failures.push(`recording: the status line says "${await statusLine()}"`);
    if (!/recording to \S+\.gif/.test(await noticesShown())) failures.push(`recording: the notices say "${await noticesShown()}"`);
    await page.keyboard.press('r');
    await waitInPage(page, 'R again: the GIF downloaded', 10000, () => window.downloaded);
    failures.push(...gifProblems(await page.evaluate(() => window.downloaded)));
    await wait(200);
    if (!/recording written to \S+\.gif \(\d+ images\)/.test(await noticesShown())) {
      failures.push(`recording written: the notices say "${await noticesShown()}"`);
    }

    await page.keyboard.down('Backquote');
    await waitInPage(page, '` held: fast forward', 5000, () => window.novixemuPage.view.fastForward);
    const fast = await rateOver(1000);
    const held = await statusLine();
    await page.keyboard.up('Backquote');
    await waitInPage(page, '` let go: the panel\'s pace', 5000, () => !window.novixemuPage.view.fastForward);
    const paced = await rateOver(1000);
    console.log(`page_tests: keys: ${fast.toFixed(0)} frames/s with \` held, ${paced.toFixed(1)} after`);
    if (fast < 240) failures.push(`\` held: ${fast.toFixed(0)} frames/s, expected well above 60 (240)`);
    if (paced > 70) failures.push(`\` let go: still ${paced.toFixed(0)} frames/s`);
    if (!held.includes('fast forward')) failures.push(`\` held: the status line says "${held}"`);

    // Tab leaves the panel for the first button and fast-forwards nothing; the panel's keys do
    // nothing there, and Shift+Tab comes back.
    await page.keyboard.press('Tab');
    if (await focused() !== 'screenshot') failures.push(`Tab: the focus is on "${await focused()}", expected the first button`);
    if (await page.evaluate(() => window.novixemuPage.view.fastForward)) failures.push('Tab fast-forwards');
    await page.keyboard.press('s');
    await page.keyboard.press('F1');
    if (await page.$eval('#overlay', (e) => !e.hidden)) failures.push('S on a button: the status overlay came on');
    if (await page.$eval('#help', (e) => !e.hidden)) failures.push('F1 on a button: the key list opened');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    if (await focused() !== 'panel') failures.push(`Shift+Tab: the focus is on "${await focused()}", expected the panel`);

    // Esc closes the key list first; the run goes on.
    await page.keyboard.press('F1');
    if (await page.$eval('#help', (e) => e.hidden)) failures.push('F1: no key list');
    await page.keyboard.press('Escape');
    await wait(300);
    if (await page.$eval('#help', (e) => !e.hidden)) failures.push('Esc: the key list stayed open');
    if (await page.evaluate(() => window.novixemuPage.view.ended !== null)) failures.push('Esc on the key list ended the run');

    await page.keyboard.press('Escape');
    await waitInPage(page, 'Esc: the run\'s end', 5000, () => window.novixemuPage.view.ended !== null);
    const ended = await page.evaluate(() => window.novixemuPage.view.ended);
    if (ended !== 0) failures.push(`Esc: the run ended with status ${ended}, expected 0`);
    if (await focused() !== 'again') failures.push(`the run ended: the focus is on "${await focused()}", not the Run again button`);
    // A new run from the page: Enter on the focused button.
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.keyboard.press('Enter')]);
    await waitInPage(page, 'the new run: 30 frames presented', 20000,
      () => window.novixemuPage.view.framesShown >= 30 && window.novixemuPage.view.ended === null);
    if (!new URL(page.url()).search.includes('scale=1')) failures.push(`the new run lost the settings: ${page.url()}`);
    return failures;
  },

  // The status line at the end counts the frames the emulator showed: ?frames=60 ends on 60.
  async 'frame-count'(browser, url) {
    const { page, problems } = await openPage(browser, url + '?frames=60');
    await waitInPage(page, 'the run\'s end', 20000, () => window.novixemuPage.view.ended !== null);
    const status = await page.$eval('#status', (e) => e.textContent);
    const failures = [...problems];
    if (!/exit status 0\), frames 60,/.test(status)) failures.push(`status line: "${status}"`);
    return failures;
  },

  // The inspector panel: the Capture button writes the gauges frame's capture, which downloads
  // and opens; a click on a needle's pixel names the needle's line as its last writer, one on a
  // digit's ink the digit's cell; the capture opens again from the file input in a page without
  // the autopilot, a truncated one gives its one line, and the panel's frame rate with the
  // inspector open is reported.
  async inspector(browser, url) {
    const failures = [];
    const { page, problems } = await openPage(browser, url + '?touch=auto');
    await page.evaluate(() => {
      window.downloads = [];
      window.novixemuPage.onDownload = async (name, blob) =>
        window.downloads.push({ name, bytes: Array.from(new Uint8Array(await blob.arrayBuffer())) });
      window.novixemuPage.onPresented = (frame, stage) => { if (stage) window.lastStage = stage; };
    });
    await waitInPage(page, 'the gauges screen', 60000, () => window.lastStage === 'gauges-x130');
    await page.click('#inspector-toggle');
    await page.click('#capture');
    await waitInPage(page, 'the capture downloaded and opened', 10000,
      () => window.downloads.length && window.novixemuInspector.state.loaded);
    const capture = await page.evaluate(() => window.downloads[0]);
    if (!/^capture-\d+\.vcap$/.test(capture.name)) failures.push(`capture: downloaded as "${capture.name}"`);
    const capturePath = path.join(options.out, capture.name);
    writeFileSync(capturePath, Buffer.from(capture.bytes));

    // A needle: the white lines within the dial's clip (its upper part, to y = 130), its solid
    // pixel below the top; a digit: the first cell drawn with the large digit font, a red pixel.
    const chosen = await page.evaluate(() => {
      const list = window.novixemuInspector.state.list;
      const picture = document.getElementById('inspector-picture');
      const rgb = picture.getContext('2d').getImageData(0, 0, 480, 272).data;
      const colour = (x, y) => (rgb[4 * (y * 480 + x)] << 16) | (rgb[4 * (y * 480 + x) + 1] << 8) |
        rgb[4 * (y * 480 + x) + 2];
      const find = (box, wanted, below) => {
        for (let y = box.y + below; y < box.y + box.height; ++y) {
          for (let x = box.x; x < box.x + box.width; ++x) if (colour(x, y) === wanted) return { x, y };
        }
        return null;
      };
      const needle = list.groups.find((g) => g.primitive === 'PRIM_LINES' &&
        list.words[g.last].state.colour === '0xFFFFFF' &&
        list.words[g.last].state.clip.y + list.words[g.last].state.clip.height === 130);
      const uses = JSON.parse(UTF8ToString(Module._novixemu_page_inspect_bitmaps()));
      const digits = uses.filter((u) => u.bitmap.height > 60).at(-1);
      const digit = digits && list.words[digits.words[0]];
      return {
        needle: needle && { first: needle.first, last: needle.last, at: find(needle.painted, 0xFFFFFF, 21) },
        digit: digit && { index: digit.index, at: find(digit.painted, 0xFF0000, 0) },
      };
    });
    const clickInspected = async (at) => {
      const point = await page.$eval('#inspector-picture', (canvas, x, y) => {
        canvas.scrollIntoView({ block: 'center' });
        const box = canvas.getBoundingClientRect();
        // The mouse's events carry whole CSS pixels: the first whole one inside the pixel.
        const whole = (from, size, pixels, wanted) => {
          for (let c = Math.floor(from + wanted * size / pixels); ; ++c) {
            if (Math.floor((c - from) * pixels / size) === wanted) return c;
          }
        };
        return { x: whole(box.left, box.width, 480, x), y: whole(box.top, box.height, 272, y) };
      }, at.x, at.y);
      await page.mouse.click(point.x, point.y);
      return page.$eval('#inspector-pixel .inspector-title', (e) => e.textContent);
    };
    if (!chosen.needle?.at) {
      failures.push('no needle in the captured list');
    } else {
      const said = await clickInspected(chosen.needle.at);
      const writer = /last written by word (\d+) (\S+)/.exec(said);
      if (!writer || writer[2] !== 'dl_vertex_fine' || +writer[1] < chosen.needle.first ||
          +writer[1] > chosen.needle.last) {
        failures.push(`needle pixel ${chosen.needle.at.x},${chosen.needle.at.y}: "${said}", ` +
          `expected a dl_vertex_fine of words ${chosen.needle.first} to ${chosen.needle.last}`);
      }
    }
    if (!chosen.digit?.at) {
      failures.push('no digit in the captured list');
    } else {
      const said = await clickInspected(chosen.digit.at);
      if (!said.includes(`last written by word ${chosen.digit.index} `)) {
        failures.push(`digit pixel ${chosen.digit.at.x},${chosen.digit.at.y}: "${said}", ` +
          `expected word ${chosen.digit.index}, the digit's cell`);
      }
    }
    await page.screenshot({ path: path.join(options.out, 'inspector.png'), fullPage: true });
    failures.push(...problems);
    await page.close();

    // Made anywhere: the file opened through the file input, in a page whose run goes on.
    const second = await openPage(browser, url);
    const view = second.page;
    await waitInPage(view, '30 frames presented', 20000, () => window.novixemuPage.view.framesShown >= 30);
    await view.click('#inspector-toggle');
    const input = await view.$('#inspector-file');
    const truncated = path.join(options.out, 'truncated.vcap');
    writeFileSync(truncated, Buffer.from(capture.bytes.slice(0, 40)));
    await input.uploadFile(truncated);
    await waitInPage(view, 'the truncated file refused', 10000,
      () => !document.getElementById('inspector-error').hidden);
    const refusal = await view.$eval('#inspector-error', (e) => e.textContent);
    if (!refusal.startsWith('truncated.vcap: ') || refusal.includes('\n')) {
      failures.push(`truncated capture: "${refusal}", expected one line naming the file`);
    }
    await input.uploadFile(capturePath);
    await waitInPage(view, 'the capture opened from the file input', 10000,
      () => window.novixemuInspector.state.loaded);
    const source = await view.$eval('#inspector-source', (e) => e.textContent);
    if (!source.startsWith(capture.name)) failures.push(`file input: the inspector shows "${source}"`);
    // The panel's rate with the inspector open, a pixel clicked and a word chosen meanwhile.
    const rate = async (ms, during) => {
      const from = await view.evaluate(() => [window.novixemuPage.view.framesShown, performance.now()]);
      await during();
      await new Promise((r) => setTimeout(r, ms));
      const to = await view.evaluate(() => [window.novixemuPage.view.framesShown, performance.now()]);
      return (to[0] - from[0]) * 1000 / (to[1] - from[1]);
    };
    const presented = await rate(3000, async () => {
      await view.evaluate(() => {
        window.novixemuInspector.showPixel(240, 100);
        window.novixemuInspector.showWord(40);
      });
    });
    console.log(`page_tests: inspector: ${presented.toFixed(1)} frames/s presented with the inspector open`);
    failures.push(...second.problems);
    return failures;
  },

  async 'bad-settings'(browser, url) {
    const table = [
      ['?scale=12', 'novixemu: NOVIXEMU_SCALE=12: expected a whole number from 1 to 8'],
      ['?speed=slow', 'novixemu: NOVIXEMU_SPEED=slow: expected realtime or fast'],
      ['?frontend=tv', 'novixemu: NOVIXEMU_FRONTEND=tv: expected auto, window or headless'],
    ];
    const failures = [];
    for (const [query, line] of table) {
      const { page } = await openPage(browser, url + query);
      await waitInPage(page, `${query}: the run's end`, 20000, () => window.novixemuPage.view.ended !== null);
      const shown = await page.$eval('#messages', (e) => e.textContent);
      const status = await page.$eval('#status', (e) => e.textContent);
      if (!shown.includes(line)) failures.push(`${query}: expected "${line}", the page shows "${shown}"`);
      if (!status.includes('exit status 2')) failures.push(`${query}: status line "${status}"`);
      await page.close();
    }
    return failures;
  },
};

async function main() {
  const name = positionals[0];
  if (!CASES[name]) {
    console.error(`page_tests: unknown case "${name}": expected one of ${Object.keys(CASES).join(', ')}`);
    return 2;
  }
  const missing = [];
  if (!options.chromium || !existsSync(options.chromium)) missing.push(`chromium (${options.chromium})`);
  if (!options.page || !existsSync(path.join(options.page, 'index.html'))) {
    missing.push(`the built page (${options.page}/index.html; ./setup.sh web)`);
  }
  if (missing.length) {
    console.log(`page_tests: ${name}: missing ${missing.join(' and ')}`);
    // In CI the page and the browser are installed on purpose: missing them is a failure.
    return process.env.CI ? 1 : 77;
  }
  mkdirSync(options.out, { recursive: true });
  const server = await startServer(options.serve, options.page);
  const { browser, close } = await launchBrowser(options.chromium);
  let failures;
  try {
    failures = await CASES[name](browser, server.url);
  } catch (error) {
    failures = [error.message];
  } finally {
    await close();
    server.stop();
  }
  for (const failure of failures) console.log(`page_tests: ${name}: ${failure}`);
  console.log(failures.length ? `0 passed, 1 failed` : `1 passed, 0 failed`);
  return failures.length ? 1 : 0;
}

process.exitCode = await main();
