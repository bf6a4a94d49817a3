// The page's songs against songgen's files, byte for byte: every row of
// the shared source table and a few converted sources, each in three keys.
// The page says in Japanese what songgen says in English: its words are the
// engine's (tests/web/engine.test.mjs holds them to songgen's).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { problemsChecked, siteAndBrowser } from './browser.mjs';
import { assertSongFiles, openFile, openPage, pressAndRead, shown } from './drive.mjs';
import { KEY_NAMES } from './keys.mjs';
import { SITE, songgen, sourceRows } from './songgen.mjs';

const REFUSAL_TITLE = 'source.txt読み込み失敗';
const LEFT_OUT_TITLE = '変換で省いた文字';
const utf8 = (text) => Buffer.from(text, 'utf8');
const utf16le = (text) => Buffer.from(text, 'utf16le');

// Sources saved by other systems besides those of the table.
const CONVERTED = [
  { name: 'UTF-8 with an emoji and a control character', tick: 3, key: 2,
    bytes: utf8('あいう😀\nかき\u0001く\nさしす\n') },
  { name: 'UTF-8 with combining voiced marks', tick: 40, key: 7,
    bytes: utf8('か\u3099き\u3099\r\nは\u309aれ\r\nう\u3099\r\n') },
  { name: 'UTF-16LE without a mark', tick: 11, key: 4, bytes: utf16le('さくら\r\nはれ\r\n') },
  { name: 'UTF-16LE with a mark and a lone surrogate', tick: 12, key: 9,
    bytes: Buffer.concat([utf16le('\ufeffさくら\r\n'), Buffer.from([0x00, 0xd8]), utf16le('はれ\r\n')]) },
  { name: 'empty file', tick: 1, key: 0, bytes: Buffer.alloc(0) },
];

const { loadEngine } = await import(pathToFileURL(join(SITE, 'engine.js')).href);
const g_engine = await loadEngine({ wasmBinary: readFileSync(join(SITE, 'engine.wasm')) });

let g_page;
const g_problems = problemsChecked();

siteAndBrowser(SITE, async ({ site, browser }) => {
  g_page = await openPage(await browser.newContext(), site.url, g_problems);
});

// A press of row's source in key against songgen: true for a song, false
// for a refusal.
async function checkPress(row, key) {
  const label = `${row.name}, key ${key}`;
  const expected = songgen(row.bytes, row.tick, key);
  const before = expected.status === 0 ? null : await shown(g_page);
  const s = await pressAndRead(g_page, { key, seed: row.tick }, KEY_NAMES);
  assert.equal(s.seed, String(row.tick), label);
  if (expected.status === 0) {
    checkSong(s, row, key, expected, label);
    return true;
  }
  assert.equal(expected.status, 1, `${label}: songgen ${expected.stderr}`);
  // songgen's standard error: the headless message box's caption, then the reason.
  const engine = g_engine.generate(row.bytes, row.tick, key);
  assert.equal(engine.englishReason, expected.stderr.trimEnd().split('\n').at(-1), label);
  assert.deepEqual(s.message, { title: REFUSAL_TITLE, text: engine.reason }, label);
  assert.deepEqual({ ...s, message: null, seed: null }, { ...before, message: null, seed: null },
                   `${label}: the earlier song changed`);
  return false;
}

function checkSong(s, row, key, expected, label) {
  assertSongFiles(s, expected, label);
  assert.equal(s.result, expected.shown, `${label}: result`);
  const engine = g_engine.generate(row.bytes, row.tick, key);
  assert.equal(engine.englishLeftOut, expected.stderr, label);
  if (expected.stderr) assert.deepEqual(s.message, { title: LEFT_OUT_TITLE, text: engine.leftOut }, label);
  else assert.equal(s.message, null, `${label}: message`);
}

// A file over the size the engine takes is refused as it is opened, with
// what songgen says of it; the earlier source and song stay.
async function checkRefusedAtOnce(row) {
  const before = await shown(g_page);
  await g_page.evaluate(() => { document.getElementById('message').hidden = true; });
  await g_page.setInputFiles('#open-file', { name: 'large.txt', mimeType: 'text/plain', buffer: row.bytes });
  await g_page.waitForSelector('#message:not([hidden])');
  const s = await shown(g_page);
  const expected = songgen(row.bytes, row.tick, row.key);
  assert.equal(g_engine.generate(row.bytes, row.tick, row.key).englishReason,
               expected.stderr.trimEnd().split('\n').at(-1), row.name);
  assert.deepEqual(s.message, { title: REFUSAL_TITLE, text: g_engine.sizeRefusal(row.bytes.length) }, row.name);
  assert.deepEqual({ ...s, message: null }, { ...before, message: null }, `${row.name}: the earlier song changed`);
}

test('every source gives songgen\'s files in three keys, or its refusal with the song kept', async (t) => {
  const rows = [...sourceRows(), ...CONVERTED];
  let songs = 0;
  let refusals = 0;
  for (const row of rows) {
    await t.test(row.name, async () => {
      if (row.bytes.length > g_engine.sourceBytesNeeded) {
        await checkRefusedAtOnce(row);
        ++refusals;
        return;
      }
      await openFile(g_page, row.bytes);
      // Neighbouring keys, a step of 「+」 or 「-」 apart.
      for (const key of [row.key, (row.key + 1) % 12, (row.key + 11) % 12]) {
        if (await checkPress(row, key)) ++songs;
        else ++refusals;
      }
    });
  }
  // Both kinds must have been seen, or the table no longer tries what it says.
  assert.ok(songs > 0 && refusals > 0, `${songs} songs, ${refusals} refusals`);
});
