// The browser edition's singer in node against the Linux songgen: for the
// bundled example in a few keys, the song file the page's engine makes,
// sung utterance by utterance by sing.wasm and joined, is the WAV that
// songgen --wav writes, byte for byte; its notes' onsets fall in the
// utterances that hold them; voices the wasm's own check refuses.
//   node --test tests/web/voice-engine.test.mjs
// Environment: SITE (the built site, build-web/site), SONGGEN (the Linux
// songgen, build/tools/songgen).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { REPO, SITE, songgen } from './songgen.mjs';

const load = (name) => import(pathToFileURL(join(SITE, name)).href);
const { loadEngine } = await load('engine.js');
const { loadVoiceEngine } = await load('voice-engine.js');
const { joinWav } = await load('singer.js');
const VOICE = readFileSync(join(SITE, 'voice.htsvoice'));
const SING_WASM = readFileSync(join(SITE, 'sing.wasm'));
const SOURCE = readFileSync(join(REPO, 'examples/source.txt'));

const engine = await loadEngine({ wasmBinary: readFileSync(join(SITE, 'engine.wasm')) });
const singer = await loadVoiceEngine(VOICE, { wasmBinary: SING_WASM });

// The song of source (the example when left out) as the page sings it: the
// engine's song file, utterance by utterance.
function pageSong(tick, key, source = SOURCE) {
  const made = engine.generate(source, tick, key);
  assert.ok(made.accepted, made.reason);
  const song = singer.beginSong(made.midi, key);
  const utterances = song.utterances.map((_, i) => singer.singUtterance(i));
  assert.throws(() => singer.singUtterance(0), RangeError, 'an utterance is sung once, in order');
  return { song, utterances, wav: joinWav(song.header, utterances.map((p) => p.bytes)) };
}

test('the utterances sung one by one and joined are songgen\'s WAV, in three keys and ticks', () => {
  for (const [tick, key] of [[5, 0], [1000, 7], [0xFFFFFFFF, 11]]) {
    const what = `tick ${tick}, key ${key}`;
    const { song, utterances, wav } = pageSong(tick, key);
    assert.ok(Buffer.from(wav).equals(songgen(SOURCE, tick, key, { wav: true }).wav), `${what}: the WAVs differ`);
    utterances.forEach((utterance, i) => assert.equal(utterance.samples.length, song.utterances[i].sampleCount, what));
    // Each note's onset lies in its utterance, in order, before the song's end.
    assert.equal(song.noteOnsets.length, 256, what);
    let utteranceStart = 0;
    for (const utterance of song.utterances) {
      for (let n = utterance.firstNote; n < utterance.firstNote + utterance.noteCount; n += 1) {
        const onset = song.noteOnsets[n];
        assert.ok(onset >= utteranceStart && onset < utteranceStart + utterance.sampleCount, `${what}: note ${n}`);
        if (n > 0) assert.ok(onset > song.noteOnsets[n - 1], `${what}: note ${n}`);
      }
      utteranceStart += utterance.sampleCount;
    }
  }
});

// Bytes after a song file's end of track are not read: a song file padded
// past what the memory holds grows the memory as its room is made, and is
// the same song.
const PAST_THE_MEMORY = 64 << 20;

test('a song file whose room grows the wasm memory is still the song handed', () => {
  const made = engine.generate(SOURCE, 5, 0);
  const padded = new Uint8Array(made.midi.length + PAST_THE_MEMORY);
  padded.set(made.midi);
  const expected = singer.beginSong(made.midi, 0);
  assert.deepEqual(singer.beginSong(padded, 0), expected);
  assert.deepEqual(engine.readSong(padded), made.notes);
});

