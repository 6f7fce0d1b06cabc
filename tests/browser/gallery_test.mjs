// The demo's gallery as a reader sees it in Chromium at a laptop's width: every picture at
// its own size (one sample to one pixel, so single-pixel spectrum peaks show), every
// picture loaded, and command lines that wrap only between arguments.
//   node gallery_test.mjs VEXLAR OUTPUT_FOLDER
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { kSkipped, launchChromium } from './chromium.mjs';

const [vexlar] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), 'vexlar-gallery-'));
try {
  execFileSync(vexlar, ['demo', '-o', folder], { stdio: 'ignore' });
  const browser = await launchChromium();
  if (!browser) {
    console.log('skipped: no Chromium on PATH');
    process.exit(kSkipped);
  }
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  await page.goto(pathToFileURL(join(folder, 'index.html')).href, { waitUntil: 'load' });
  const seen = await page.evaluate(() => ({
    images: [...document.images].map((img) => ({
      src: img.getAttribute('src'), natural: img.naturalWidth, shown: img.clientWidth,
      naturalHeight: img.naturalHeight, shownHeight: img.clientHeight,
    })),
    brokenArguments: [...document.querySelectorAll('code span')]
      .filter((span) => span.getClientRects().length !== 1).map((span) => span.textContent),
    lines: document.querySelectorAll('code').length,
    unspanned: [...document.querySelectorAll('code')].filter((code) => code.textContent !==
      [...code.querySelectorAll('span')].map((span) => span.textContent).join(' ')).length,
    wrappedLines: [...document.querySelectorAll('code')].filter((code) => code.getClientRects().length > 1).length,
  }));
  await browser.close();
  assert.ok(seen.images.length >= 30, `only ${seen.images.length} pictures`);
  for (const image of seen.images) {
    assert.ok(image.natural > 0, `${image.src} did not load`);
    assert.equal(image.shown, image.natural, `${image.src} is scaled`);
    assert.equal(image.shownHeight, image.naturalHeight, `${image.src} is scaled`);
  }
  assert.equal(seen.lines, 10);
  // At this width some lines do wrap, which is what the rule is about.
  assert.ok(seen.wrappedLines > 0, 'no command line wraps at 1366 pixels');
  assert.equal(seen.unspanned, 0, 'a command line has words outside their own element');
  assert.deepEqual(seen.brokenArguments, []);
  console.log(`gallery: ${seen.images.length} pictures at their own size, ${seen.lines} command lines`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
