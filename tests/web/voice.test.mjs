// The page's voice in headless Chromium: 声 chooses 電子音 until the singer
// has arrived and 歌声 from then on, or says why it cannot load; what 再生
// schedules is the sung WAV at its place, in tune an octave under the
// written notes (not the tone); the follow-along follows the voice;
// download-voice is songgen --wav's file; and all of it after one visit
// with the server down.
//   node --test tests/web/voice.test.mjs
// Environment: SITE (the built site, build-web/site), SONGGEN (the Linux
// songgen, build/tools/songgen), CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { problemsChecked, siteAndBrowser, WAIT_MS } from './browser.mjs';
import { openPage, press } from './drive.mjs';
import { serveSite } from './site_server.mjs';
import { hex, PYTHON, REPO, SITE, sha256, songgen } from './songgen.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const EXAMPLE = fs.readFileSync(path.join(REPO, 'examples/source.txt'));
const SAMPLE_RATE = 48000;
const TICK = 1000;

const g_session = siteAndBrowser(SITE);
const g_problems = problemsChecked();


// The song's notes as mido reads them: onset in seconds and note number.
function midoNotes(midi) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'voice-')), 'random.mid');
  fs.writeFileSync(file, midi);
  const out = JSON.parse(execFileSync(PYTHON, [path.join(here, 'mido_notes.py'), file], { encoding: 'utf8' }));
  fs.rmSync(path.dirname(file), { recursive: true });
  return out.notes.map(([ticks, midi]) => ({ seconds: (ticks * out.tempo) / out.ppq / 1e6, midi }));
}

async function freshPage(t, site = g_session.site) {
  const context = await g_session.browser.newContext();
  t.after(() => context.close());
  return { context, page: await openPage(context, site.url, g_problems) };
}

// Resolves once 再生 has become 停止: the audio runs and the song sounds.
const sounding = (page, what = '再生 plays') =>
  page.waitForFunction(() => document.getElementById('play').textContent === '停止', null, { timeout: 2 * WAIT_MS })
    .catch((error) => { throw new Error(`${what}: ${error.message}`); });

const voiceChosen = (page) => page.waitForFunction(() => document.getElementById('voice').value === 'sung');

// The SHA-256 of the bytes behind download-voice once it is offered.
async function voiceDownload(page) {
  await page.waitForSelector('#download-voice[href]', { state: 'attached', timeout: 2 * WAIT_MS });
  const got = await page.evaluate(async () => {
    const link = document.getElementById('download-voice');
    const digest = await crypto.subtle.digest('SHA-256', await (await fetch(link.href)).arrayBuffer());
    return { shown: !link.closest('[hidden]'), name: link.getAttribute('download'), digest: Array.from(new Uint8Array(digest)) };
  });
  return { shown: got.shown, name: got.name, hex: hex(got.digest) };
}

// What the 声 control shows: its value, whether 歌声 can be chosen, its
// note and the first character of its label.
function voiceControl(page) {
  return page.evaluate(() => {
    const voice = document.getElementById('voice');
    return { value: voice.value, sungOffered: !voice.querySelector('option[value="sung"]').disabled,
             note: document.getElementById('voice-note').textContent, label: voice.labels[0].textContent };
  });
}

test('声 is 電子音 until the singer arrives, then 歌声; a singer that cannot load says so on its note', async (t) => {
  const context = await g_session.browser.newContext();
  t.after(() => context.close());
  // The voice's requests, held until the tone has been heard.
  const held = [];
  let asked;
  const voiceAsked = new Promise((resolve) => { asked = resolve; });
  await context.route('**/voice.htsvoice', (route) => {
    held.push(route);
    asked();
  });
  const page = await openPage(context, g_session.site.url, g_problems);
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  const before = await voiceControl(page);
  assert.match(before.note, /読み込み中/);
  assert.deepEqual({ ...before, note: '' }, { value: 'tone', sungOffered: false, note: '', label: '声' });
  await press(page, TICK);
  await page.click('#play');
  await sounding(page, 'the tone plays meanwhile');
  await page.click('#play');
  await voiceAsked;
  await Promise.all(held.map((route) => route.continue()));
  await voiceChosen(page);
  assert.deepEqual(await voiceControl(page), { value: 'sung', sungOffered: true, note: '', label: '声' });
  assert.match(await page.textContent('.voice-credit'), /HTS Voice「NIT ATR503 M001」1\.05.*CC BY 3\.0/);

  // A file that is no voice: the note says why, and 再生 plays the tone.
  const site = await serveSite(SITE);
  t.after(() => site.close());
  site.replace('voice.htsvoice', Buffer.alloc(4096, 0x5a));
  const broken = (await freshPage(t, site)).page;
  await broken.waitForFunction(() => document.getElementById('voice-note').textContent.includes('読み込めません'));
  const refused = await voiceControl(broken);
  // The sentence says what the user can do; the reader's reason is only in its detail.
  assert.match(refused.note, /^歌声を読み込めません。電子音で再生します。[^A-Za-z]*詳しい情報.*not a voice/);
  assert.deepEqual({ ...refused, note: '' }, { value: 'tone', sungOffered: false, note: '', label: '声' });
  await press(broken, TICK);
  await broken.click('#play');
  await sounding(broken);
  await broken.click('#play');
  assert.equal(await broken.$eval('#download-voice', (link) => link.parentElement.hidden), true);
});

