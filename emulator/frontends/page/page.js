// The page's main thread: it puts the URL's settings into the program's environment, presents
// each frame the front end publishes (at animation frames), and forwards the pointer and the
// keys. The program, the emulator and the front end run on workers (gauges.js); this thread never
// waits for them, and they reach it only through the shared memory behind the novixemu_page_*
// functions (emulator/frontends/page/page_exchange.h).
'use strict';

const PANEL_WIDTH = 480;
const PANEL_HEIGHT = 272;
const MAX_SCALE = 8;

const canvas = document.getElementById('panel');
const context = canvas.getContext('2d', { alpha: false });
const panelFrame = document.getElementById('panel-frame');
const controls = document.getElementById('controls');
const statusLine = document.getElementById('status');
const messages = document.getElementById('messages');
const overlay = document.getElementById('overlay');
const notices = document.getElementById('notices');
const crosshair = document.getElementById('crosshair');
const help = document.getElementById('help');
const pauseButton = document.getElementById('pause');
const recordButton = document.getElementById('record');
const againButton = document.getElementById('again');

// The URL's settings are the emulator's NOVIXEMU_* variables without the prefix, in lower case:
// ?touch=auto&scale=3 sets NOVIXEMU_TOUCH=auto and NOVIXEMU_SCALE=3. The emulator's settings
// table checks them as it checks the environment, with the same one-line errors.
function settingsFromUrl(search) {
  const environment = {};
  for (const [name, value] of new URLSearchParams(search)) {
    environment['NOVIXEMU_' + name.toUpperCase()] = value;
  }
  return environment;
}

function showMessage(text, isError) {
  messages.hidden = false;
  const line = document.createElement('div');
  line.textContent = text;
  if (isError) line.className = 'error';
  messages.appendChild(line);
}

// The run's notices (a screenshot, a recording started or written, an output that failed) over
// the panel's foot for NOTICE_MS each, at most NOTICES_SHOWN at once, as the window shows them.
const NOTICE_MS = 4000;
const NOTICES_SHOWN = 3;
function showNotice(text, isError) {
  // A line said again (+ at the largest scale) shows once, from its last time.
  for (const shown of [...notices.children]) {
    if (shown.textContent === text && (shown.className === 'error') === isError) shown.remove();
  }
  const line = document.createElement('div');
  line.textContent = text;
  if (isError) line.className = 'error';
  notices.appendChild(line);
  while (notices.childElementCount > NOTICES_SHOWN) notices.firstElementChild.remove();
  setTimeout(() => line.remove(), NOTICE_MS);
}

const view = {
  scale: 0,            // the whole scale asked for (?scale=, + and -); 0 until the run says
  shown: 0,            // CSS pixels per panel pixel as shown: the scale, or less where it must
  paused: false,       // as the run loop reports it
  fastForward: false,
  recording: false,
  swapPending: false,  // the program's next list waits for the display
  overlay: false,
  fit: false,          // as large as the room allows, not a whole number of pixels
  crosshair: false,
  pointerDown: false,
  pointer: { x: -1, y: -1 },
  presented: 0,        // the sequence number of the picture on the canvas
  noticesSeen: 0,      // the notices taken from the front end
  framesShown: 0,      // frames this page has presented
  rateSince: performance.now(),
  rateFrames: 0,
  presentedRate: 0,    // frames this page presented per second
  rate: 0,             // frames the chip displayed per second (the run loop's figure)
  frame: 0,
  faults: 0,
  ready: false,        // the module is instantiated: its functions may be called
  ended: null,         // the run's exit status once it ended
};

// The room the panel has, in CSS pixels: in full screen the whole screen; otherwise the window
// less the page's margins, the title above the panel and the buttons below it, so that the
// panel and its buttons are seen whole without scrolling.
function panelRoom() {
  if (document.fullscreenElement === panelFrame) {
    return { width: panelFrame.clientWidth, height: panelFrame.clientHeight };
  }
  const main = panelFrame.parentElement;
  const style = getComputedStyle(main);
  const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const gap = parseFloat(style.rowGap) || 0;
  const above = panelFrame.getBoundingClientRect().top + window.scrollY;
  const below = gap + controls.getBoundingClientRect().height + parseFloat(style.paddingBottom);
  return {
    width: document.documentElement.clientWidth - across,
    height: window.innerHeight - above - below,
  };
}

