// A stress run of the singer in node, driven the way the page's worker
// drives it: many songs (random seeds, all twelve keys, every octave, the
// bundled source and odd ones), each begun and sung utterance by utterance;
// some left half sung for the next song, as a new press does; some in a
// fresh module, as a reload does; some straight through the wasm's calls in
// orders the bridge never makes (a second voice in one module, a refused
// voice before the good one, a song begun twice). A song sung whole again
// later must give the same bytes. Meant for the checked build (the
// web-checked preset), whose checks turn a wild access into an abort with
// its place, but any build runs. Prints the counts as it goes; exits 1 at
// the first fault.
//
// usage: node scripts/stress-singer.mjs SONGS [SEED] [WASM_DIR] [VOICE]
//   WASM_DIR: where sing.wasm, sing-glue.js, engine.wasm and engine-glue.js
//   are (default build-web-checked/site); VOICE the voice file (default
//   build-web/site/voice.htsvoice).
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const REPO = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const [songsArg = '100', seedArg = '1', wasmDir = path.join(REPO, 'build-web-checked/site'),
       voicePath = path.join(REPO, 'build-web/site/voice.htsvoice')] = process.argv.slice(2);
// A checked build's glue is built for node too, where it loads as CommonJS.
globalThis.require ??= createRequire(import.meta.url);
globalThis.__dirname ??= wasmDir;

// Sources besides the example: one short line, small kana and long vowels,
// many lines, one long line, katakana the table spells, voiceless runs.
const ODD_SOURCES = ['あああああ\r\n', 'きゃきゅきょしゃ\r\nっっっっっ\r\nゃゅょぁぃぅぇぉ\r\nーーーーーー\r\n',
  'あーーーーーーーーーーーーーーーーーー\r\nんんんんんんんんんんん\r\n',
  Array.from({ length: 400 }, (_, i) => 'か'.repeat(1 + (i % 7))).join('\r\n'), 'はひふへほ'.repeat(200),
  'ヴァヴィヴヴェヴォ\r\nティトゥディドゥ\r\nファフィフェフォ\r\n', 'はははは\r\nひふへほ\r\nすすすす\r\nつつつつ\r\n'];

let g_random = Number(seedArg) >>> 0;  // the run's generator's state
let g_engine = null;   // engine.js's calls, for the songs' files
let g_singer = null;   // voice-engine.js's calls on the module loaded last
const g_sources = [];  // the sources' bytes
const g_reference = new Map();  // a song's name: the SHA-256 of its WAV when first sung whole
const g_again = [];    // songs to sing again later, after others
const g_stats = { songs: 0, utterances: 0, partial: 0, again: 0, reloads: 0, raw: 0, refusedVoices: 0 };

const random = (n) => {
  g_random = (Math.imul(g_random, 1664525) + 1013904223) >>> 0;
  return g_random % n;
};
const digest = (parts) => parts.reduce((hash, part) => hash.update(part), createHash('sha256')).digest('hex');

// The page's modules beside the build's wasm, in a folder of their own.
async function loadModules() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stress-singer-'));
  for (const name of ['engine.js', 'voice-engine.js', 'wasm-module.js']) {
    fs.copyFileSync(path.join(REPO, 'web', name), path.join(dir, name));
  }
  for (const name of ['engine.wasm', 'engine-glue.js', 'sing.wasm', 'sing-glue.js']) {
    fs.copyFileSync(path.join(wasmDir, name), path.join(dir, name));
  }
  const load = (name) => import(pathToFileURL(path.join(dir, name)).href);
  return { ...await load('engine.js'), ...await load('voice-engine.js'), createSingModule: (await load('sing-glue.js')).default,
           singWasm: fs.readFileSync(path.join(dir, 'sing.wasm')), engineWasm: fs.readFileSync(path.join(dir, 'engine.wasm')) };
}

// A new song: its file from the engine, its key and octave, its name.
function pickSong() {
  const source = random(g_sources.length);
  const tick = random(0x10000) * 0x10000 + random(0x10000);
  const key = random(12);
  const octave = random(7) - 3;
  const made = g_engine.generate(g_sources[source], tick, key);
  return made.accepted ? { midi: made.midi, key, octave, name: `source ${source} tick ${tick} key ${key} octave ${octave}` } : null;
}