// The pitch of the samples around `middle`, in Hz, from the first strong
// peak of their normalised autocorrelation, or 0 where nothing repeats.
// Run in the page.
function pitchAt(samples, middle, sampleRate) {
  const n = Math.round(0.04 * sampleRate);
  const from = Math.round(middle - n / 2);
  const r = [];
  for (let lag = 0; lag < sampleRate / 50; lag += 1) {
    let sum = 0;
    let a = 0;
    let b = 0;
    for (let i = 0; i < n; i += 1) {
      const x = samples[from + i];
      const y = samples[from + i + lag];
      sum += x * y;
      a += x * x;
      b += y * y;
    }
    r.push(a && b ? sum / Math.sqrt(a * b) : 0);
  }
  const firstNegative = r.findIndex((v) => v < 0);
  if (firstNegative < 0) return 0;
  const best = Math.max(...r.slice(firstNegative));
  if (best < 0.5) return 0;
  for (let lag = firstNegative + 1; lag < r.length - 1; lag += 1) {
    if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return sampleRate / lag;
  }
  return 0;
}

test('what 再生 schedules is the sung WAV at its place, an octave under the notes, not the tone', async (t) => {
  const { page } = await freshPage(t);
  await voiceChosen(page);
  await press(page, TICK);
  const want = songgen(EXAMPLE, TICK, 0, { wav: true });
  const seconds = 20;
  const got = await page.evaluate(async ([seconds, pitchSource]) => {
    const pitchAt = new Function(`return ${pitchSource}`)();
    const { testHooks } = await import('./player.js');
    const { voiceOfSong } = await import('./voice-play.js');
    const { samples, notes } = await testHooks.renderOffline(seconds, voiceOfSong());
    const onsets = notes.map((n) => n.onset * 48000);
    const link = document.getElementById('download-voice');
    while (!link.href) await new Promise((resolve) => setTimeout(resolve, 50));
    const wav = new Int16Array((await (await fetch(link.href)).arrayBuffer()).slice(44));
    let worst = 0;
    let peak = 0;
    for (let i = 0; i < samples.length; i += 1) {
      worst = Math.max(worst, Math.abs(samples[i] - wav[i] / 32768));
      peak = Math.max(peak, Math.abs(samples[i]));
    }
    const inside = onsets.filter((onset, i) => onsets[i + 1] < samples.length);
    const heard = inside.map((onset, i) => pitchAt(samples, (onset + onsets[i + 1]) / 2, 48000));
    return { worst, peak, onsets, heard };
  }, [seconds, pitchAt.toString()]);
  assert.ok(got.worst < 1e-6, `the audio scheduled differs from the WAV by ${got.worst}`);
  assert.ok(got.peak > 0.05, `peak ${got.peak}`);

  const notes = midoNotes(want.midi);
  assert.equal(got.onsets.length, notes.length);
  notes.forEach((note, i) => assert.ok(Math.abs(got.onsets[i] / SAMPLE_RATE - note.seconds) <= 0.001,
                                       `note ${i} at ${got.onsets[i] / SAMPLE_RATE} s, not ${note.seconds} s`));
  // Sung an octave under the written pitch: the tone would be 1200 cents off.
  const cents = got.heard.map((hz, i) => 1200 * Math.log2(hz / (440 * 2 ** ((notes[i].midi - 12 - 69) / 12))));
  const inTune = cents.filter((c) => Math.abs(c) <= 50).length;
  assert.ok(got.heard.length >= 40, `${got.heard.length} notes`);
  assert.ok(inTune >= 0.8 * got.heard.length,
            `${inTune} of ${got.heard.length} notes in tune: ${cents.map((c) => Math.round(c)).join(' ')}`);
});

