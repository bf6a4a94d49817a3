// The browser edition's engine in node against the Linux songgen: for the
// rows of tests/source_rows.py and a few sources only a page meets, in
// several keys and ticks, generate() gives songgen's files byte for byte
// (tmp.txt, random.mid, the MusicXML score and the UST), its lyrics, its
// refusal reasons and its list of what was left out, and says the same in
// the page's Japanese.
//   node --test tests/web/engine.test.mjs
// Environment: SITE (the built site, build-web/site), SONGGEN (the Linux
// songgen, build/tools/songgen).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { KEY_NAMES, SCALES } from './keys.mjs';
import { REPO, SITE, songgen, sourceRows } from './songgen.mjs';

const wasmBinary = readFileSync(join(SITE, 'engine.wasm'));
const { loadEngine } = await import(pathToFileURL(join(SITE, 'engine.js')).href);
const engine = await loadEngine({ wasmBinary });

// The page's Japanese words say what songgen's English ones say: the same
// figures, line numbers and code points, in Japanese.
function assertSaysTheSame(japanese, english, what) {
  const facts = (words) => words.match(/U\+[0-9A-F]{4,}|[0-9]+/g) ?? [];
  assert.deepEqual(facts(japanese), facts(english), `${what}: ${japanese}`);
  assert.equal(japanese.split('\n').length, english.split('\n').length, `${what}: ${japanese}`);
  if (english) assert.match(japanese, /[\u3040-\u30ff]/, what);
}

// The page hands the engine at most sourceBytesNeeded bytes and the file's
// real size.
function check(name, source, tick, key) {
  const expected = songgen(source, tick, key);
  const got = engine.generate(source.subarray(0, engine.sourceBytesNeeded), tick, key, source.length);
  const what = `${name}, tick ${tick}, key ${key}`;
  assert.equal(got.accepted, expected.status === 0, `${what}: ${expected.stderr}`);
  if (!got.accepted) {
    assert.equal(expected.status, 1, what);
    assert.equal(got.refused, true, what);
    assert.equal(`${got.englishReason}\n`, expected.stderr.split(/(?<=\n)/).at(-1), what);
    assertSaysTheSame(got.reason, got.englishReason, what);
    assert.deepEqual([got.leftOut, got.englishLeftOut], ['', ''],
                     `${what}: songgen lists what is left out of songs only`);
    assert.deepEqual([got.lyrics, got.midi, got.musicxml, got.ust].map((b) => b.length),
                     [0, 0, 0, 0], what);
    return;
  }
  assert.equal(got.refused, false, what);
  assert.deepEqual([got.reason, got.englishReason], ['', ''], what);
  assert.equal(got.englishLeftOut, expected.stderr, what);
  assertSaysTheSame(got.leftOut, got.englishLeftOut, what);
  assert.equal(got.resultText, expected.shown, what);
  const files = { 'tmp.txt': [got.lyrics, expected.lyrics], 'random.mid': [got.midi, expected.midi],
                  'random.musicxml': [got.musicxml, expected.musicxml], 'random.ust': [got.ust, expected.ust] };
  for (const [file, [bytes, want]] of Object.entries(files)) {
    assert.ok(Buffer.from(bytes).equals(want), `${what}: ${file}`);
  }
}

const encoder = new TextEncoder();
const utf16le = (text) => Buffer.from(`\ufeff${text}`, 'utf16le');
// Sources that only a page meets, or that the table has no row for.
const extraSources = [
  ['empty', new Uint8Array(0)],
  ['20000 bytes, handed in part', Buffer.alloc(20000, 0x82)],
  ['the text area: UTF-8 without a mark, with emoji and control characters',
   encoder.encode('さくら🌸\nきょうは\u0007はれ\tです\nℵ')],
  ['UTF-16LE with kanji and a character CP932 lacks', utf16le('春の\r\nうた\u20ac\r\n')],
  ['too large once converted, with emoji left out', encoder.encode(`🌸${'a'.repeat(5000)}\n`)],
  ['UTF-16 without a byte order mark', Buffer.from('さくら\r\nはれ\r\n', 'utf16le')],
  ['binary', Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 131 + 7) & 0xFF))],
  ['the bundled example', readFileSync(join(REPO, 'examples/source.txt'))],
];