// Sings song's first count utterances (all when count is left out) as the
// worker does; the parts of its WAV.
function sing(song, count = Infinity) {
  const info = g_singer.beginSong(song.midi, song.key, song.octave);
  const parts = [info.header];
  for (let i = 0; i < Math.min(count, info.utterances.length); i += 1) {
    parts.push(g_singer.singUtterance(i).bytes);
    g_stats.utterances += 1;
  }
  g_stats.songs += 1;
  return parts;
}

// A song sung whole must give the bytes it gave the first time.
function checkWhole(song, parts) {
  const hash = digest(parts);
  if (!g_reference.has(song.name)) g_reference.set(song.name, hash);
  else if (g_reference.get(song.name) !== hash) throw new Error(`${song.name}: other bytes than the first time`);
}

// Song through the wasm's own calls in a fresh module: a refused voice
// first, at times; a part sung; the voice loaded again, at times; the song
// begun again and sung whole, then once past its end.
async function singRaw(modules, song, voice) {
  const m = await modules.createSingModule({ wasmBinary: modules.singWasm, print() {}, printErr() {} });
  const loadVoice = (bytes) => {
    const at = m._rs_voice_buffer(bytes.length);
    m.HEAPU8.set(bytes, at);
    return m._rs_load_voice();
  };
  const begin = () => {
    const at = m._rs_song_buffer(song.midi.length);
    m.HEAPU8.set(song.midi, at);
    return m._rs_begin_song(song.key, song.octave);
  };
  if (random(2) === 1 && loadVoice(voice.subarray(0, random(voice.length))) === 0) g_stats.refusedVoices += 1;
  if (loadVoice(voice) !== 1) throw new Error('the voice was refused');
  for (let i = random(begin() + 1); i > 0; i -= 1) m._rs_sing_utterance();
  if (random(2) === 1 && loadVoice(voice) !== 1) throw new Error('the voice was refused the second time');
  const count = begin();
  const parts = [m.HEAPU8.slice(m._rs_wav_header(), m._rs_wav_header() + m._rs_wav_header_size())];
  for (let i = 0; i < count; i += 1) {
    if (m._rs_sing_utterance() !== i) throw new Error(`${song.name}: utterance ${i} was not sung`);
    parts.push(m.HEAPU8.slice(m._rs_pcm(), m._rs_pcm() + 2 * m._rs_utterance_samples(i)));
  }
  if (m._rs_sing_utterance() !== -1) throw new Error(`${song.name}: sung past its end`);
  g_stats.raw += 1;
  checkWhole(song, parts);
}

// One round: a song sung as a press would have it, now and then again later.
async function round(modules, voice) {
  const song = pickSong();
  if (song === null) return;
  const way = random(10);
  if (way === 0) {
    g_singer = await modules.loadVoiceEngine(voice, { wasmBinary: modules.singWasm });
    g_stats.reloads += 1;
  }
  if (way <= 2) {
    sing(song, random(40));
    g_stats.partial += 1;
    return;
  }
  checkWhole(song, sing(song));
  if (way === 3) g_again.push(song);
  if (way === 4 && g_again.length > 0) {
    const again = g_again.shift();
    checkWhole(again, sing(again));
    g_stats.again += 1;
  }
  if (way === 5 && random(3) === 0) await singRaw(modules, song, voice);
}

const modules = await loadModules();
const voice = fs.readFileSync(voicePath);
g_sources.push(fs.readFileSync(path.join(REPO, 'examples/source.txt')), ...ODD_SOURCES.map((s) => new TextEncoder().encode(s)));
g_engine = await modules.loadEngine({ wasmBinary: modules.engineWasm });
g_singer = await modules.loadVoiceEngine(voice, { wasmBinary: modules.singWasm });
for (let i = 1; i <= Number(songsArg); i += 1) {
  try {
    await round(modules, voice);
  } catch (error) {
    console.log(`round ${i}:`, error);
    console.log(JSON.stringify(g_stats));
    process.exit(1);
  }
  console.log(`round ${i}`, JSON.stringify(g_stats));
}
