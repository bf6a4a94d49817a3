// The browser edition's engine in node against the Linux songgen: for the
// rows of tests/source_rows.py and a few sources only a page meets, in
// several keys and ticks, generate() gives songgen's files byte for byte
// (tmp.txt, random.mid, the MusicXML score and the UST), its lyrics, its
// refusal reasons and its list of what was left out.
//
// usage: node engine_test.mjs SITE_DIR SONGGEN
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { KEY_NAMES, SCALES } from './keys.mjs';
import { sourceRows } from './songgen.mjs';

const [siteDir, songgen] = process.argv.slice(2).map((p) => resolve(p));
const { loadEngine } = await import(pathToFileURL(join(siteDir, 'engine.js')).href);
const engine = await loadEngine({ wasmBinary: readFileSync(join(siteDir, 'engine.wasm')) });
const folder = mkdtempSync(join(tmpdir(), 'engine-test-'));
const OUTPUTS = ['tmp.txt', 'random.mid', 'score.musicxml', 'song.ust'];

// What songgen makes of source in folder: its status, its texts and files.
function runSonggen(source, tick, key) {
  for (const name of OUTPUTS) rmSync(join(folder, name), { force: true });
  writeFileSync(join(folder, 'source.txt'), source);
  const { status, stdout, stderr } = spawnSync(
    songgen, ['--tick', String(tick), '--key', String(key), '--musicxml', 'score.musicxml',
              '--ust', 'song.ust'],
    { cwd: folder });
  const files = OUTPUTS.map((name) => (existsSync(join(folder, name))
    ? readFileSync(join(folder, name)) : null));
  return { status, stdout: stdout.toString(), stderr: stderr.toString(), files };
}

// The page hands the engine at most 10001 bytes and the file's real size.
function check(name, source, tick, key) {
  const expected = runSonggen(source, tick, key);
  const got = engine.generate(source.subarray(0, 10001), tick, key, source.length);
  const what = `${name}, tick ${tick}, key ${key}`;
  assert.equal(got.accepted, expected.status === 0, `${what}: ${expected.stderr}`);
  if (!got.accepted) {
    assert.equal(expected.status, 1, what);
    assert.equal(`${got.reason}\n`, expected.stderr.split(/(?<=\n)/).at(-1), what);
    assert.equal(got.leftOut, '', `${what}: songgen lists what is left out of songs only`);
    assert.deepEqual([got.lyrics, got.midi, got.musicxml, got.ust].map((b) => b.length),
                     [0, 0, 0, 0], what);
    return;
  }
  assert.equal(got.reason, '', what);
  assert.equal(got.leftOut, expected.stderr, what);
  assert.equal(`${got.resultText}\n`, expected.stdout, what);
  [got.lyrics, got.midi, got.musicxml, got.ust].forEach((bytes, i) => {
    assert.ok(Buffer.from(bytes).equals(expected.files[i]), `${what}: ${OUTPUTS[i]}`);
  });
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
  ['the bundled example', readFileSync(new URL('../../examples/source.txt', import.meta.url))],
];

// A page always has a source: the rows without one are left out.
const rows = sourceRows().map((row) => [row.name, row.bytes, row.tick, row.key]);
let cases = 0;
try {
  for (const [name, source, tick = 5, key = 0] of [...rows, ...extraSources]) {
    for (const [t, k] of [[tick, key], [tick + 1000, (key + 7) % 12], [0xFFFFFFFF, 11]]) {
      check(name, source, t, k);
      cases += 1;
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

// The dialog's labels of every key.
assert.equal(engine.keyCount, 12);
for (let k = 0; k < 12; k += 1) {
  assert.equal(engine.keyName(k), KEY_NAMES[k]);
  assert.equal(engine.scaleText(k), SCALES[k]);
}
assert.throws(() => engine.generate(new Uint8Array(10), 0, 12), RangeError);
assert.throws(() => engine.generate(new Uint8Array(10), 2 ** 32, 0), RangeError);
console.log(`engine: ${cases} generations equal songgen's, and the 12 keys' labels`);