// The scale to show: the whole scale asked for (or 2 by default) when it fits the room, else the
// largest whole scale that does; where not even scale 1 fits (a phone), or with `fit` (F), the
// largest size of any scale that fits, pixels then no longer all of one size.
function scaleForRoom(room) {
  const fits = Math.max(0.1, Math.min(room.width / PANEL_WIDTH, room.height / PANEL_HEIGHT));
  const whole = Math.floor(fits);
  if (view.fit || whole < 1) return fits;
  if (document.fullscreenElement === panelFrame) return whole;
  return Math.min(view.scale || 2, whole);
}

// Sharp where it can be: a panel pixel that is a whole number of device pixels (or at least
// three, where a fraction barely shows) is drawn as a block; a fraction of fewer is smoothed,
// since blocks of 1 and 2 device pixels side by side would make uneven strokes.
function sharpAt(shown) {
  const devicePixels = shown * window.devicePixelRatio;
  return Math.abs(devicePixels - Math.round(devicePixels)) < 0.01 || devicePixels >= 3;
}

function applyScale() {
  if (!view.scale) return;
  const shown = scaleForRoom(panelRoom());
  view.shown = shown;
  canvas.style.width = PANEL_WIDTH * shown + 'px';
  canvas.style.height = PANEL_HEIGHT * shown + 'px';
  canvas.style.imageRendering = sharpAt(shown) ? 'pixelated' : 'auto';
}

// The scale the run asks for (?scale=N), reduced with one line when the page has no room for it.
function startScale(requested) {
  view.scale = requested || 2;
  applyScale();
  if (requested && view.shown < requested && !view.fit) {
    const room = panelRoom();
    showMessage(`novixemu: NOVIXEMU_SCALE=${requested} needs ${PANEL_WIDTH * requested} x ` +
      `${PANEL_HEIGHT * requested} px, more than the page's ${Math.floor(room.width)} x ` +
      `${Math.floor(room.height)}: showing scale ${+view.shown.toFixed(2)}`, false);
  }
}

// + and -: the next whole scale, while the room has space for it.
function zoom(steps) {
  if (!view.scale) return;
  const room = panelRoom();
  const fits = Math.floor(Math.min(room.width / PANEL_WIDTH, room.height / PANEL_HEIGHT));
  const wanted = Math.max(1, Math.min(MAX_SCALE, Math.min(view.scale, Math.max(1, fits)) + steps));
  if (steps > 0 && wanted > fits) {
    showNotice(`zoom: scale ${Math.max(1, fits)} is the largest the page has room for`, false);
    return;
  }
  view.scale = wanted;
  view.fit = false;
  applyScale();
}
for (const type of ['resize', 'orientationchange']) window.addEventListener(type, applyScale);

// A pointer position as the panel pixel under it; off the panel gives coordinates outside it.
function panelPixel(event) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - box.left) * PANEL_WIDTH / box.width),
    y: Math.floor((event.clientY - box.top) * PANEL_HEIGHT / box.height),
  };
}

function sendPointer(event, pressed) {
  const at = panelPixel(event);
  view.pointer = at;
  crosshair.style.left = (at.x + 0.5) * canvas.clientWidth / PANEL_WIDTH + 'px';
  crosshair.style.top = (at.y + 0.5) * canvas.clientHeight / PANEL_HEIGHT + 'px';
  if (view.ready) {
    Module._novixemu_page_pointer(at.x, at.y, pressed ? 1 : 0);
  }
}

