// The page's inspector panel, beside the panel: a frame capture (one the Capture button asks the
// run for, or a .vcap file made anywhere, opened with the file picker or dropped on the panel)
// shown word by word with the state in force, the history of a pixel clicked on its picture, the
// panel after a chosen word with that word's primitive outlined, every bitmap, and the tag buffer.
//
// Every fact comes from the inspector compiled into the page's module, through the
// novixemu_page_inspect_* functions (emulator/frontends/page/page_inspector.cpp), as the JSON of
// `novixemu inspect --json`: nothing here decodes a word. The inspector runs on this thread, only
// when the person asks (a capture opened, a click), so the panel keeps presenting at its rate.
'use strict';

(() => {
  const aside = document.getElementById('inspector');
  const source = document.getElementById('inspector-source');
  const errorLine = document.getElementById('inspector-error');
  const fileInput = document.getElementById('inspector-file');
  const views = document.getElementById('inspector-views');
  const picture = document.getElementById('inspector-picture');
  const pictureNote = document.getElementById('inspector-picture-note');
  const wordBox = document.getElementById('inspector-word');
  const pixelBox = document.getElementById('inspector-pixel');
  const listBox = document.getElementById('inspector-list');
  const bitmapsBox = document.getElementById('inspector-bitmaps');
  const tags = document.getElementById('inspector-tags');
  const tagNote = document.getElementById('inspector-tag-note');
  const OPEN_PATH = '/inspector-open.vcap';

  const state = { loaded: false, list: null, selected: -1, pixel: null };

  function text(pointer) {
    const s = UTF8ToString(pointer);
    return s ? JSON.parse(s) : null;
  }

  function withPath(path, call) {
    const size = Module.lengthBytesUTF8(path) + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(path, at, size);
    try { return call(at); } finally { Module._free(at); }
  }

  // One of the inspector's pictures (page_inspector.cpp: 0 the panel after a word, 1 the tags,
  // 2 a bitmap's cells) onto `canvas`, at its own size.
  function drawPicture(canvas, view, arg) {
    const at = Module._novixemu_page_inspect_picture(view, arg);
    const width = Module._novixemu_page_inspect_picture_width();
    const height = Module._novixemu_page_inspect_picture_height();
    canvas.width = Math.max(1, width);
    canvas.height = Math.max(1, height);
    if (!width || !height) return;
    const image = new ImageData(width, height);
    image.data.set(HEAPU8.subarray(at, at + width * height * 4));
    canvas.getContext('2d').putImageData(image, 0, 0);
  }

  function element(tag, className, content) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (content !== undefined) e.textContent = content;
    return e;
  }

  function clipText(c) { return c ? `${c.x},${c.y} ${c.width}x${c.height}` : 'none'; }

  function stateText(s) {
    if (!s) return '';
    let line = `colour ${s.colour} alpha ${s.alpha}, line width ${s.line_width_px} px, ` +
      `point radius ${s.point_radius_px} px, clip ${clipText(s.clip)}, tag ${s.tag}` +
      (s.tag_mask ? '' : ' (tag mask 0)') + `, blend ${s.blend}`;
    if (s.primitive !== 'none') {
      const b = s.bitmap;
      line += `; ${s.primitive}, handle ${s.handle} cell ${s.cell}: ${b.format} at ${b.address}, ` +
        `stride ${b.stride}, ${b.height} rows, drawn ${b.draw_width}x${b.draw_height}`;
    }
    return line;
  }

  function showWord(index) {
    state.selected = index;
    drawPicture(picture, 0, index);
    pictureNote.textContent = index < 0 ? 'The captured frame. Click a pixel for its history.'
      : `The panel after word ${index}, its primitive outlined. Click a pixel for its history.`;
    for (const row of listBox.querySelectorAll('.selected')) row.classList.remove('selected');
    wordBox.replaceChildren();
    if (index < 0) return;
    listBox.querySelector(`[data-word="${index}"]`)?.classList.add('selected');
    const w = text(Module._novixemu_page_inspect_word(index));
    if (!w) return;
    wordBox.append(element('div', 'inspector-title', `Word ${w.index}: ${w.word} ${w.text}`),
      element('div', null, 'In force after it: ' + stateText(w.state)),
      element('div', null, `Painted: ${w.painted ? clipText(w.painted) : 'nothing'}` +
        (w.read ? `; reads handle ${w.read.handle} cell ${w.read.cell}, ` +
          `${w.read.bytes} bytes at ${w.read.address}` : '')),
      element('div', null, 'Made by: ' + (w.command || 'a list written directly')));
  }

  function showPixel(x, y) {
    const h = text(Module._novixemu_page_inspect_pixel(x, y));
    pixelBox.replaceChildren();
    state.pixel = h;
    if (!h) return;
    // last_writer names a word (null: none); its last event is the one that left the colour.
    const lastEvent = h.last_writer === null ? -1
      : h.events.findLastIndex((e) => e.word_index === h.last_writer);
    const last = lastEvent >= 0 ? h.events[lastEvent] : null;
    pixelBox.append(element('div', 'inspector-title', `Pixel ${h.x},${h.y}: ${h.colour}, tag ` +
      `${h.tag}; ` + (last ? `last written by word ${last.word_index} ${last.text}`
        : 'no word changed it')));
    const table = element('table');
    const head = element('tr');
    for (const title of ['word', '', 'coverage', 'before', 'after', 'outcome', 'tag']) {
      head.append(element('th', null, title));
    }
    table.append(head);
    h.events.forEach((e, i) => {
      const row = element('tr', i === lastEvent ? 'last-writer' : null);
      row.dataset.word = e.word_index;
      row.append(element('td', null, String(e.word_index)), element('td', null, e.text),
        element('td', null, String(e.coverage)), element('td', null, e.before),
        element('td', null, e.after), element('td', null, e.outcome),
        element('td', null, `${e.tag_before}\u2192${e.tag_after} (${e.tag})`));
      row.title = 'Drawn with: ' + stateText(e.state) + (e.command ? '\nMade by: ' + e.command : '');
      row.addEventListener('click', () => showWord(e.word_index));
      table.append(row);
    });
    pixelBox.append(table);
  }

  function showList(list) {
    listBox.replaceChildren();
    for (const g of list.groups) {
      const group = element('details', 'inspector-group');
      group.open = true;
      group.append(element('summary', null, `${g.primitive === 'none' ? 'state' : g.primitive}: ` +
        `words ${g.first} to ${g.last}` + (g.painted ? `, painted ${clipText(g.painted)}` : '')));
      for (let i = g.first; i <= g.last && i < list.words.length; ++i) {
        const w = list.words[i];
        const row = element('div', 'inspector-word-row', `${w.index}  ${w.text}`);
        row.dataset.word = w.index;
        row.title = 'In force after it: ' + stateText(w.state) +
          (w.command ? '\nMade by: ' + w.command : '');
        row.addEventListener('click', () => showWord(w.index));
        group.append(row);
      }
      listBox.append(group);
    }
  }

  function showBitmaps() {
    bitmapsBox.replaceChildren();
    const uses = text(Module._novixemu_page_inspect_bitmaps()) || [];
    uses.forEach((u, i) => {
      const figure = element('figure');
      const canvas = element('canvas');
      drawPicture(canvas, 2, i);
      const b = u.bitmap;
      figure.append(canvas, element('figcaption', null, `handle ${u.handle}: ${b.format} at ` +
        `${b.address}, stride ${b.stride}, ${b.height} rows, drawn ${b.draw_width}x` +
        `${b.draw_height}; cells ${u.cells.join(' ')}`));
      bitmapsBox.append(figure);
    });
  }

  // Opens the capture file at `path` of the module's file system; false with its one line shown.
  function openPath(path, name) {
    const ok = withPath(path, (at) => Module._novixemu_page_inspect_open(at));
    if (!ok) {
      errorLine.textContent = UTF8ToString(Module._novixemu_page_inspect_error())
        .replace(path, name);
      errorLine.hidden = false;
      return false;
    }
    errorLine.hidden = true;
    state.list = text(Module._novixemu_page_inspect_list());
    source.textContent = `${name}: frame ${state.list.frame}, ${state.list.words.length} words, ` +
      `${state.list.memory_bytes} bytes of chip memory read, written by ${state.list.release}` +
      (state.list.fault ? `; coprocessor fault: ${state.list.fault.reason ?? ''}` : '');
    views.hidden = false;
    showList(state.list);
    showWord(-1);
    pixelBox.replaceChildren();
    showBitmaps();
    drawPicture(tags, 1, 0);
    state.loaded = true;
    window.novixemuInspector.onOpened?.(name, state.list);
    return true;
  }

  function openBytes(name, bytes) {
    Module.FS.writeFile(OPEN_PATH, bytes);
    try { return openPath(OPEN_PATH, name); } finally { Module.FS.unlink(OPEN_PATH); }
  }

  async function openFile(file) {
    if (!file || !view.ready) return;
    show(true);
    openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  function show(on) {
    aside.hidden = !on;
    document.body.classList.toggle('inspecting', on);
  }

  function capture() {
    if (!view.ready) return;
    show(true);
    Module._novixemu_page_capture();
  }

  // The run says where it wrote the capture ("frame capture written to PATH"): the file is
  // handed on as a download and opened here, and its memory freed.
  function captureWritten(message) {
    const written = /frame capture written to (.+)$/.exec(message);
    if (!written) return;
    const path = written[1];
    const bytes = Module.FS.readFile(path);
    Module.FS.unlink(path);
    const name = path.split('/').pop();
    download(name, new Blob([bytes], { type: 'application/octet-stream' }));
    openBytes(name, bytes);
  }

  function pixelAt(canvas, event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
      y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
    };
  }

  picture.addEventListener('click', (event) => {
    if (!state.loaded) return;
    const at = pixelAt(picture, event);
    showPixel(at.x, at.y);
  });
  tags.addEventListener('mousemove', (event) => {
    if (!state.loaded) return;
    const at = pixelAt(tags, event);
    tagNote.textContent = `Tag at ${at.x},${at.y}: ${Module._novixemu_page_inspect_tag_at(at.x, at.y)}`;
  });
  fileInput.addEventListener('change', () => openFile(fileInput.files[0]));
  document.getElementById('inspector-close').addEventListener('click', () => show(false));
  document.getElementById('inspector-whole').addEventListener('click', () => showWord(-1));
  document.getElementById('inspector-capture').addEventListener('click', capture);
  for (const target of [aside, document.getElementById('panel-frame')]) {
    target.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    target.addEventListener('drop', (event) => {
      event.preventDefault();
      openFile(event.dataTransfer.files[0]);
    });
  }
  // The buttons beside the page's own.
  const controls = document.getElementById('controls');
  const openButton = element('button', null, 'Inspector');
  openButton.type = 'button';
  openButton.id = 'inspector-toggle';
  openButton.addEventListener('click', () => show(aside.hidden));
  const captureButton = element('button', null, 'Capture frame (.vcap)');
  captureButton.type = 'button';
  captureButton.id = 'capture';
  captureButton.addEventListener('click', capture);
  controls.insertBefore(captureButton, document.getElementById('status'));
  controls.insertBefore(openButton, captureButton);

  // The step keys: the word after the one shown, or before.
  function step(direction) {
    if (!state.loaded || !state.list.words.length) return;
    const last = state.list.words.length - 1;
    const next = state.selected < 0 ? (direction > 0 ? 0 : last)
      : Math.max(0, Math.min(last, state.selected + direction));
    showWord(next);
  }

  window.novixemuInspector = { state, show, capture, captureWritten, openBytes, showPixel,
    showWord, step, toggle: () => show(aside.hidden), onOpened: null };
})();
