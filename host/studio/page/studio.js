// The studio's page: the settings of `vexlar run` as controls, the picture and its spectrum
// on canvases, every change sent to the server, which runs the chain and answers with the
// result. Nothing here loads from anywhere but the server that served it.
'use strict';

const token = new URLSearchParams(location.search).get('token') || '';
const $ = (id) => document.getElementById(id);
const state = {
  notches: [],     // {fx, fy, r} in cycles per pixel
  peaks: [],       // {fx, fy, r}: the picture's peaks and the radius of the notch for each
  answer: null,    // the last computation's answer
  grid: null,      // {w, h, centred, k} of the spectrum: k, the preview's reduction
  spectrum: null,  // canvases holding the pictures at their own size
  result: null,
  original: null,
  view: {zoom: 1, cx: 0, cy: 0},  // the spectrum's zoom and the grid point at the centre
  cursor: null,                   // the keyboard's crosshair on the spectrum, grid coordinates
  sent: 0,                        // the number of the last request sent
  spectrumNumber: 0,              // the server's number of the spectrum shown
};
window.studio = state;

function api(path, body) {
  const options = { headers: { 'X-Vexlar-Token': token }, cache: 'no-store' };
  if (body !== undefined) {
    options.method = 'POST';
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  return fetch(path, options);
}

function setStatus(text, kind) {
  const status = $('status');
  status.textContent = text;
  status.className = kind || '';
}

// A number as the command line shows it: at most five decimals, no trailing zeros.
const fmt = (value) => String(Number(Number(value).toFixed(5)));
// A value that starts with '-' is attached to its option, so it cannot read as one.
const option = (words, name, value) => (String(value).startsWith('-') ? words.push(`${name}=${value}`)
  : words.push(name, String(value)));

function settingWords() {
  const words = [];
  const kind = $('transform').value;
  if (kind !== 'fft') option(words, '--transform', kind);
  const layers = $('layers').value.trim();
  if (layers && layers !== 'all') option(words, '--layers', layers);
  const band = $('band').value;
  if (band) option(words, `--${band}`, `${fmt($('band-from').value || 0)}:${fmt($('band-to').value || 0)}`);
  const sigma = Number($('sigma').value) || 0;
  if (sigma > 0) {
    option(words, '--sigma', fmt(sigma));
    if ($('high').checked) words.push('--high');
  }
  if ($('despike').checked) words.push('--despike');
  // A shape is the edge of something: of a band, stripes or notches, which come first.
  const shaped = Boolean(band || $('stripes').value || state.notches.length || $('despike').checked);
  const shape = shaped ? $('shape').value : 'hard';
  if (shape === 'gaussian') option(words, '--shape', 'gaussian');
  if (shape === 'butterworth') {
    const order = Number($('order').value) || 2;
    option(words, '--shape', order === 2 ? 'butterworth' : `butterworth:${order}`);
  }
  const stripes = $('stripes').value;
  if (stripes) {
    const percent = Number($('stripes-percent').value) || 5;
    option(words, '--stripes', percent === 5 ? stripes : `${stripes}:${fmt(percent)}`);
  }
  for (const notch of state.notches) option(words, '--notch', `${fmt(notch.fx)},${fmt(notch.fy)}:${fmt(notch.r)}`);
  const pad = $('pad').value;
  if (pad) option(words, '--pad', pad);
  const type = $('output-type').value;
  if (type) option(words, '--output-type', type);
  const offset = Number($('offset').value) || 0;
  if (offset !== 0) option(words, '--offset', fmt(offset));
  if ($('autoscale').checked) words.push('--autoscale');
  return words;
}

function canvasOf(pixels, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
  return canvas;
}

async function fetchPicture(path, width, height) {
  const response = await api(path);
  const pixels = await response.arrayBuffer();
  return pixels.byteLength === width * height * 4 ? canvasOf(pixels, width, height) : null;
}

// Every change asks for a computation; an answer to an older request than the last is
// dropped, and the server drops the work of a request that a later one superseded.
let timer = 0;
function recompute() {
  clearTimeout(timer);
  timer = setTimeout(send, 40);
  $('command').textContent = commandLine(settingWords());
}

function commandLine(words) {
  if (!state.answer) return '';
  const quote = (w) => (/^[\w./:,=+%@-]+$/.test(w) ? w : `'${w.replace(/'/g, "'\\''")}'`);
  return [state.base, ...words.map(quote)].join(' ');
}

async function send() {
  const number = ++state.sent;
  const words = settingWords();
  setStatus('computing…', 'busy');
  let response;
  try {
    response = await api('/api/compute', { settings: words });
  } catch (error) {
    setStatus(`the studio does not answer (${error.message})`, 'failed');
    return;
  }
  if (number !== state.sent || response.status === 409) return;
  const answer = await response.json();
  if (!response.ok) {
    setStatus(answer.error, 'failed');
    return;
  }
  const result = await fetchPicture('/api/result', answer.width, answer.height);
  let spectrum = state.spectrum;
  if (answer.spectrumNumber !== state.spectrumNumber || !spectrum) {
    spectrum = await fetchPicture('/api/spectrum', answer.spectrumWidth, answer.spectrumHeight);
  }
  if (number !== state.sent) return;
  if (!result) {
    send();  // a later computation replaced the result between the answer and the fetch
    return;
  }
  const first = !state.answer;
  state.answer = answer;
  state.base = answer.base;
  state.result = result;
  if (spectrum) {
    state.spectrum = spectrum;
    state.spectrumNumber = answer.spectrumNumber;
    const grid = {w: answer.spectrumWidth, h: answer.spectrumHeight, centred: answer.centred, k: answer.reduction};
    if (first || !state.grid || grid.w !== state.grid.w || grid.h !== state.grid.h) resetView(grid);
    state.grid = grid;
  }
  $('command').textContent = answer.command;
  $('picture-note').textContent = answer.note || '';
  setStatus(`done in ${Math.round(answer.milliseconds)} ms`);
  document.body.dataset.generation = String(answer.generation);
  drawAll();
}

function resetView(grid) {
  state.view = { zoom: 1, cx: grid.centred ? grid.w / 2 : grid.w / 2, cy: grid.h / 2 };
}

// Fits a canvas's backing store to its size on screen.
function fit(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  return ratio;
}

function drawPicture() {
  const canvas = $('picture');
  fit(canvas);
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  const image = $('show-original').checked ? state.original : state.result;
  if (!image) return;
  const scale = Math.min(canvas.width / image.width, canvas.height / image.height);
  const w = image.width * scale, h = image.height * scale;
  context.imageSmoothingEnabled = scale < 1;
  context.drawImage(image, (canvas.width - w) / 2, (canvas.height - h) / 2, w, h);
}

// Grid coordinates (one spectrum sample a unit) and screen pixels of the spectrum canvas.
function spectrumScale(canvas) {
  const grid = state.grid;
  return Math.min(canvas.width / grid.w, canvas.height / grid.h) * state.view.zoom;
}
function toScreen(canvas, gx, gy) {
  const s = spectrumScale(canvas);
  return [(gx - state.view.cx) * s + canvas.width / 2, (gy - state.view.cy) * s + canvas.height / 2];
}
function toGrid(canvas, sx, sy) {
  const s = spectrumScale(canvas);
  return [(sx - canvas.width / 2) / s + state.view.cx, (sy - canvas.height / 2) / s + state.view.cy];
}

// Frequencies in cycles per pixel of the picture at a grid position, and back: zero
// frequency at the centre sample for the FFT and Hartley, at the top left for the DCTs
// (position p of N is p / (2N) there). The spectrum of a preview reduced k times holds
// k f at a frequency f of the picture.
function frequencyAt(gx, gy) {
  const {w, h, centred, k} = state.grid;
  const x = Math.floor(gx), y = Math.floor(gy);
  if (centred) return [(x - Math.floor(w / 2)) / (w * k), (y - Math.floor(h / 2)) / (h * k)];
  return [x / (2 * w * k), y / (2 * h * k)];
}
function gridAt(fx, fy) {
  const {w, h, centred, k} = state.grid;
  if (centred) return [fx * k * w + Math.floor(w / 2) + 0.5, fy * k * h + Math.floor(h / 2) + 0.5];
  return [fx * k * 2 * w + 0.5, fy * k * 2 * h + 0.5];
}
function radiusOnScreen(canvas, r) {
  const {w, h, centred, k} = state.grid;
  const s = spectrumScale(canvas);
  const per = (centred ? 1 : 2) * k;
  return [r * w * per * s, r * h * per * s];
}

function ring(context, canvas, fx, fy, r, colour, dash) {
  const [x, y] = toScreen(canvas, ...gridAt(fx, fy));
  const [rx, ry] = radiusOnScreen(canvas, r);
  context.strokeStyle = colour;
  context.setLineDash(dash || []);
  context.beginPath();
  context.ellipse(x, y, Math.max(rx, 1.5), Math.max(ry, 1.5), 0, 0, 2 * Math.PI);
  context.stroke();
}

function drawSpectrum() {
  const canvas = $('spectrum');
  const ratio = fit(canvas);
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!state.spectrum || !state.grid) return;
  const [x0, y0] = toScreen(canvas, 0, 0);
  const s = spectrumScale(canvas);
  context.imageSmoothingEnabled = false;
  context.drawImage(state.spectrum, x0, y0, state.grid.w * s, state.grid.h * s);
  context.lineWidth = 1.5 * ratio;
  if ($('band').value) {
    for (const id of ['band-from', 'band-to']) {
      const r = Number($(id).value) || 0;
      if (r > 0) ring(context, canvas, 0, 0, r, '#6cb6ff', [6 * ratio, 4 * ratio]);
    }
  }
  for (const notch of state.notches) {
    ring(context, canvas, notch.fx, notch.fy, notch.r, '#ff5252');
    if (state.grid.centred) ring(context, canvas, -notch.fx, -notch.fy, notch.r, '#ff5252', [3 * ratio, 3 * ratio]);
  }
  context.setLineDash([]);
  context.strokeStyle = '#ffd54f';
  for (const [fx, fy] of state.peaks.flatMap((p) => [[p.fx, p.fy], [-p.fx, -p.fy]])) {
    if (!state.grid.centred && (fx < 0 || fy < 0)) continue;
    const [x, y] = toScreen(canvas, ...gridAt(fx, fy));
    const d = 6 * ratio;
    context.beginPath();
    context.moveTo(x, y - d); context.lineTo(x + d, y); context.lineTo(x, y + d); context.lineTo(x - d, y);
    context.closePath();
    context.stroke();
  }
  if (state.cursor && document.activeElement === canvas) {
    const [x, y] = toScreen(canvas, state.cursor[0] + 0.5, state.cursor[1] + 0.5);
    context.strokeStyle = '#ffffff';
    context.strokeRect(x - 5 * ratio, y - 5 * ratio, 10 * ratio, 10 * ratio);
  }
}

