// The browser edition in headless Chromium, from the local server with a
// cold cache: navigation to ready to press, a press to the lyrics shown, a
// press against songgen's in-memory song (song_bench), and the bytes the
// page fetches, raw and gzip. Not a test: it reports figures and targets.
//
// usage: node bench/page_bench.mjs [--rounds N]
//   (after cmake --build --preset web and --preset default, and
//    npm ci --prefix tests/web; SITE, CHROMIUM as for the tests)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchBrowser } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { REPO, SITE } from '../tests/web/songgen.mjs';
import { median } from './stats.mjs';

const roundsAt = process.argv.indexOf('--rounds');
const ROUNDS = roundsAt > 0 ? Number(process.argv[roundsAt + 1]) : 7;
const PRESSES = 60;
const SONG_BENCH = path.join(REPO, 'build/bench/song_bench');

const ms = (value) => `${value.toFixed(2)} ms`;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

function sizes(names) {
  let raw = 0;
  let gzip = 0;
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(SITE, name));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gzip };
}

// One cold visit: the time to ready, the site files it fetched before
// then, and the press times of PRESSES presses.
async function visit(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-ready]');
  const visitFigures = await page.evaluate(async (presses) => {
    const ready = performance.getEntriesByName('randomsong:ready')[0].startTime;
    const fetched = performance.getEntriesByType('resource')
      .filter((entry) => entry.startTime <= ready).map((entry) => entry.name);
    const button = document.getElementById('generate');
    const handler = [];
    const shown = [];
    for (let i = 0; i < presses; ++i) {
      const start = performance.now();
      button.click();
      handler.push(performance.now() - start);
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      shown.push(performance.now() - start);
    }
    // The engine's call alone, in a second instance of it.
    const { loadEngine } = await import('./engine.js');
    const engine = await loadEngine();
    const source = new Uint8Array(await (await fetch('example-source.txt')).arrayBuffer());
    const generate = [];
    for (let i = 0; i < presses; ++i) {
      const start = performance.now();
      engine.generate(source, i, i % 12);
      generate.push(performance.now() - start);
    }
    return { ready, fetched, handler, shown, generate };
  }, PRESSES);
  await context.close();
  return visitFigures;
}

function songBench() {
  if (!fs.existsSync(SONG_BENCH)) return null;
  const run = spawnSync(SONG_BENCH, ['--benchmark_format=json', '--benchmark_min_time=0.3',
                                     '--benchmark_filter=BM_SongInMemory|BM_WholePressWithFiles'],
                        { encoding: 'utf8' });
  const figures = {};
  for (const b of JSON.parse(run.stdout).benchmarks) figures[b.name] = b.real_time / 1e6;  // ns to ms
  return figures;
}

const site = await serveSite(SITE);
const browser = await launchBrowser();
const visits = [];
for (let i = 0; i < ROUNDS; ++i) visits.push(await visit(browser, site.url));
await browser.close();
await site.close();

const ready = median(visits.map((v) => v.ready));
const handler = median(visits.flatMap((v) => v.handler));
const shown = median(visits.flatMap((v) => v.shown));
const generate = median(visits.flatMap((v) => v.generate));
const fetched = [...new Set(visits[0].fetched.map((url) => new URL(url).pathname.split('/randomsong/')[1]))]
  .filter((name) => name && fs.existsSync(path.join(SITE, name)));
const firstView = sizes(['index.html', ...fetched]);
const siteFiles = fs.readdirSync(SITE, { recursive: true })
  .filter((name) => fs.statSync(path.join(SITE, name)).isFile());
const whole = sizes(siteFiles);
const wasm = sizes(['engine.wasm']);
const native = songBench();

console.log(`Cold visits: ${ROUNDS}; presses per visit: ${PRESSES}`);
console.log(`navigation to ready to press: ${ms(ready)} (median; target 1000 ms)`);
console.log(`press to lyrics set (the click's handler): ${ms(handler)} (median; target 20 ms)`);
console.log(`press to the next frame after it: ${ms(shown)} (median; includes waiting for the frame)`);
console.log(`engine.generate() alone: ${ms(generate)} (median)`);
if (native) {
  const inMemory = native.BM_SongInMemory;
  const withFiles = native.BM_WholePressWithFiles;
  console.log(`song_bench BM_SongInMemory: ${ms(inMemory)}; a press in the page is ` +
              `${(handler / inMemory).toFixed(1)}x it`);
  console.log(`song_bench BM_WholePressWithFiles: ${ms(withFiles)}; a press in the page is ` +
              `${(handler / withFiles).toFixed(2)}x it`);
} else {
  console.log('song_bench: not built (cmake --build --preset default)');
}
console.log(`engine.wasm: ${kb(wasm.raw)} raw, ${kb(wasm.gzip)} gzip (target 150 KB)`);
console.log(`first view (${['index.html', ...fetched].join(', ')}): ` +
            `${kb(firstView.raw)} raw, ${kb(firstView.gzip)} gzip (target 300 KB gzip)`);
console.log(`whole site, as the service worker keeps it (${siteFiles.length} files): ` +
            `${kb(whole.raw)} raw, ${kb(whole.gzip)} gzip`);
