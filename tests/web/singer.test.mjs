// The singer as the page uses it, in Chromium: its worker fetches the wasm
// and the voice, sings the engine's song utterance by utterance, and the utterances
// joined are songgen --wav's file; a song begun over another one replaces
// it. Prints the time to the first utterance and to the whole song.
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

siteAndBrowser(SITE, async ({ site, browser }) => {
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