canvas.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  // Capture: the release arrives even when it happens outside the canvas.
  canvas.setPointerCapture(event.pointerId);
  canvas.focus();
  view.pointerDown = true;
  sendPointer(event, true);
  event.preventDefault();
});
canvas.addEventListener('pointermove', (event) => {
  if (view.pointerDown || view.crosshair) sendPointer(event, view.pointerDown);
});
// Touch events too: a browser that would still take a finger for a pan or a double-tap zoom
// (one that ignores touch-action) gets none of them from the panel.
for (const type of ['touchstart', 'touchmove', 'touchend']) {
  canvas.addEventListener(type, (event) => event.preventDefault(), { passive: false });
}
for (const type of ['pointerup', 'pointercancel']) {
  canvas.addEventListener(type, (event) => {
    if (!view.pointerDown) return;
    view.pointerDown = false;
    sendPointer(event, false);
  });
}

// The run loop pauses, steps and fast-forwards (it holds the frame, or lets the display run as
// fast as the program makes lists); the page forwards the keys and shows what the loop reports.
function togglePause() {
  if (view.ready) Module._novixemu_page_toggle_pause();
}

function stepOneFrame() {
  if (view.ready) Module._novixemu_page_step();
}

function holdFastForward(held) {
  if (view.ready) Module._novixemu_page_fast_forward_held(held ? 1 : 0);
}

function endRun() {
  if (view.ready) Module._novixemu_page_end_run();
}

function toggleRecording() {
  if (view.ready) Module._novixemu_page_toggle_recording();
}

// Offers `blob` as a download named `name`; tests and tools may watch it (onDownload).
function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  window.novixemuPage.onDownload?.(name, blob);
}

// The canvas holds the frame as the emulator made it (the overlays are elements above it).
function saveScreenshot() {
  const name = 'veltra-frame-' + String(view.frame).padStart(6, '0') + '.png';
  canvas.toBlob((blob) => {
    download(name, blob);
    showNotice(`screenshot downloaded as ${name}`, false);
  }, 'image/png');
}

// The run loop writes a recording into the module's memory file system and says where when it
// is complete ("recording written to PATH (N images)"): the page hands the file on as a download
// and frees its memory.
function downloadRecording(message) {
  const written = /recording written to (.+) \(\d+ images\)$/.exec(message);
  if (!written) return;
  const path = written[1];
  const bytes = Module.FS.readFile(path);
  Module.FS.unlink(path);
  download(path.split('/').pop(), new Blob([bytes], { type: 'image/gif' }));
}

function toggleFit() {
  view.fit = !view.fit;
  applyScale();
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else panelFrame.requestFullscreen?.();
}

function toggleHelp() {
  help.hidden = !help.hidden;
}

// Esc closes what is open over the panel first (the key list); only then does it end the run.
function escape() {
  if (!help.hidden) help.hidden = true;
  else endRun();
}

