// The page's voice in headless Chromium, the voice cached (the page visited
// once, so that the singer comes from the browser's cache): from 再生, right
// after 生成 made the song, to its first sample at the speaker (the time
// the page schedules it for, with the output latency); the whole song
// sung in the worker (from 生成 to download-voice offered) over the song's
// length; the worker's peak memory (the wasm memory's size); and the bytes
// of the singer's files, raw, gzip and brotli.
//
// usage: node bench/voice_bench.mjs [SITE_DIR] [--rounds N]
//        (default build-web/site, 7; from a checkout whose tests/web has had `npm ci`)
import fs from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { launchBrowser } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { median } from './stats.mjs';

const args = process.argv.slice(2);
const roundsAt = args.indexOf('--rounds');
const ROUNDS = roundsAt >= 0 ? Number(args.splice(roundsAt, 2)[1]) : 7;
const site = path.resolve(args[0] ?? 'build-web/site');
const FILES = ['sing.wasm', 'voice.htsvoice', 'sing-glue.js', 'voice-engine.js', 'wasm-module.js', 'singer-worker.js', 'singer.js',
               'voice-play.js', 'player.js'];

// Presses 生成 and at once 再生; resolves to the milliseconds from 再生 to
// the first sample at the speaker, then to the whole song's WAV offered.
async function pressAndPlay(page, seed) {
  await page.fill('#seed', String(seed));
  const times = await page.evaluate(async () => {
    const { testHooks } = await import('./player.js');
    const voice = await import('./voice-play.js');
    const link = document.getElementById('download-voice');
    const pressed = performance.now();
    document.getElementById('generate').click();
    const played = performance.now();
    document.getElementById('play').click();
    let firstSound = null;
    while (firstSound === null) {
      await new Promise((resolve) => setTimeout(resolve, 5));
      firstSound = testHooks.playingNow()?.firstSound ?? null;
    }
    while (!link.href) await new Promise((resolve) => setTimeout(resolve, 10));
    const whole = performance.now() - pressed;
    const utterances = await voice.testHooks.utterances();
    const samples = utterances.reduce((sum, utterance) => sum + utterance.samples.length, 0);
    return { first: firstSound - played, whole, seconds: samples / 48000,
             memory: Math.max(...utterances.map((utterance) => utterance.memoryBytes)) };
  });
  await page.click('#play');
  return times;
}

const server = await serveSite(site);
const browser = await launchBrowser();
const context = await browser.newContext();
const page = await context.newPage();
await page.goto(server.url);
await page.waitForSelector('html[data-offline="ready"]');
const rounds = [];
for (let round = 0; round < ROUNDS; round += 1) {
  await page.reload();
  await page.waitForFunction(() => document.getElementById('voice').value === 'sung');
  rounds.push(await pressAndPlay(page, 3000 + round));
}
await browser.close();
await server.close();

const first = median(rounds.map((r) => r.first));
const ratio = median(rounds.map((r) => r.whole / 1000 / r.seconds));
const memory = Math.max(...rounds.map((r) => r.memory));
console.log(`${ROUNDS} rounds, medians; the voice cached`);
console.log(`再生 to the first sung sound, the song just made: ${first.toFixed(0)} ms (target 700 ms at most)`);
console.log(`the whole song sung in the worker: ${(median(rounds.map((r) => r.whole)) / 1000).toFixed(2)} s for ` +
            `${rounds[0].seconds.toFixed(1)} s of song, ${ratio.toFixed(3)} of its length (target 0.15 at most)`);
console.log(`the worker's peak memory (wasm): ${(memory / 2 ** 20).toFixed(1)} MiB (target 128 MB at most)`);
for (const name of FILES) {
  const bytes = fs.readFileSync(path.join(site, name));
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzip, ` +
              `${brotliCompressSync(bytes).length} brotli`);
}
