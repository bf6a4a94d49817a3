// The page driven as a user drives it, and what it then shows.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

// A new page of context at url, ready to press; console errors and
// requests to other origins are collected in problems.
export async function openPage(context, url, problems = []) {
  const page = await context.newPage();
  watch(page, url, problems);
  await page.goto(url);
  await page.waitForSelector('html[data-ready]');
  return page;
}

export function watch(page, url, problems) {
  const origin = new URL(url).origin;
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    const address = new URL(r.url());
    if (!['blob:', 'data:'].includes(address.protocol) && address.origin !== origin) {
      problems.push(`request to another origin: ${r.url()}`);
    }
  });
}

// Steps the key with 「-」 or 「+」, the shorter way round, until it is key.
export async function setKey(page, key, keyNames) {
  for (let i = 0; i < 12; ++i) {
    const now = keyNames.indexOf(await page.textContent('#key-name'));
    if (now === key) return;
    await page.click((key - now + 12) % 12 <= 6 ? '#key-up' : '#key-down');
  }
  assert.fail(`key ${key} not reached`);
}

let g_fileCount = 0;  // a new name for each file, to tell when the page has read it

// Opens bytes through the file picker, as a file of that name.
export async function openFile(page, bytes, name = `source-${++g_fileCount}.txt`) {
  await page.setInputFiles('#open-file', { name, mimeType: 'text/plain', buffer: bytes });
  await page.waitForFunction((n) => document.getElementById('source-origin').textContent.includes(n),
                             name);
}

export async function press(page, seed) {
  if (seed !== undefined) await page.fill('#seed', String(seed));
  await page.click('#generate');
}

// The key stepped with 「-」 or 「+」, the seed typed and 生成 pressed in one
// trip into the page (the controls' own click and input events, without the
// driver's round trips between them); then what the page shows.
export async function pressAndRead(page, { key, seed }, keyNames) {
  await page.evaluate(({ key, seed, keyNames }) => {
    const $ = (id) => document.getElementById(id);
    const now = () => keyNames.indexOf($('key-name').textContent);
    for (let i = 0; i < 12 && now() !== key; ++i) {
      $((key - now() + 12) % 12 <= 6 ? 'key-up' : 'key-down').click();
    }
    if (now() !== key) throw new Error(`key ${key} not reached`);
    $('seed').value = String(seed);
    $('seed').dispatchEvent(new Event('input', { bubbles: true }));
    $('generate').click();
  }, { key, seed, keyNames });
  return shown(page);
}

// What the page shows: the result, the message (null when hidden) and the
// bytes behind the download links (null for a link not shown).
export async function shown(page) {
  return decodeShown(await page.evaluate(readShown));
}

// Run in the page, in any engine: shown's fields with the links' bytes in
// base64, which decodeShown turns into buffers.
export async function readShown() {
  const $ = (id) => document.getElementById(id);
  // A song's files are offered once its lyrics are on screen.
  await new Promise(function offered(resolve) {
    if ($('downloads').dataset.pending) setTimeout(() => offered(resolve), 10);
    else resolve();
  });
  const bytes = async (id) => {
    const link = $(id);
    if (link.closest('[hidden]') || !link.href) return null;
    const blob = await (await fetch(link.href)).blob();
    // base64 by the browser's own encoder: a long list of numbers is slow to cross.
    const dataUrl = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.readAsDataURL(blob);
    });
    return dataUrl.slice(dataUrl.indexOf(',') + 1);
  };
  return {
    result: $('result').textContent,
    seed: $('seed').value,
    message: $('message').hidden ? null
      : { title: $('message-title').textContent, text: $('message-text').textContent },
    lyrics: await bytes('download-lyrics'),
    midi: await bytes('download-song'),
    musicxml: await bytes('download-score'),
    ust: await bytes('download-ust'),
  };
}

export function decodeShown(s) {
  return { ...s, lyrics: buffer(s.lyrics), midi: buffer(s.midi), musicxml: buffer(s.musicxml), ust: buffer(s.ust) };
}

const buffer = (base64) => (base64 === null ? null : Buffer.from(base64, 'base64'));

// The four files that a song's links save, against songgen's.
export function assertSongFiles(s, expected, label) {
  assert.ok(s.lyrics && s.midi && s.musicxml && s.ust, `${label}: no download links`);
  assert.ok(s.lyrics.equals(expected.lyrics), `${label}: tmp.txt differs`);
  assert.ok(s.midi.equals(expected.midi), `${label}: random.mid differs`);
  assert.ok(s.musicxml.equals(expected.musicxml), `${label}: random.musicxml differs`);
  assert.ok(s.ust.equals(expected.ust), `${label}: random.ust differs`);
}

// A newer version of the site at root served by site (its service worker's
// VERSION changed), and the browser asked for it from the first of pages:
// resolves once every one of pages offers the reload.
export async function offerUpdate(site, root, pages) {
  const worker = fs.readFileSync(path.join(root, 'sw.js'), 'utf8');
  site.replace('sw.js', worker.replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
  await pages[0].evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  for (const page of pages) await page.waitForSelector('#reload');
}
