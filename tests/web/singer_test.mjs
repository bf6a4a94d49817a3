// The browser edition's singer in node against the Linux songgen: for the
// bundled example in a few keys, the song file the page's engine makes,
// sung phrase by phrase by sing.wasm and joined, is the WAV that
// songgen --wav writes, byte for byte. Prints how long the wasm took.
//
// usage: node singer_test.mjs SITE_DIR SONGGEN
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const [siteDir, songgen] = process.argv.slice(2).map((p) => resolve(p));
const load = (name) => import(pathToFileURL(join(siteDir, name)).href);
const { loadEngine } = await load('engine.js');
const { loadVoiceEngine } = await load('voice-engine.js');
const { joinWav } = await load('singer.js');
const voiceFile = join(siteDir, 'voice.htsvoice');
const source = readFileSync(new URL('../../examples/source.txt', import.meta.url));

const engine = await loadEngine({ wasmBinary: readFileSync(join(siteDir, 'engine.wasm')) });
const singer = await loadVoiceEngine(readFileSync(voiceFile),
                                     { wasmBinary: readFileSync(join(siteDir, 'sing.wasm')) });
const folder = mkdtempSync(join(tmpdir(), 'singer-test-'));

function songgenWav(tick, key) {
  writeFileSync(join(folder, 'source.txt'), source);
  const { status, stderr } = spawnSync(
    songgen, ['--tick', String(tick), '--key', String(key), '--voice', voiceFile, '--wav', 'random.wav'],
    { cwd: folder });
  assert.equal(status, 0, stderr.toString());
  return readFileSync(join(folder, 'random.wav'));
}

// The song as the page sings it: the engine's song file, phrase by phrase.
function pageWav(tick, key) {
  const made = engine.generate(source, tick, key);
  assert.ok(made.accepted, made.reason);
  const song = singer.beginSong(made.midi, key);
  assert.equal(song.phrases.reduce((sum, p) => sum + p.sampleCount, 0), song.sampleCount);
  const phrases = song.phrases.map((_, i) => singer.singPhrase(i));
  phrases.forEach((phrase, i) => assert.equal(phrase.samples.length, song.phrases[i].sampleCount));
  assert.throws(() => singer.singPhrase(0), RangeError, 'a phrase is sung once, in order');
  return { wav: joinWav(song.header, phrases.map((p) => p.bytes)), seconds: song.sampleCount / 48000 };
}

try {
  for (const [tick, key] of [[5, 0], [1000, 7], [0xFFFFFFFF, 11]]) {
    const expected = songgenWav(tick, key);
    const start = performance.now();
    const { wav, seconds } = pageWav(tick, key);
    const took = (performance.now() - start) / 1000;
    assert.ok(Buffer.from(wav).equals(expected), `tick ${tick}, key ${key}: the WAVs differ`);
    console.log(`tick ${tick}, key ${key}: ${seconds.toFixed(1)} s of song sung in ${took.toFixed(2)} s` +
                ` (${(took / seconds).toFixed(3)} of its length), ${wav.length} bytes, as songgen's`);
  }
  assert.throws(() => singer.beginSong(new Uint8Array([1, 2, 3]), 0), /not a song file/);
  // Voices the wasm's own check refuses before the engine sees them.
  const voice = readFileSync(voiceFile);
  for (const [bytes, reason] of [[voice.subarray(0, 0), /empty/],
                                 [voice.subarray(0, voice.length - 1000), /truncated/],
                                 [Buffer.alloc(4096, 0x5A), /not a voice/]]) {
    await assert.rejects(loadVoiceEngine(bytes, { wasmBinary: readFileSync(join(siteDir, 'sing.wasm')) }),
                         reason);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
