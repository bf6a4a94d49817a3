// The browser edition's Play and score in headless Chromium, with a cold
// cache from a local server: from a press to the score drawn (right when
// the page is ready, the libraries still loading, and once they are in),
// from Play to the first sound of the tone (電子音), and the bytes the page fetches with the
// libraries (raw and gzip).
//
// usage: node bench/listen_bench.mjs [SITE_DIR]   (default build-web/site)
//        (from a checkout whose tests/web has had `npm ci`)
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { median } from './stats.mjs';

const site = resolve(process.argv[2] ?? 'build-web/site');
const ROUNDS = 7;

// Press 生成 with a seed; resolves to the milliseconds from the click to
// the new score's notes in the page.
async function pressToScore(page, seed) {
  await page.fill('#seed', String(seed));
  return page.evaluate(() => new Promise((resolve) => {
    const score = document.getElementById('score');
    score.replaceChildren();
    let start = 0;
    const seen = new MutationObserver(() => {
      if (score.querySelector('g.note')) {
        seen.disconnect();
        resolve(performance.now() - start);
      }
    });
    seen.observe(score, { childList: true });
    start = performance.now();
    document.getElementById('generate').click();
  }));
}

// Press Play; resolves to the milliseconds from the click to the first
// note at the speaker: the audio clock reaching the first onset (the first
// note marked) plus the context's output latency.
async function playToSound(page) {
  const ms = await page.evaluate(async () => {
    const { outputDelay } = await import('./player.js');
    return new Promise((resolve) => {
      const score = document.getElementById('score');
      let start = 0;
      const seen = new MutationObserver(() => {
        if (score.querySelector('g.note.playing')) {
          seen.disconnect();
          resolve(performance.now() - start + outputDelay() * 1000);
        }
      });
      seen.observe(score, { subtree: true, attributes: true, attributeFilter: ['class'] });
      start = performance.now();
      document.getElementById('play').click();
    });
  });
  await page.click('#play');
  return ms;
}

const server = await serveSite(site);
const browser = await launchBrowser();
const early = [];
const later = [];
const sound = [];
for (let round = 0; round < ROUNDS; round += 1) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  early.push(await pressToScore(page, 1000 + round));
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  later.push(await pressToScore(page, 2000 + round));
  // The tone's first sound: the voice has its own benchmark (voice_bench.mjs).
  await page.waitForFunction(() => document.getElementById('voice').value === 'sung');
  await page.selectOption('#voice', 'tone');
  sound.push(await playToSound(page));
  await context.close();
}
const requested = [...new Set(server.requests.map((url) => new URL(url, 'http://host').pathname))];
await browser.close();
await server.close();

const LIBRARIES = new Set(['score.js', 'score-worker.js', 'verovio.wasm']);
const totals = { page: [0, 0], libraries: [0, 0] };
const lines = [];
for (const path of requested.sort()) {
  const name = decodeURIComponent(path.replace(/^.*randomsong\//, '')) || 'index.html';
  let bytes;
  try {
    bytes = readFileSync(join(site, name));
  } catch {
    continue;
  }
  const gzip = gzipSync(bytes, { level: 9 }).length;
  const group = LIBRARIES.has(name) ? 'libraries' : 'page';
  totals[group][0] += bytes.length;
  totals[group][1] += gzip;
  lines.push(`  ${name.padEnd(24)} ${String(bytes.length).padStart(9)} bytes ${String(gzip).padStart(9)} gzip`);
}
const fmt = (values) => `median ${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)})`;
console.log(`rounds: ${ROUNDS}, each with a cold cache`);
console.log(`press to score, at ready (libraries loading): ${fmt(early)}   target 1500 ms`);
console.log(`press to score, libraries loaded:            ${fmt(later)}   target 1500 ms`);
console.log(`Play to first sound:                         ${fmt(sound)}   target 300 ms`);
console.log('bytes fetched:');
for (const line of lines) console.log(line);
for (const [group, [raw, gzip]] of Object.entries(totals)) {
  console.log(`  ${('= ' + group).padEnd(24)} ${String(raw).padStart(9)} bytes ${String(gzip).padStart(9)} gzip`);
}
console.log(`  ${'= all'.padEnd(24)} ${String(totals.page[0] + totals.libraries[0]).padStart(9)} bytes ${String(totals.page[1] + totals.libraries[1]).padStart(9)} gzip`);