// The keys of the window front end (emulator/frontends/window/key_table.cpp), in its order; the
// help lists this table. They act while the panel has the keyboard focus (a click or a touch
// on it, or Tab to it), so that Space, Tab and the others keep their usual meaning everywhere
// else on the page. Tab moves the focus as on any page, so fast forward is held on the key left
// of 1 (` on most layouts; by its place, whatever it prints), or with the button. A browser
// keeps some keys for itself: F11 (its own full screen) and F12 (its developer tools) in most,
// F1 (its help) in some, and Esc leaves full screen before the page sees it. The page's
// buttons and the second keys serve instead.
const KEYS = [
  { keys: ['Escape'], label: 'Esc', action: 'close this list, else end the run', down: escape },
  { keys: ['F1', '?'], label: 'F1, ?', action: 'this list, on or off', down: toggleHelp },
  { keys: [' ', 'Pause'], label: 'Space', action: 'pause or go on', down: togglePause },
  { keys: ['n'], label: 'N', action: 'one frame, then pause', down: stepOneFrame },
  { keys: [], codes: ['Backquote'], label: '`', action: 'fast forward while held',
    down: () => holdFastForward(true), up: () => holdFastForward(false) },
  { keys: ['+', '='], label: '+', action: 'zoom in', down: () => zoom(+1) },
  { keys: ['-'], label: '-', action: 'zoom out', down: () => zoom(-1) },
  { keys: ['F11'], label: 'F11', action: 'full screen, on or off', down: toggleFullscreen },
  { keys: ['f'], label: 'F', action: 'fit the page or whole pixels', down: toggleFit },
  { keys: ['s'], label: 'S', action: 'status line on the panel, on or off',
    down: () => { view.overlay = !view.overlay; overlay.hidden = !view.overlay; } },
  { keys: ['c'], label: 'C', action: 'touch crosshair, on or off',
    down: () => { view.crosshair = !view.crosshair; crosshair.hidden = !view.crosshair; } },
  { keys: ['r'], label: 'R', action: 'record a GIF, or stop (GIF download)', down: toggleRecording },
  { keys: ['F12'], label: 'F12', action: 'screenshot (PNG download)', down: saveScreenshot },
  { keys: ['v'], label: 'V', action: 'frame capture (.vcap download, opened in the inspector)',
    down: () => window.novixemuInspector.capture() },
  { keys: ['i'], label: 'I', action: 'the inspector, open or closed',
    down: () => window.novixemuInspector.toggle() },
  { keys: ['.', ']'], label: '.', action: 'inspector: the panel after the next word',
    down: () => window.novixemuInspector.step(1) },
  { keys: [',', '['], label: ',', action: 'inspector: the word before',
    down: () => window.novixemuInspector.step(-1) },
];
help.textContent = 'Keys (while the panel has the focus)\n' +
  KEYS.map((k) => k.label.padEnd(8) + k.action).join('\n') +
  '\nTab     the next button, as everywhere' +
  '\n\nThe pointer (mouse, finger) is the touch.';

function keyEntry(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  return KEYS.find((k) => k.keys.includes(key) || k.codes?.includes(event.code)) ?? null;
}
canvas.addEventListener('keydown', (event) => {
  const entry = keyEntry(event);
  if (!entry) return;
  event.preventDefault();
  if (!event.repeat) entry.down();
});
canvas.addEventListener('keyup', (event) => {
  const entry = keyEntry(event);
  if (!entry?.up) return;
  event.preventDefault();
  entry.up();
});
// A key held while the panel loses the focus never comes up.
canvas.addEventListener('blur', () => holdFastForward(false));
window.addEventListener('blur', () => holdFastForward(false));
document.addEventListener('fullscreenchange', applyScale);
document.getElementById('screenshot').addEventListener('click', saveScreenshot);
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
pauseButton.addEventListener('click', togglePause);
recordButton.addEventListener('click', toggleRecording);
const fastForwardButton = document.getElementById('fast-forward');
fastForwardButton.addEventListener('pointerdown', (event) => {
  fastForwardButton.setPointerCapture(event.pointerId);
  holdFastForward(true);
});
for (const type of ['pointerup', 'pointercancel']) {
  fastForwardButton.addEventListener(type, () => holdFastForward(false));
}
// The module's threads cannot start a second run of the program in the same page (its state
// stays as the first run left it): a new run is a new page, with the same settings.
againButton.addEventListener('click', () => location.reload());

function statusText() {
  if (view.ended !== null) {
    return `the run ended (exit status ${view.ended}), frames ${view.frame}, faults ${view.faults}`;
  }
  if (!view.frame) return 'starting...';
  return `${view.rate.toFixed(1)} frames/s, frame ${view.frame}, faults ${view.faults}` +
    (view.paused ? ', paused' : '') + (view.fastForward ? ', fast forward' : '') +
    (view.recording ? ', recording' : '');
}