function drawAll() {
  drawPicture();
  drawSpectrum();
}

function showReadout(gx, gy) {
  const { w, h } = state.grid;
  if (gx < 0 || gy < 0 || gx >= w || gy >= h) {
    $('readout').textContent = 'fx —, fy —';
    return;
  }
  const [fx, fy] = frequencyAt(gx, gy);
  const f = Math.hypot(fx, fy);
  const period = f > 0 ? `${(1 / f).toFixed(2)} px` : '∞';
  // The angle of the frequency vector, counter-clockwise from +x with y up.
  const angle = f > 0 ? `${(Math.atan2(-fy, fx) * 180 / Math.PI).toFixed(1)}°` : '—';
  $('readout').textContent = `fx ${fx.toFixed(4)}, fy ${fy.toFixed(4)} cycles/px · period ${period} · angle ${angle}`;
}

function notchList() {
  const list = $('notches');
  list.replaceChildren();
  state.notches.forEach((notch, index) => {
    const item = document.createElement('li');
    const where = document.createElement('span');
    where.textContent = `${fmt(notch.fx)}, ${fmt(notch.fy)}`;
    const radius = document.createElement('input');
    radius.type = 'number';
    radius.min = '0.001';
    radius.max = '0.5';
    radius.step = '0.001';
    radius.value = fmt(notch.r);
    radius.setAttribute('aria-label', `Radius of the notch at ${where.textContent}`);
    radius.addEventListener('change', () => {
      notch.r = Math.min(0.5, Math.max(0.001, Number(radius.value) || 0.01));
      drawSpectrum();
      recompute();
    });
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.setAttribute('aria-label', `Remove the notch at ${where.textContent}`);
    remove.addEventListener('click', () => {
      state.notches.splice(index, 1);
      notchList();
      drawSpectrum();
      recompute();
    });
    item.append(where, radius, remove);
    list.append(item);
  });
}

