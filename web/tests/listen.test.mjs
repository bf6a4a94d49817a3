// The player and the score view in headless Chromium, fed with songgen's
// files for the bundled example in all twelve keys.
// Environment: SONGGEN (the Linux songgen), LISTEN_SITE (a folder holding
// the bundled player.js and score.js; made here when unset), CHROMIUM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer, launchBrowser } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const songgen = process.env.SONGGEN ?? path.join(repo, 'build/tools/songgen');
const TICK = 1000;
// The key signature of each key index, as fifths (flats negative).
const FIFTHS = [0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5];

let root, server, browser;

// The song's notes as an independent reader sees them: onset in seconds and
// note number.
function readWithMido(file) {
  const script = `
import json, sys, mido
m = mido.MidiFile(sys.argv[1])
tempo, ticks, notes = None, 0, []
for msg in mido.merge_tracks(m.tracks):
    ticks += msg.time
    if msg.type == 'set_tempo' and tempo is None: tempo = msg.tempo
    if msg.type == 'note_on' and msg.velocity > 0: notes.append([ticks, msg.note])
print(json.dumps({'ppq': m.ticks_per_beat, 'tempo': tempo, 'notes': notes}))`;
  const out = JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' }));
  return {
    tempo: out.tempo,
    notes: out.notes.map(([ticks, midi]) => ({ seconds: (ticks * out.tempo) / out.ppq / 1e6, midi })),
  };
}

// The syllables of tmp.txt in order, as one string: the lyric text without
// its phrase separators and line breaks.
function lyricLetters(file) {
  return new TextDecoder('shift_jis').decode(fs.readFileSync(file)).replace(/[/\r\n]/g, '');
}

before(async () => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'listen-'));
  const site = process.env.LISTEN_SITE;
  if (site) fs.cpSync(site, root, { recursive: true });
  else execFileSync(process.execPath, [path.join(repo, 'web/bundle.mjs'), root]);
  for (const f of ['listen.js', 'listen.css']) fs.copyFileSync(path.join(repo, 'web', f), path.join(root, f));
  fs.copyFileSync(path.join(here, 'listen-harness.html'), path.join(root, 'harness.html'));
  for (let key = 0; key < 12; key++) {
    const dir = path.join(root, `k${key}`);
    fs.mkdirSync(dir);
    fs.copyFileSync(path.join(repo, 'tests/fixtures/example-source.txt'), path.join(dir, 'source.txt'));
    execFileSync(songgen, ['--tick', String(TICK), '--key', String(key), '--musicxml', 'score.musicxml'], { cwd: dir });
  }
  server = await startServer(root);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

// A page of the harness that fails the test on a console error or on any
// request that leaves the server's origin.
async function harness(t) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    if (new URL(r.url()).origin !== server.origin) problems.push(`request off the origin: ${r.url()}`);
  });
  t.after(async () => {
    await context.close();
    assert.deepEqual(problems, []);
  });
  await page.goto(`${server.base}harness.html`);
  await page.evaluate(() => window.loaded);
  return page;
}

test('the player schedules every note at its onset and pitch, and sounds them', async (t) => {
  const page = await harness(t);
  const want = readWithMido(path.join(root, 'k0/random.mid'));
  assert.equal(want.tempo, 458015);
  const got = await page.evaluate(async () => {
    const { renderOffline } = await import('./player.js');
    const bytes = new Uint8Array(await (await fetch('k0/random.mid')).arrayBuffer());
    const { onsets, samples, sampleRate } = await renderOffline(bytes);
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    // The pitch heard 30 ms into each note, from the lag of the strongest
    // autocorrelation of 40 ms of samples.
    const heard = onsets.map(({ time }) => {
      const start = Math.round((time + 0.03) * sampleRate);
      const n = Math.round(0.04 * sampleRate);
      let best = 0;
      let bestLag = 0;
      for (let lag = Math.round(sampleRate / 1500); lag < sampleRate / 80; lag++) {
        let sum = 0;
        for (let i = 0; i < n; i++) sum += samples[start + i] * samples[start + i + lag];
        if (sum > best) {
          best = sum;
          bestLag = lag;
        }
      }
      return sampleRate / bestLag;
    });
    return { onsets, peak, heard };
  });
  assert.equal(got.onsets.length, want.notes.length);
  assert.equal(got.onsets.length, 256);
  want.notes.forEach((note, i) => {
    const onset = got.onsets[i];
    assert.equal(onset.index, i);
    assert.equal(onset.midi, note.midi, `pitch of note ${i}`);
    assert.ok(Math.abs(onset.time - note.seconds) < 0.001, `note ${i} at ${onset.time} s, not ${note.seconds} s`);
    const semitones = 12 * Math.log2(got.heard[i] / (440 * 2 ** ((note.midi - 69) / 12)));
    assert.ok(Math.abs(semitones) < 0.5, `note ${i} sounds ${got.heard[i].toFixed(1)} Hz for note ${note.midi}`);
  });
  assert.ok(got.peak > 0.05 && got.peak < 1, `peak ${got.peak}`);
});