// The picture from the front end onto the canvas, once per published frame; and the notices.
const picture = context.createImageData(PANEL_WIDTH, PANEL_HEIGHT);
function takePublished() {
  const notice = Module._novixemu_page_notices();
  if (notice !== view.noticesSeen) {
    showNotice(UTF8ToString(Module._novixemu_page_notice()), Module._novixemu_page_notice_failed() !== 0);
    view.noticesSeen = notice;
    Module._novixemu_page_notice_read(notice);
  }
  const sequence = Module._novixemu_page_published();
  if (sequence === view.presented) return;
  if (!view.scale) startScale(Module._novixemu_page_scale());
  const at = Module._novixemu_page_picture();
  picture.data.set(HEAPU8.subarray(at, at + PANEL_WIDTH * PANEL_HEIGHT * 4));
  context.putImageData(picture, 0, 0);
  view.frame = Module._novixemu_page_frame_number();
  view.faults = Module._novixemu_page_faults();
  const stage = UTF8ToString(Module._novixemu_page_stage());
  view.presented = sequence;
  Module._novixemu_page_presented(sequence);
  ++view.framesShown;
  ++view.rateFrames;
  // Tests and tools may watch each presented frame (frame number, autopilot stage).
  window.novixemuPage.onPresented?.(view.frame, stage);
}

function present(now) {
  requestAnimationFrame(present);
  if (!view.ready || view.ended !== null) return;
  takePublished();
  const paused = Module._novixemu_page_paused() !== 0;
  const fastForward = Module._novixemu_page_fast_forward() !== 0;
  const recording = Module._novixemu_page_recording() !== 0;
  view.swapPending = Module._novixemu_page_swap_pending() !== 0;
  if (paused !== view.paused || fastForward !== view.fastForward || recording !== view.recording) {
    view.paused = paused;
    view.fastForward = fastForward;
    view.recording = recording;
    pauseButton.textContent = paused ? 'Resume' : 'Pause';
    recordButton.textContent = recording ? 'Stop recording' : 'Record GIF';
    statusLine.textContent = statusText();
  }
  if (now - view.rateSince >= 250) {
    view.presentedRate = view.rateFrames * 1000 / (now - view.rateSince);
    view.rate = Module._novixemu_page_frames_per_second();
    view.rateSince = now;
    view.rateFrames = 0;
    statusLine.textContent = statusText();
    if (view.overlay) {
      overlay.textContent = `FPS ${view.rate.toFixed(1)}  FRAME ${view.frame}  SWAPS ` +
        `${Module._novixemu_page_swaps()}  FAULTS ${view.faults}`;
    }
  }
}

// The run's end: its last frame (the one that reached a frame limit, say) and last notices are
// published before the program exits; they go on the page before the status line says so.
function runEnded(status) {
  if (view.ready) takePublished();
  view.ended = status;
  statusLine.textContent = statusText();
  for (const button of controls.querySelectorAll('button')) button.disabled = button !== againButton;
  againButton.hidden = false;
  againButton.focus();
}

window.novixemuPage = { view, settingsFromUrl, onPresented: null, onDownload: null };

if (!self.crossOriginIsolated) {
  showMessage('This page needs cross-origin isolation for its threads (SharedArrayBuffer): serve ' +
    'it with the headers Cross-Origin-Opener-Policy: same-origin and ' +
    'Cross-Origin-Embedder-Policy: require-corp (./setup.sh serve does).', true);
  statusLine.textContent = 'not started';
} else {
  var Module = {
    preRun: [() => Object.assign(Module.ENV, settingsFromUrl(location.search))],
    print: (text) => console.log(text),
    printErr: (text) => {
      // The emulator's one-line messages belong on the page; a bad setting, a fault or a file
      // that cannot be written stands out.
      showMessage(text, /: expected |cannot |coprocessor fault/.test(text));
      console.warn(text);
      downloadRecording(text);
      window.novixemuInspector.captureWritten(text);
    },
    onRuntimeInitialized: () => { view.ready = true; },
    onExit: runEnded,
  };
  window.Module = Module;
  const script = document.createElement('script');
  script.src = 'gauges.js';
  document.body.appendChild(script);
  // The keys act while the panel has the focus: it has it from the start.
  canvas.focus({ preventScroll: true });
  requestAnimationFrame(present);
}