// A click adds a notch at the nearest marked peak within a few pixels, else where it is.
function addNotch(gx, gy) {
  const canvas = $('spectrum');
  let [fx, fy] = frequencyAt(gx, gy);
  const [sx, sy] = toScreen(canvas, gx, gy);
  let best = 10 * (window.devicePixelRatio || 1);
  let r = 0.01;
  for (const peak of state.peaks) {
    // Each peak stands for its mirror too.
    for (const sign of [1, -1]) {
      const [px, py] = toScreen(canvas, ...gridAt(sign * peak.fx, sign * peak.fy));
      const d = Math.hypot(px - sx, py - sy);
      if (d < best) [best, fx, fy, r] = [d, peak.fx, peak.fy, peak.r];
    }
  }
  if (fx === 0 && fy === 0) return;  // the mean is no peak to remove
  if (state.notches.some((notch) => notch.fx === fx && notch.fy === fy)) return;
  state.notches.push({ fx, fy, r });
  notchList();
  drawSpectrum();
  recompute();
}

// What a press on the spectrum takes hold of: a notch's ring, a band's ring, or the view.
function grab(canvas, sx, sy) {
  const ratio = window.devicePixelRatio || 1;
  const near = 6 * ratio;
  for (const notch of state.notches) {
    const [x, y] = toScreen(canvas, ...gridAt(notch.fx, notch.fy));
    const [rx] = radiusOnScreen(canvas, notch.r);
    if (Math.abs(Math.hypot(sx - x, sy - y) - rx) < near) return { notch };
  }
  if ($('band').value) {
    for (const id of ['band-from', 'band-to']) {
      const [x, y] = toScreen(canvas, ...gridAt(0, 0));
      const [rx] = radiusOnScreen(canvas, Number($(id).value) || 0);
      if (rx > 0 && Math.abs(Math.hypot(sx - x, sy - y) - rx) < near) return { band: id };
    }
  }
  return {};
}

