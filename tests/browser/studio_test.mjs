// The studio end to end in Chromium at 1366 x 768: a photograph with a planted sinusoid,
// a click on the sinusoid's peak in the spectrum, the result read back without the
// sinusoid, Save, and the page's command line run by hand giving the same bytes.
//   node studio_test.mjs VEXLAR [SCREENSHOT_FOLDER]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { kSkipped, launchChromium } from './chromium.mjs';
import { kWave, wave, writePlantedPhoto } from './planted_photo.mjs';
import { startStudio } from './studio_process.mjs';

const [vexlar, screenshots] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), 'vexlar-studio-'));
const [width, height] = [320, 256];

// How much of the planted sinusoid the green channel of RGBA pixels holds, by projection.
function amplitudeOf(pixels) {
  let mean = 0;
  for (let i = 0; i < width * height; ++i) mean += pixels[4 * i + 1];
  mean /= width * height;
  let sum = 0;
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) sum += (pixels[4 * (y * width + x) + 1] - mean) * wave(x, y);
  return (sum / (width * height)) * (2 / kWave.amplitude ** 2);  // a fraction of the planted amplitude
}

writePlantedPhoto(join(folder, 'photo.bmp'), width, height);
const studio = startStudio(vexlar, folder, 'photo.bmp', 'result.bmp');
let browser = null;
try {
  browser = await launchChromium();
  if (!browser) {
    console.log('skipped: no Chromium on PATH');
    process.exit(kSkipped);
  }
  const address = await studio.address;
  const origin = new URL(address).origin;
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(`${origin}/`)) elsewhere.push(request.url());
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForSelector('body[data-generation]');
  if (screenshots) await page.screenshot({ path: join(screenshots, 'studio-start.png') });

  // Every control has a name a screen reader reads, and the page fits the screen.
  const seen = await page.evaluate(() => ({
    unnamed: [...document.querySelectorAll('input, select, button')]
      .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
      .map((e) => e.id || e.outerHTML),
    scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
  }));
  assert.deepEqual(seen.unnamed, []);
  assert.equal(seen.scrolls, false, 'the page does not fit 1366 x 768');

  const readPixels = (path) => page.evaluate(async (p) => {
    const token = new URLSearchParams(location.search).get('token');
    const response = await fetch(p, { headers: { 'X-Vexlar-Token': token } });
    return [...new Uint8Array(await response.arrayBuffer())];
  }, path);
  const before = amplitudeOf(await readPixels('/api/result'));
  assert.ok(before > 0.8, `the planted sinusoid is in the first result (${before.toFixed(3)} of it)`);

  // The peak finder's pair is marked, listed once (at an angle of 0 ... 180 degrees).
  await page.waitForFunction(() => window.studio.peaksReady);
  const peaks = await page.evaluate(() => window.studio.peaks);
  assert.equal(peaks.length, 1, `one marked peak: ${JSON.stringify(peaks)}`);
  assert.ok(Math.abs(Math.abs(peaks[0].fx) - kWave.fx) < 1e-3 && Math.abs(Math.abs(peaks[0].fy) - kWave.fy) < 1e-3,
    `the marked peak is the sinusoid's: ${JSON.stringify(peaks[0])}`);
  // Hover the planted frequency, read what the page says of it, click it: the click takes
  // the marked peak whose mirror is drawn there.
  const [x, y] = await page.evaluate(([fx, fy]) => window.studio.screenOf(fx, fy), [kWave.fx, kWave.fy]);
  await page.mouse.move(x, y);
  const readout = await page.textContent('#readout');
  assert.match(readout, /fx 0\.1250, fy 0\.0625 cycles\/px · period 7\.16 px · angle -26\.6°/);
  await page.mouse.click(x, y);
  await page.waitForFunction(() => document.body.dataset.generation !== '1' && window.studio.notches.length === 1);
  await page.waitForFunction(() => !document.querySelector('#status').classList.contains('busy'));
  const after = amplitudeOf(await readPixels('/api/result'));
  assert.ok(Math.abs(after) < 0.05, `the sinusoid is gone (${after.toFixed(3)} of it left)`);
  // ... and little else changed: what the notch took away is the sinusoid.
  const [original, result] = [await readPixels('/api/original'), await readPixels('/api/result')];
  let residual = 0;
  for (let j = 0; j < height; ++j)
    for (let i = 0; i < width; ++i) {
      const k = 4 * (j * width + i) + 1;
      residual += (original[k] - result[k] - wave(i, j)) ** 2;
    }
  const rms = Math.sqrt(residual / (width * height));
  assert.ok(rms < kWave.amplitude * 0.25, `the notch took more than the sinusoid (${rms.toFixed(2)} rms)`);
  if (screenshots) await page.screenshot({ path: join(screenshots, 'studio-notched.png') });

  await page.click('#save');
  await page.waitForFunction(() => /^Saved to /.test(document.querySelector('#saved').textContent));
  const command = await page.textContent('#command');
  const fmt = (v) => Number(v.toFixed(5));
  const notch = `${fmt(peaks[0].fx)},${fmt(peaks[0].fy)}:${fmt(peaks[0].r)}`;
  assert.ok(command === `vexlar run photo.bmp -o result.bmp --notch${notch.startsWith('-') ? '=' : ' '}${notch}`,
    `the command line: ${command}`);
  copyFileSync(join(folder, 'result.bmp'), join(folder, 'saved.bmp'));
  unlinkSync(join(folder, 'result.bmp'));
  execFileSync('sh', ['-c', `"$VEXLAR" ${command.slice('vexlar '.length)}`],
    { cwd: folder, env: { ...process.env, VEXLAR: vexlar }, stdio: 'inherit' });
  assert.ok(readFileSync(join(folder, 'saved.bmp')).equals(readFileSync(join(folder, 'result.bmp'))),
    'Save and the command line give different bytes');

  await page.click('#quit');
  assert.equal(await studio.exited, 0);
  assert.deepEqual(elsewhere, [], 'the page loaded something from elsewhere');
  assert.deepEqual(errors, []);
  console.log(`studio: sinusoid ${before.toFixed(3)} -> ${after.toFixed(4)}, residual ${rms.toFixed(2)} rms, ` +
    `command line and Save byte-identical`);
} finally {
  if (browser) await browser.close();
  if (studio.child.exitCode === null) studio.child.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
}