test('the score has every note with its syllable and the key signature, in all 12 keys', async (t) => {
  const page = await harness(t);
  for (let key = 0; key < 12; key++) {
    const got = await page.evaluate(async (folder) => {
      document.getElementById('score').replaceChildren();
      await window.showFixture(folder);
      const score = document.getElementById('score');
      const notes = Array.from(score.querySelectorAll('g.note'));
      const accidentals = Array.from(score.querySelector('g.keySig')?.querySelectorAll('g.keyAccid use') ?? []).map(
        (use) => (use.getAttribute('href') ?? use.getAttribute('xlink:href')).slice(1, 5));
      return {
        heads: notes.filter((n) => n.querySelector('g.notehead')).length,
        syllables: notes.map((n) => n.querySelector('g.syl')?.textContent.trim() ?? '').join(''),
        accidentals,
        breaths: score.querySelectorAll('g.breath').length,
        tempo: score.querySelector('g.tempo')?.textContent.replace(/\s+/g, '') ?? '',
        meter: score.querySelectorAll('g.meterSig').length,
      };
    }, `k${key}`);
    const msg = `key ${key}`;
    assert.equal(got.heads, 256, msg);
    assert.equal(got.syllables, lyricLetters(path.join(root, `k${key}/tmp.txt`)), msg);
    const fifths = FIFTHS[key];
    assert.deepEqual(got.accidentals, Array(Math.abs(fifths)).fill(fifths < 0 ? 'E260' : 'E262'), msg);
    const xml = fs.readFileSync(path.join(root, `k${key}/score.musicxml`), 'utf8');
    assert.equal(got.breaths, xml.split('<breath-mark/>').length - 1, msg);
    assert.match(got.tempo, /=131$/, msg);
    assert.equal(got.meter, 1, msg);
  }
});

test('while the song plays, the sounding note and its syllable are the highlighted ones', async (t) => {
  const page = await harness(t);
  const want = readWithMido(path.join(root, 'k3/random.mid'));
  await page.evaluate(() => window.showFixture('k3'));
  const speed = 4;
  await page.evaluate((speed) => {
    window.listening.player.speed = speed;
    window.frames = [];
    const notes = Array.from(document.querySelectorAll('#score g.note'));
    const sample = () => {
      const player = window.listening.player;
      const lit = document.querySelector('#score g.note.playing');
      const sung = Array.from(document.querySelectorAll('#result .sung'), (s) => Number(s.dataset.n));
      window.frames.push({ ticks: player.ticksNow(), score: notes.indexOf(lit), sung });
      if (!window.sampled) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  }, speed);
  await page.click('#play');
  await page.waitForFunction(() => document.getElementById('play').textContent === '停止');
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生', null, { timeout: 60000 });
  const frames = await page.evaluate(() => {
    window.sampled = true;
    return window.frames;
  });
  if (process.env.DEBUG_FRAMES) console.log(JSON.stringify(frames.slice(0, 200)), frames.length);
  // A note is lit from its onset until the next one; a frame may see the
  // transport up to 40 ms either side of a change.
  const slack = 0.04;
  const secondsPerTick = want.tempo / 1e6 / 120 / speed;
  const onsets = want.notes.map((n) => n.seconds / speed);
  const seen = new Set();
  let last = -1;
  for (const f of frames.filter((f) => f.score >= 0)) {
    const at = f.ticks * secondsPerTick;
    assert.ok(f.score >= last, `the highlight went back from ${last} to ${f.score}`);
    last = f.score;
    seen.add(f.score);
    assert.deepEqual(f.sung.length ? [...new Set(f.sung)] : [], [f.score], `syllable lit with note ${f.score}`);
    const from = onsets[f.score] - slack;
    const to = (onsets[f.score + 1] ?? Infinity) + slack;
    assert.ok(at >= from && at <= to, `note ${f.score} lit at ${at.toFixed(3)} s, its onset ${onsets[f.score].toFixed(3)} s`);
  }
  assert.equal(seen.size, 256);
  const text = await page.evaluate(() => document.getElementById('result').textContent);
  assert.equal(text, new TextDecoder('shift_jis').decode(fs.readFileSync(path.join(root, 'k3/tmp.txt'))));
});