// The radius in cycles per pixel from the centre at (cx, cy) to a screen point.
function radiusTo(canvas, fx, fy, sx, sy) {
  const [x, y] = toScreen(canvas, ...gridAt(fx, fy));
  const [rx] = radiusOnScreen(canvas, 1);
  return Math.hypot(sx - x, sy - y) / rx;
}

function setupSpectrum() {
  const canvas = $('spectrum');
  let press = null;
  const at = (event) => {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    return [(event.clientX - box.left) * ratio, (event.clientY - box.top) * ratio];
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (!state.grid) return;
    const [sx, sy] = at(event);
    press = { sx, sy, moved: false, view: { ...state.view }, ...grab(canvas, sx, sy) };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!state.grid) return;
    const [sx, sy] = at(event);
    const [gx, gy] = toGrid(canvas, sx, sy);
    showReadout(gx, gy);
    if (!press) return;
    if (Math.hypot(sx - press.sx, sy - press.sy) > 3) press.moved = true;
    if (!press.moved) return;
    if (press.notch) {
      press.notch.r = Math.min(0.5, Math.max(0.001, radiusTo(canvas, press.notch.fx, press.notch.fy, sx, sy)));
    } else if (press.band) {
      $(press.band).value = fmt(Math.min(1.874, radiusTo(canvas, 0, 0, sx, sy)));
    } else {
      const s = spectrumScale(canvas);
      state.view.cx = press.view.cx - (sx - press.sx) / s;
      state.view.cy = press.view.cy - (sy - press.sy) / s;
    }
    drawSpectrum();
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!press) return;
    const [sx, sy] = at(event);
    const done = press;
    press = null;
    if (done.moved && (done.notch || done.band)) {
      notchList();
      recompute();
    } else if (!done.moved) {
      addNotch(...toGrid(canvas, sx, sy));
    }
  });
  canvas.addEventListener('wheel', (event) => {
    if (!state.grid) return;
    event.preventDefault();
    const [sx, sy] = at(event);
    const [gx, gy] = toGrid(canvas, sx, sy);
    zoom(event.deltaY < 0 ? 1.25 : 0.8, gx, gy, sx, sy);
  }, { passive: false });
  canvas.addEventListener('keydown', (event) => {
    if (!state.grid) return;
    const { w, h } = state.grid;
    state.cursor = state.cursor || [Math.floor(w / 2), Math.floor(h / 2)];
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (steps[event.key]) {
      const step = event.shiftKey ? 10 : 1;
      state.cursor[0] = Math.min(w - 1, Math.max(0, state.cursor[0] + steps[event.key][0] * step));
      state.cursor[1] = Math.min(h - 1, Math.max(0, state.cursor[1] + steps[event.key][1] * step));
      showReadout(state.cursor[0] + 0.5, state.cursor[1] + 0.5);
    } else if (event.key === 'Enter' || event.key === ' ') {
      addNotch(state.cursor[0] + 0.5, state.cursor[1] + 0.5);
    } else if (event.key === '+' || event.key === '=' || event.key === '-') {
      const [sx, sy] = [canvas.width / 2, canvas.height / 2];
      const [gx, gy] = toGrid(canvas, sx, sy);
      zoom(event.key === '-' ? 0.8 : 1.25, gx, gy, sx, sy);
    } else if (event.key === '0') {
      resetView(state.grid);
    } else {
      return;
    }
    event.preventDefault();
    drawSpectrum();
  });
  canvas.addEventListener('focus', drawSpectrum);
  canvas.addEventListener('blur', drawSpectrum);
}