test('every source gives songgen\'s files, texts and refusals in three keys and ticks', async (t) => {
  // A page always has a source: the rows without one are left out.
  const rows = sourceRows().map((row) => [row.name, row.bytes, row.tick, row.key]);
  for (const [name, source, tick = 5, key = 0] of [...rows, ...extraSources]) {
    await t.test(name, () => {
      for (const [t2, k] of [[tick, key], [tick + 1000, (key + 7) % 12], [0xFFFFFFFF, 11]]) {
        check(name, source, t2, k);
      }
    });
  }
});

test('the engine reads no more of a source than the largest it takes', () => {
  // The rows at the edge, which the test above hands in part: the largest
  // source taken whole, and one byte over it, refused by its size.
  const sizes = sourceRows().filter((row) => row.refusal === 'kSourceTooLarge' || row.refusal === 'kSourceUsable')
    .map((row) => [row.bytes.length, row.refusal]);
  assert.equal(engine.sourceBytesNeeded, 10000);
  assert.ok(sizes.some(([size, refusal]) => size === engine.sourceBytesNeeded + 1 && refusal === 'kSourceTooLarge'),
            JSON.stringify(sizes));
  assert.ok(sizes.some(([size, refusal]) => size === engine.sourceBytesNeeded && refusal === 'kSourceUsable'),
            JSON.stringify(sizes));
});

test('a size over the limit is refused before any byte is read, in the words a press gives', () => {
  const head = Buffer.alloc(engine.sourceBytesNeeded, 0x41);
  for (const size of [engine.sourceBytesNeeded + 1, 50 * 1024 * 1024, 2 ** 32, 2 ** 40]) {
    const pressed = engine.generate(head, 1, 0, size);
    assert.equal(pressed.refused, true, String(size));
    assert.equal(engine.sizeRefusal(size), pressed.reason, String(size));
  }
  assert.equal(engine.sizeRefusal(50 * 1024 * 1024), 'source.txt が大きすぎます：52428800 バイト（10000 バイトまでです）');
  for (const size of [0, 9, engine.sourceBytesNeeded]) assert.equal(engine.sizeRefusal(size), '', String(size));
});

test('the dialog\'s labels of every key, and keys and ticks out of range', () => {
  assert.equal(engine.keyCount, 12);
  for (let k = 0; k < 12; k += 1) {
    assert.equal(engine.keyName(k), KEY_NAMES[k]);
    assert.equal(engine.scaleText(k), SCALES[k]);
  }
  // The names come out of the wasm as the score's spelling: a flat key's are flats.
  assert.deepEqual([0, 3].map((k) => engine.scaleNames(k)), ['A3 C4 D4 E4 G4 A4 C5 D5 ', 'B♭3 C4 E♭4 F4 G4 B♭4 C5 E♭5 ']);
  assert.throws(() => engine.scaleNames(12), RangeError);
  assert.throws(() => engine.generate(new Uint8Array(10), 0, 12), RangeError);
  assert.throws(() => engine.generate(new Uint8Array(10), 2 ** 32, 0), RangeError);
});

test('a source the engine found no memory for is the "death" box, with no song kept', async () => {
  const { default: createEngineModule } = await import(pathToFileURL(join(SITE, 'engine-glue.js')).href);
  const m = await createEngineModule({ wasmBinary, print: () => {}, printErr: () => {} });
  const text = (pointer) => Buffer.from(m.HEAPU8.subarray(pointer, m.HEAPU8.indexOf(0, pointer))).toString();
  // A buffer over the size the engine reads is refused as one without memory is.
  assert.equal(m._rs_source_buffer(engine.sourceBytesNeeded + 1), 0);
  assert.equal(m._rs_generate(5, 0, 100), -2);
  assert.deepEqual([0, 1].map((language) => text(m._rs_reason(language))), ['death', 'death']);
  assert.deepEqual([0, 1, 2, 3].map((i) => m._rs_output_size(i)), [0, 0, 0, 0]);
  assert.equal(text(m._rs_result_text()), '');
});
