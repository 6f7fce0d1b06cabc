// The studio on a picture larger than its preview's side, in Chromium at 1366 x 768: the
// page says the preview is reduced, the planted sinusoid's peak is marked where the
// reduced spectrum holds it, a click on it takes the sinusoid from the preview, and Save
// writes the full-size result, byte for byte what the page's command line writes.
//   node studio_preview_test.mjs VEXLAR [SCREENSHOT_FOLDER]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { kSkipped, launchChromium } from './chromium.mjs';
import { kWave, wave, writePlantedPhoto } from './planted_photo.mjs';
import { startStudio } from './studio_process.mjs';

const [vexlar, screenshots] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), 'vexlar-studio-preview-'));
const [width, height] = [2560, 1600];  // previewed at half size, 1280 x 800

// The sinusoid's share of the preview's green channel, by projection on the sinusoid at
// the centres of the preview's 2 x 2 squares.
function shareOf(pixels, w, h) {
  let mean = 0;
  for (let i = 0; i < w * h; ++i) mean += pixels[4 * i + 1];
  mean /= w * h;
  let sum = 0, norm = 0;
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const v = wave(2 * x + 0.5, 2 * y + 0.5);
      sum += (pixels[4 * (y * w + x) + 1] - mean) * v;
      norm += v * v;
    }
  return sum / norm;
}

writePlantedPhoto(join(folder, 'large.bmp'), width, height);
const studio = startStudio(vexlar, folder, 'large.bmp', 'large-result.bmp');
let browser = null;
try {
  browser = await launchChromium();
  if (!browser) {
    console.log('skipped: no Chromium on PATH');
    process.exit(kSkipped);
  }
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(await studio.address, { waitUntil: 'load' });
  await page.waitForSelector('body[data-generation]', { timeout: 120000 });
  const note = await page.textContent('#picture-note');
  assert.match(note, /^Preview at 1\/2 size \(1280 x 800 of 2560 x 1600\); Save writes the full size$/);
  assert.ok(await page.isVisible('#picture-note'), 'the note is not on screen');
  const [w, h] = await page.evaluate(() => [window.studio.answer.width, window.studio.answer.height]);
  assert.deepEqual([w, h], [1280, 800]);

  const readPixels = (path) => page.evaluate(async (p) => {
    const token = new URLSearchParams(location.search).get('token');
    const response = await fetch(p, { headers: { 'X-Vexlar-Token': token } });
    return [...new Uint8Array(await response.arrayBuffer())];
  }, path);
  const before = shareOf(await readPixels('/api/result'), w, h);
  assert.ok(before > 0.7, `the sinusoid is in the preview (${before.toFixed(3)} of it)`);

  // The peaks are the full picture's, in its units; the page draws them on the reduced
  // spectrum, where the hover reads the full picture's frequencies again.
  await page.waitForFunction(() => window.studio.peaksReady, null, { timeout: 120000 });
  const peaks = await page.evaluate(() => window.studio.peaks);
  // The strongest is the sinusoid's (the finder may list its window's side lobes too).
  assert.ok(Math.abs(Math.abs(peaks[0].fx) - kWave.fx) < 1e-3 && Math.abs(Math.abs(peaks[0].fy) - kWave.fy) < 1e-3,
    `the strongest marked peak is the sinusoid's: ${JSON.stringify(peaks)}`);
  const [x, y] = await page.evaluate(([fx, fy]) => window.studio.screenOf(fx, fy), [kWave.fx, kWave.fy]);
  await page.mouse.move(x, y);
  assert.match(await page.textContent('#readout'), /fx 0\.1250, fy 0\.0625 cycles\/px/);
  await page.mouse.click(x, y);
  await page.waitForFunction(() => document.body.dataset.generation !== '1' && window.studio.notches.length === 1,
    null, { timeout: 120000 });
  await page.waitForFunction(() => !document.querySelector('#status').classList.contains('busy'), null,
    { timeout: 120000 });
  const after = shareOf(await readPixels('/api/result'), w, h);
  assert.ok(Math.abs(after) < 0.05, `the sinusoid is gone from the preview (${after.toFixed(3)} of it left)`);
  if (screenshots) await page.screenshot({ path: join(screenshots, 'studio-reduced.png') });

  await page.click('#save');
  await page.waitForFunction(() => /^(Saved to|Not saved)/.test(document.querySelector('#saved').textContent), null,
    { timeout: 120000 });
  assert.match(await page.textContent('#saved'), /^Saved to /);
  const command = await page.textContent('#command');
  assert.match(command, /^vexlar run large\.bmp -o large-result\.bmp --notch[ =]/);
  renameSync(join(folder, 'large-result.bmp'), join(folder, 'saved.bmp'));
  execFileSync('sh', ['-c', `"$VEXLAR" ${command.slice('vexlar '.length)}`],
    { cwd: folder, env: { ...process.env, VEXLAR: vexlar }, stdio: 'inherit' });
  const saved = readFileSync(join(folder, 'saved.bmp'));
  assert.equal(saved.readInt32LE(18), width, 'Save wrote the full width');
  assert.equal(saved.readInt32LE(22), height, 'Save wrote the full height');
  assert.ok(saved.equals(readFileSync(join(folder, 'large-result.bmp'))),
    'Save and the command line give different bytes');

  await page.click('#quit');
  assert.equal(await studio.exited, 0);
  assert.deepEqual(errors, []);
  console.log(`studio preview: sinusoid ${before.toFixed(3)} -> ${after.toFixed(4)} on 1280 x 800, ` +
    'full-size Save and command line byte-identical');
} finally {
  if (browser) await browser.close();
  if (studio.child.exitCode === null) studio.child.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
}
