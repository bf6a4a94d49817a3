// The singer as the page uses it, in Chromium: its worker fetches the wasm
// and the voice, sings the engine's song utterance by utterance, and the utterances
// joined are songgen --wav's file; a song begun over another one replaces
// it; a singer that found no memory for a song is replaced by a new one
// for the next. Prints the time to the first utterance and to the whole song.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { problemsChecked, siteAndBrowser } from './browser.mjs';
import { watch } from './drive.mjs';
import { hex, REPO, SITE, sha256, songgen } from './songgen.mjs';

const SOURCE = fs.readFileSync(path.join(REPO, 'examples/source.txt'));

const g_problems = problemsChecked();
let g_page;

// A document of the site's origin with nothing of the page's own.
const HARNESS = '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><title>singer</title>';

const g_session = siteAndBrowser(SITE, async ({ site, browser }) => {
  site.replace('singer-harness.html', HARNESS);
  g_page = await (await browser.newContext()).newPage();
  watch(g_page, site.url, g_problems);
  await g_page.goto(`${site.url}singer-harness.html`);
});

function songgenWavDigest(tick, key) {
  return sha256(songgen(SOURCE, tick, key, { wav: true }).wav);
}

// In the page: the engine's song of the example, sung through singer.js.
// A first song is begun and at once replaced by the one of tick and key.
async function singInPage(page, tick, key) {
  return page.evaluate(async ([tick, key]) => {
    const { loadEngine } = await import(new URL('engine.js', location.href));
    const singer = await import(new URL('singer.js', location.href));
    const source = new Uint8Array(await (await fetch('example-source.txt')).arrayBuffer());
    const engine = await loadEngine();
    const loadStart = performance.now();
    await singer.loadSinger();
    const loaded = performance.now() - loadStart;
    const replaced = singer.beginSong(engine.generate(source, tick + 1, key).midi, key)
      .then(() => 'sung', (error) => error.message);
    const start = performance.now();
    const song = await singer.beginSong(engine.generate(source, tick, key).midi, key);
    const replacedSays = await replaced;
    await singer.singUtterance(0);
    const first = performance.now() - start;
    const wav = await singer.songWav();
    const whole = performance.now() - start;
    const digest = await crypto.subtle.digest('SHA-256', wav);
    return {
      digest: Array.from(new Uint8Array(digest)),
      replacedSays, seconds: song.sampleCount / song.sampleRate, utterances: song.utterances.length, loaded, first, whole,
    };
  }, [tick, key]);
}

test('the worker sings the engine\'s song into songgen\'s WAV, utterance by utterance', async () => {
  for (const [tick, key] of [[5, 0], [77, 3]]) {
    const got = await singInPage(g_page, tick, key);
    assert.equal(hex(got.digest), songgenWavDigest(tick, key), `tick ${tick}, key ${key}`);
    assert.equal(got.replacedSays, 'another song was begun');
    console.log(`tick ${tick}, key ${key}: singer loaded in ${got.loaded.toFixed(0)} ms; ` +
                `${got.utterances} utterances, the first sung in ${got.first.toFixed(0)} ms, ` +
                `${got.seconds.toFixed(1)} s of song in ${(got.whole / 1000).toFixed(2)} s`);
  }
});

// The site's worker behind one whose first singer's memory may not grow
// past 12 MB, as a browser may refuse to grow it: the first memory that
// grows is the first singer's.
const BOUNDED_WORKER = `import './singer-worker-site.js';
const grow = WebAssembly.Memory.prototype.grow;
let first = null;
WebAssembly.Memory.prototype.grow = function (pages) {
  first ??= this;
  if (this === first && this.buffer.byteLength + pages * 65536 > (12 << 20)) throw new RangeError('refused');
  return grow.call(this, pages);
};`;
// Long vowels, whose long utterances need some 17 MB to be sung.
const LONG_VOWELS = Buffer.from('あーーーーーーーーーーーーーーーーーーーー\r\nんんんんんんんんんんんん\r\n');

test('a song the singer found no memory for fails without a trap, and the next song is sung by a new singer', async () => {
  const { site, browser } = g_session;
  site.replace('singer-worker-site.js', fs.readFileSync(path.join(SITE, 'singer-worker.js')));
  site.replace('singer-worker.js', BOUNDED_WORKER);
  const page = await (await browser.newContext()).newPage();
  watch(page, site.url, g_problems);
  await page.goto(`${site.url}singer-harness.html`);
  const got = await page.evaluate(async ([longVowels, example]) => {
    const { loadEngine } = await import(new URL('engine.js', location.href));
    const singer = await import(new URL('singer.js', location.href));
    const engine = await loadEngine();
    await singer.loadSinger();
    await singer.beginSong(engine.generate(new Uint8Array(longVowels), 1000, 0).midi, 0);
    const failure = await singer.songWav().then(() => 'sung', (error) => error.message);
    await singer.beginSong(engine.generate(new Uint8Array(example), 5, 0).midi, 0);
    const digest = await crypto.subtle.digest('SHA-256', await singer.songWav());
    return { failure, digest: Array.from(new Uint8Array(digest)) };
  }, [[...LONG_VOWELS], [...SOURCE]]);
  assert.match(got.failure, /the singer stopped/);
  assert.doesNotMatch(got.failure, /out of bounds/);
  assert.equal(hex(got.digest), songgenWavDigest(5, 0));
});