test('while 歌声 sings, the note and syllable marked are the ones the voice has reached', async (t) => {
  const { page } = await freshPage(t);
  await voiceChosen(page);
  await press(page, TICK);
  await page.waitForSelector('#score g.note');
  await page.evaluate(async () => {
    const { testHooks } = await import('./player.js');
    window.frames = [];
    const notes = Array.from(document.querySelectorAll('#score g.note'));
    const sample = () => {
      const now = testHooks.playingNow();
      const sung = Array.from(document.querySelectorAll('#result .sung'), (s) => Number(s.dataset.n));
      const lit = document.querySelector('#score g.note.playing');
      if (now?.time != null) window.frames.push({ time: now.time, lit: now.lit, sung, score: lit ? notes.indexOf(lit) : -1 });
      if (!window.sampled) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  });
  await page.click('#play');
  await sounding(page);
  // Ten notes marked is enough to hold the marks to the voice's clock.
  await page.waitForFunction(() => new Set(window.frames.map((f) => f.lit).filter((lit) => lit >= 0)).size > 10, null, { timeout: 2 * WAIT_MS });
  await page.click('#play');
  const { frames, onsets } = await page.evaluate(async () => {
    window.sampled = true;
    const { testHooks } = await import('./player.js');
    return { frames: window.frames, onsets: (await testHooks.renderOffline(0.01)).notes.map((n) => n.onset) };
  });
  assert.equal(await page.textContent('#play'), '再生');
  assert.equal(await page.locator('#score g.note.playing, #result .sung').count(), 0);
  // A frame may see the voice's clock up to 40 ms either side of a change.
  const slack = 0.04;
  const seen = new Set();
  let last = -1;
  for (const f of frames.filter((frame) => frame.lit >= 0)) {
    assert.ok(f.lit >= last, `the mark went back from ${last} to ${f.lit}`);
    last = f.lit;
    seen.add(f.lit);
    assert.deepEqual([f.score, [...new Set(f.sung)]], [f.lit, [f.lit]], `note ${f.lit} marked in score and lyrics`);
    assert.ok(onsets[f.lit] <= f.time + slack && (onsets[f.lit + 1] ?? Infinity) >= f.time - slack,
              `note ${f.lit} marked at ${f.time} s, its onset ${onsets[f.lit]} s`);
  }
  assert.ok(seen.size > 10, `${seen.size} notes marked`);
});

// A song the singer refuses: the tone plays it, and the note says so once
// (a song handed over with a song file cut short, as a singer that fails
// on a song would).
test('a song the singer cannot sing plays with the tone, which the note says once', async (t) => {
  const { page } = await freshPage(t);
  await voiceChosen(page);
  await page.evaluate(() => document.addEventListener('randomsong:song', (e) => (window.made = e.detail), { once: true }));
  await press(page, TICK);
  await page.evaluate(() => {
    window.said = [];
    const note = document.getElementById('voice-note');
    new MutationObserver(() => window.said.push(note.textContent)).observe(note, { childList: true, characterData: true, subtree: true });
    const { midi, ...rest } = window.made;
    document.dispatchEvent(new CustomEvent('randomsong:song', { detail: { ...rest, midi: midi.slice(0, 40) } }));
  });
  await page.waitForFunction(() => window.said.some((text) => text !== ''));
  for (let round = 0; round < 2; round += 1) {
    await page.click('#play');
    await sounding(page);
    await page.waitForSelector('#score g.note.playing');
    await page.click('#play');
  }
  const got = await page.evaluate(async () => {
    const { voiceOfSong } = await import('./voice-play.js');
    return { said: window.said, voice: voiceOfSong(), value: document.getElementById('voice').value };
  });
  // The sentence in Japanese, the singer's reason in its closed detail.
  const said = got.said.filter((text) => text !== '');
  assert.equal(said.length, 1, got.said.join(' / '));
  assert.match(said[0], /^この歌は歌声で歌えないため、電子音で再生します。詳しい情報.*not a song file/);
  assert.deepEqual({ voice: got.voice, value: got.value }, { voice: null, value: 'sung' });
  assert.equal(await page.isHidden('#download-voice'), true);
});

test('download-voice is songgen --wav\'s random.wav, and after one visit with the server down too', async (t) => {
  const site = await serveSite(SITE);
  const { context, page } = await freshPage(t, site);
  await page.waitForSelector('html[data-offline="ready"]');
  await voiceChosen(page);
  await press(page, TICK);
  assert.deepEqual(await voiceDownload(page),
                   { shown: true, name: 'random.wav', hex: sha256(songgen(EXAMPLE, TICK, 0, { wav: true }).wav) });

  await site.close();
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await voiceChosen(page);
  await page.click('#key-up');
  await press(page, TICK + 1);
  assert.equal(await page.$eval('#download-voice', (link) => link.parentElement.hidden), true, 'the last song\'s WAV is withdrawn at a press');
  assert.deepEqual(await voiceDownload(page),
                   { shown: true, name: 'random.wav', hex: sha256(songgen(EXAMPLE, TICK + 1, 1, { wav: true }).wav) });
  await page.click('#play');
  await page.waitForFunction(() => document.querySelector('#result .sung'));
  await page.click('#play');
  assert.equal(await page.textContent('#play'), '再生');
});