// Zooms by `factor` keeping grid point (gx, gy) under screen point (sx, sy).
function zoom(factor, gx, gy, sx, sy) {
  const canvas = $('spectrum');
  state.view.zoom = Math.min(64, Math.max(1, state.view.zoom * factor));
  const s = spectrumScale(canvas);
  state.view.cx = gx - (sx - canvas.width / 2) / s;
  state.view.cy = gy - (sy - canvas.height / 2) / s;
  drawSpectrum();
}

async function save() {
  $('saved').textContent = 'saving…';
  const response = await api('/api/save', { settings: settingWords() });
  const answer = await response.json();
  $('saved').textContent = response.ok ? `Saved to ${answer.saved}` : `Not saved: ${answer.error}`;
}

async function start() {
  const state0 = await (await api('/api/state')).json();
  $('picture-name').textContent = state0.picture;
  state.base = state0.base;
  $('save').title = `Writes ${state0.result}`;
  for (const element of document.querySelectorAll('#settings input, #settings select')) {
    element.addEventListener('change', () => {
      drawSpectrum();
      recompute();
    });
  }
  $('show-original').addEventListener('change', async () => {
    if ($('show-original').checked && !state.original && state.answer) {
      state.original = await fetchPicture('/api/original', state.answer.width, state.answer.height);
    }
    drawPicture();
  });
  $('save').addEventListener('click', save);
  $('copy').addEventListener('click', () => navigator.clipboard && navigator.clipboard.writeText($('command').textContent));
  $('quit').addEventListener('click', async () => {
    await api('/api/quit', {});
    setStatus('the studio has stopped; this page may be closed', 'failed');
    document.querySelectorAll('button, input, select').forEach((element) => { element.disabled = true; });
  });
  setupSpectrum();
  window.addEventListener('resize', drawAll);
  send();
  awaitPeaks();
}

// The peaks are searched once in the background; they are marked when found.
async function awaitPeaks() {
  const answer = await (await api('/api/peaks')).json();
  if (!answer.ready) {
    setTimeout(awaitPeaks, 500);
    return;
  }
  state.peaks = answer.peaks;
  state.peaksReady = true;
  drawSpectrum();
}

// Where a frequency is drawn on the spectrum, in the page's coordinates.
state.screenOf = (fx, fy) => {
  const canvas = $('spectrum');
  const ratio = window.devicePixelRatio || 1;
  const [sx, sy] = toScreen(canvas, ...gridAt(fx, fy));
  const box = canvas.getBoundingClientRect();
  return [box.left + sx / ratio, box.top + sy / ratio];
};

start().catch((error) => setStatus(`cannot start (${error.message})`, 'failed'));