test('a file that is no song, and voices that the wasm\'s check refuses', async () => {
  assert.throws(() => singer.beginSong(new Uint8Array([1, 2, 3]), 0), /not a song file/);
  // A voice that crashed the engine once it passed the check: its spectrum's
  // OPTION line left out; one whose tree names a PDF past its last.
  const withoutOption = Buffer.from(VOICE.toString('latin1').replace('OPTION[MCP]:ALPHA=0.55\n', ''), 'latin1');
  const leafPast = Buffer.from(VOICE.toString('latin1').replace('"mgc_s2_183"', '"mgc_s2_184"'), 'latin1');
  const cases = [[VOICE.subarray(0, 0), /empty/], [VOICE.subarray(0, VOICE.length - 1000), /truncated/],
                 [Buffer.alloc(4096, 0x5A), /not a voice/], [withoutOption, /not a voice/],
                 [leafPast, /damaged/]];
  for (const [bytes, reason] of cases) {
    await assert.rejects(loadVoiceEngine(bytes, { wasmBinary: SING_WASM }), reason);
  }
});

// A singer whose memory may not grow past limit bytes, as a browser's may
// refuse to grow it (a busy phone's, or one whose earlier pages still hold
// theirs): each grow past it throws, as a refused grow does.
function boundedSinger(limit) {
  const instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(SING_WASM, imports).then(({ instance, module }) => {
      const memory = Object.values(instance.exports).find((value) => value instanceof WebAssembly.Memory);
      memory.grow = (pages) => {
        if (memory.buffer.byteLength + pages * 65536 > limit) throw new RangeError('WebAssembly.Memory.grow(): refused');
        return WebAssembly.Memory.prototype.grow.call(memory, pages);
      };
      receive(instance, module);
    });
    return {};
  };
  return loadVoiceEngine(VOICE, { instantiateWasm });
}

// Long vowels: long utterances, whose singing needs some 17 MB. At 12 MB
// the engine's own allocation for the samples fails in the third, which
// the engine used to carry on with through a null pointer, over the
// module's data, and the next utterance trapped ("memory access out of
// bounds").
const LONG_VOWELS = new TextEncoder().encode('あーーーーーーーーーーーーーーーーーーーー\r\nんんんんんんんんんんんん\r\n');

test('a memory that cannot grow: no utterance sung wrong, none traps, and a new load sings the song', async () => {
  const made = engine.generate(LONG_VOWELS, 1000, 0);
  const expected = pageSong(1000, 0, LONG_VOWELS).utterances.map((utterance) => Buffer.from(utterance.bytes));
  const bounded = await boundedSinger(12 << 20);
  bounded.beginSong(made.midi, 0);
  const failures = [];
  for (let i = 0; i < expected.length && !bounded.stopped(); i += 1) {
    try {
      assert.ok(Buffer.from(bounded.singUtterance(i).bytes).equals(expected[i]), `utterance ${i}: other bytes`);
    } catch (error) {
      if (error instanceof assert.AssertionError) throw error;
      failures.push(error.message);
    }
  }
  assert.ok(failures.length > 0, 'the bound left the song whole');
  assert.deepEqual(failures.filter((message) => /out of bounds/.test(message)), []);
  assert.equal(bounded.stopped(), true, 'the engine\'s failed allocation stops the module');
  assert.throws(() => bounded.beginSong(made.midi, 0), /the singer stopped/);
  const renewed = await loadVoiceEngine(VOICE, { wasmBinary: SING_WASM });
  assert.deepEqual(pageSong(1000, 0, LONG_VOWELS).utterances.map((utterance) => Buffer.from(utterance.bytes)), expected);
  assert.equal(renewed.stopped(), false);
});

test('the site\'s THIRD_PARTY.txt carries the engine\'s BSD notice and the voice\'s attribution', () => {
  const text = readFileSync(join(SITE, 'THIRD_PARTY.txt'), 'utf8');
  for (const words of ['HTS Engine API 1.10', 'Redistributions in binary form must reproduce the above copyright',
                       'HTS Voice NIT ATR503 M001 1.05', 'https://creativecommons.org/licenses/by/3.0/']) {
    assert.ok(text.includes(words), words);
  }
});
