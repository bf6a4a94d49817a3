// The player and the score view in headless Chromium: on the site's page
// after its presses, in all 12 keys, and on a page of their own fed with
// songgen's files for the bundled example (examples/source.txt), for what
// needs the player's own functions (audio rendered offline, a faster clock).
//   node --test tests/web/listen.test.mjs
// Environment: SITE (the built site, build-web/site), SONGGEN (the Linux
// songgen, build/tools/songgen), CHROMIUM.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { siteAndBrowser, WAIT_MS } from './browser.mjs';
import { press, setKey, watch } from './drive.mjs';
import { FIFTHS, KEY_NAMES } from './keys.mjs';
import { cp932Text, PYTHON, REPO, SITE, songgen } from './songgen.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const EXAMPLE = fs.readFileSync(path.join(REPO, 'examples/source.txt'));
const TICK = 1000;

// The song's notes as an independent reader sees them: onset in seconds and
// note number.
function readWithMido(file) {
  const out = JSON.parse(execFileSync(PYTHON, [path.join(here, 'mido_notes.py'), file], { encoding: 'utf8' }));
  return {
    tempo: out.tempo,
    notes: out.notes.map(([ticks, midi]) => ({ seconds: (ticks * out.tempo) / out.ppq / 1e6, midi })),
  };
}

// The syllables of tmp.txt in order, as one string: the lyric text without
// its phrase separators and line breaks.
function lyricLetters(bytes) {
  return cp932Text(bytes).replace(/[/\r\n]/g, '');
}

// Harnesses whose player or engraver cannot work, by folder: the files that
// take the place of the site's.
const BROKEN = {
  'no-player': { 'player.js': "throw new Error('no player here');\n" },
  'no-engraver': { 'score-worker.js': "throw new Error('no engraver here');\n" },
  'engraver-stops': {
    'score-worker.js': "self.postMessage({ ready: true });\nself.onmessage = () => { throw new Error('the engraver stopped'); };\n",
  },
};

// The site, and beside it the harness, songgen's files for the bundled
// example in two keys and the broken harnesses; the server reads them only
// once a page asks.
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'listen-'));
const g_session = siteAndBrowser(root, () => {
  fs.cpSync(SITE, root, { recursive: true });
  fs.copyFileSync(path.join(here, 'listen-harness.html'), path.join(root, 'harness.html'));
  for (const [folder, replaced] of Object.entries(BROKEN)) {
    const dir = path.join(root, folder);
    fs.mkdirSync(dir);
    for (const name of ['harness.html', 'listen.js', 'lyrics-marks.js', 'play-control.js', 'score-loading.js',
                        'audio.js', 'tasks.js', 'failure.js', 'progress.js', 'announce.js',
                        'styles.css', 'player.js', 'score.js', 'score-worker.js', 'verovio.wasm',
                        'engine.js', 'wasm-module.js', 'engine-glue.js', 'engine.wasm']) {
      fs.copyFileSync(path.join(root, name), path.join(dir, name));
    }
    for (const [name, text] of Object.entries(replaced)) fs.writeFileSync(path.join(dir, name), text);
  }
  for (const key of [0, 3]) {
    const dir = path.join(root, `k${key}`);
    const files = songgen(EXAMPLE, TICK, key);
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, 'random.mid'), files.midi);
    fs.writeFileSync(path.join(dir, 'score.musicxml'), files.musicxml);
    fs.writeFileSync(path.join(dir, 'tmp.txt'), files.lyrics);
  }
});

after(() => fs.rmSync(root, { recursive: true, force: true }));

// A page of the harness that fails the test on a console error or on any
// request that leaves the server's origin.
async function open(t, file, viewport = { width: 1000, height: 800 }) {
  const context = await g_session.browser.newContext({ viewport });
  const page = await context.newPage();
  const problems = [];
  watch(page, g_session.site.url, problems);
  t.after(async () => {
    await context.close();
    assert.deepEqual(problems, []);
  });
  await page.goto(g_session.site.url + file);
  return { page, context };
}

async function harness(t, folder = '.') {
  const { page } = await open(t, `${folder}/harness.html`);
  await page.evaluate(() => window.loaded);
  return page;
}

test('the syllables are marked in the lyric text without changing it', async (t) => {
  const page = await harness(t);
  // text, syllables, then the marks: [syllable index, its characters].
  const cases = [
    ['きょうは/はれ\r\n', ['きょ', 'う', 'は', 'は', 'れ'], [[0, 'きょ'], [1, 'う'], [2, 'は'], [3, 'は'], [4, 'れ']]],
    ['き\r\nょう', ['きょ', 'う'], [[0, 'き'], [0, 'ょ'], [1, 'う']]],
    ['あい', ['あ', 'ん', 'い'], [[0, 'あ'], [2, 'い']]],
    ['ちや/ん', ['ちゃ', 'ん'], [[0, 'ち'], [1, 'ん']]],
    ['', ['あ'], []],
  ];
  for (const [text, syllables, marks] of cases) {
    const got = await page.evaluate(async ([text, syllables]) => {
      const { markSyllables } = await import('./lyrics-marks.js');
      const element = document.createElement('output');
      element.textContent = text;
      markSyllables(element, syllables);
      return {
        text: element.textContent,
        marks: Array.from(element.querySelectorAll('.syllable'), (s) => [Number(s.dataset.n), s.textContent]),
      };
    }, [text, syllables]);
    assert.deepEqual(got, { text, marks }, JSON.stringify(text));
  }
});

// A score drawn to its last piece: the element is busy until then.
const DRAWN = '#score:not([aria-busy]) g.note';

// What the harness's Play and score show once its song is handed over.
async function controls(page) {
  return page.evaluate(() => {
    const play = document.getElementById('play');
    const score = document.getElementById('score');
    return {
      play: play.textContent,
      playable: play.getAttribute('aria-disabled') === 'false',
      notes: score.querySelectorAll('g.note').length,
      score: score.querySelector('svg') ? '' : score.textContent,
      busy: score.hasAttribute('aria-busy'),
    };
  });
}

test('a player or an engraver that cannot load says so on its own control, and the other works', async (t) => {
  // score: what the score says instead of the score drawn.
  const cases = [
    { folder: 'no-player', score: /^$/, want: { play: '再生できません', playable: false, notes: 256, busy: false } },
    { folder: 'no-engraver', score: /^楽譜を表示できません。[^A-Za-z]*詳しい情報.*no engraver here$/,
      want: { play: '再生', playable: true, notes: 0, busy: false } },
  ];
  for (const c of cases) {
    const page = await harness(t, c.folder);
    await page.evaluate(() => window.showFixture('../k0'));
    const { score, ...shown } = await controls(page);
    assert.match(score, c.score, c.folder);
    assert.deepEqual(shown, c.want, c.folder);
    if (!c.want.playable) continue;
    await page.click('#play');
    await page.waitForFunction(() => document.getElementById('play').textContent === '停止');
    await page.click('#play');
    assert.equal(await page.textContent('#play'), '再生', c.folder);
  }
});

// A draw that never settles would hold the test for ever: it is given two
// of the longest waits.
test('an engraver that fails after loading rejects the draw that waits for it and every later one',
     { timeout: 2 * WAIT_MS }, async (t) => {
  const page = await harness(t, 'engraver-stops');
  const drawn = await page.evaluate(async () => {
    const { drawScore } = await import('./score.js');
    const bytes = new Uint8Array(await (await fetch('../k0/score.musicxml')).arrayBuffer());
    return drawScore(bytes).then(() => 'drawn', (error) => error.message);
  });
  assert.match(drawn, /the engraver stopped/);
  await page.evaluate(() => window.showFixture('../k0'));
  const { score, ...shown } = await controls(page);
  assert.match(score, /^楽譜を表示できません。[^A-Za-z]*詳しい情報.*the engraver stopped$/);
  assert.deepEqual(shown, { play: '再生', playable: true, notes: 0, busy: false });
});

test('the notes the player takes are random.mid\'s, and what 再生 schedules sounds each at its onset and pitch', async (t) => {
  const page = await harness(t);
  const want = readWithMido(path.join(root, 'k0/random.mid'));
  assert.equal(want.tempo, 458015);
  await page.evaluate(() => window.showFixture('k0'));
  const got = await page.evaluate(async () => {
    const { testHooks } = await import('./player.js');
    const { samples, sampleRate, notes } = await testHooks.renderOffline();
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    // The strongest autocorrelation's pitch over `seconds` of samples from
    // `from` seconds, and the loudness there.
    const probe = (from, seconds) => {
      const start = Math.round(from * sampleRate);
      const n = Math.round(seconds * sampleRate);
      let best = 0;
      let bestLag = 0;
      let energy = 0;
      for (let i = 0; i < n; i++) energy += samples[start + i] ** 2;
      for (let lag = Math.round(sampleRate / 1500); lag < sampleRate / 80; lag++) {
        let sum = 0;
        for (let i = 0; i < n; i++) sum += samples[start + i] * samples[start + i + lag];
        if (sum > best) {
          best = sum;
          bestLag = lag;
        }
      }
      return { hz: sampleRate / bestLag, rms: Math.sqrt(energy / n) };
    };
    return {
      notes,
      peak,
      heard: notes.map((n) => probe(n.onset + 0.03, 0.04).hz),
      // The 10 ms just before each note that follows a rest, and its first 10 ms.
      edges: notes.map((n, i) => (i > 0 && notes[i - 1].onset + notes[i - 1].length < n.onset - 0.05
        ? { before: probe(n.onset - 0.012, 0.01).rms, after: probe(n.onset + 0.002, 0.01).rms } : null)),
      end: probe(notes.at(-1).onset + notes.at(-1).length + 0.3, 0.05).rms,
    };
  });
  assert.equal(got.notes.length, 256);
  assert.deepEqual(got.notes.map((n) => n.pitch), want.notes.map((n) => n.midi));
  const syllables = lyricLetters(fs.readFileSync(path.join(root, 'k0/tmp.txt')));
  assert.equal(got.notes.map((n) => n.syllable).join(''), syllables);
  want.notes.forEach((note, i) => {
    const onset = got.notes[i].onset;
    assert.ok(Math.abs(onset - note.seconds) < 0.001, `note ${i} at ${onset} s, not ${note.seconds} s`);
    const semitones = 12 * Math.log2(got.heard[i] / (440 * 2 ** ((note.midi - 69) / 12)));
    assert.ok(Math.abs(semitones) < 0.5, `note ${i} sounds ${got.heard[i].toFixed(1)} Hz for note ${note.midi}`);
  });
  // Silent in a rest until the onset, sounding from it; silent after the end.
  const edges = got.edges.filter(Boolean);
  assert.ok(edges.length > 5, `${edges.length} notes after a rest`);
  for (const [i, e] of got.edges.entries()) {
    if (e) assert.ok(e.before < 0.01 && e.after > 0.05, `note ${i}: ${e.before.toFixed(3)} before, ${e.after.toFixed(3)} after`);
  }
  assert.ok(got.end < 0.001, `${got.end} after the song's end`);
  assert.ok(got.peak > 0.05 && got.peak < 1, `peak ${got.peak}`);
});

test('the score of each press has every note with its syllable and the key signature, in all 12 keys', async (t) => {
  const { page } = await open(t, '');
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  for (let key = 0; key < 12; key++) {
    await setKey(page, key, KEY_NAMES);
    await page.evaluate(() => document.getElementById('score').replaceChildren());
    await press(page, TICK);
    await page.waitForSelector(DRAWN);
    const got = await page.evaluate(() => {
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
        clefs: Array.from(score.querySelectorAll('g.clef use'), (use) => (use.getAttribute('href') ?? '').slice(1, 5)),
        role: score.getAttribute('role'),
        name: score.getAttribute('aria-label'),
        hidden: Array.from(score.children).every((svg) => svg.getAttribute('aria-hidden') === 'true'),
      };
    });
    const want = songgen(EXAMPLE, TICK, key);
    const msg = `key ${key}`;
    assert.equal(got.heads, 256, msg);
    assert.equal(got.syllables, lyricLetters(want.lyrics), msg);
    const fifths = FIFTHS[key];
    assert.deepEqual(got.accidentals, Array(Math.abs(fifths)).fill(fifths < 0 ? 'E260' : 'E262'), msg);
    assert.equal(got.breaths, want.musicxml.toString('utf8').split('<breath-mark/>').length - 1, msg);
    assert.equal(got.tempo, '\u2669=131', msg);
    assert.equal(got.meter, 1, msg);
    // Treble clefs (G clef) only, one at each system's start.
    assert.ok(got.clefs.length > 0 && got.clefs.every((c) => c === 'E050'), `${msg}: ${got.clefs}`);
    // A picture named by what it shows; its text is the drawing's alone.
    const xml = want.musicxml.toString('utf8');
    const title = xml.match(/<work-title>([^<]*)</)[1];
    const bars = xml.split('<measure ').length - 1;
    assert.deepEqual({ role: got.role, hidden: got.hidden }, { role: 'img', hidden: true }, msg);
    assert.match(got.name, new RegExp(`「${title}」、[^、]+長調、4/4拍子、\u2669 = 131、${bars}小節$`), msg);
  }
});

// How long each piece takes is the benchmark's (bench/slow_phone_bench.mjs);
// what holds on any machine is that the score arrives in pieces: no task
// adds more than one system, so none grows with the song's length.
test('a score is shown in pieces over several tasks, each system a page of its own; the engraver is the wasm the page fetched', async (t) => {
  const context = await g_session.browser.newContext({ viewport: { width: 1280, height: 900 } });
  t.after(() => context.close());
  const page = await context.newPage();
  // The page's and its workers' requests (the service worker's are its own copies).
  const fetched = new Map();
  context.on('response', (r) => {
    if (!r.request().serviceWorker()) fetched.set(new URL(r.url()).pathname.split('/').pop(), r.headers()['content-type']);
  });
  await page.goto(g_session.site.url);
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生' &&
                                   performance.getEntriesByName('randomsong:engraver-ready').length > 0);
  const engraver = [...fetched].filter(([name]) => /^(score|score-worker)\.js$|\.wasm$/.test(name) &&
                                                   !['engine.wasm', 'sing.wasm'].includes(name));
  assert.deepEqual(engraver.map(([name]) => name).sort(), ['score-worker.js', 'score.js', 'verovio.wasm']);
  assert.match(Object.fromEntries(engraver)['verovio.wasm'], /^application\/wasm/);

  for (const [width, seed] of [[360, TICK], [1280, TICK + 1]]) {
    // A score already drawn is drawn again to the new width first: the
    // press waits for that, or its systems would be counted as the press's.
    await page.evaluate(() => {
      const score = document.getElementById('score');
      window.relaid = score.querySelector('svg') === null;
      new MutationObserver(() => { window.relaid ||= !score.hasAttribute('aria-busy'); })
        .observe(score, { attributes: true, attributeFilter: ['aria-busy'] });
    });
    await page.setViewportSize({ width, height: 900 });
    await page.waitForFunction(() => window.relaid);
    // A mutation observer's callback runs once at the end of each task that
    // changed the score: it counts the systems that task added.
    await page.evaluate(() => {
      window.added = [];
      const score = document.getElementById('score');
      window.watching = new MutationObserver((records) => window.added.push(records
        .flatMap((r) => Array.from(r.addedNodes)).filter((n) => n.querySelector?.('svg')).length));
      window.watching.observe(score, { childList: true });
    });
    await page.fill('#seed', String(seed));
    await page.click('#generate');
    await page.waitForSelector(DRAWN);
    const got = await page.evaluate(() => {
      window.watching.disconnect();
      const systems = Array.from(document.querySelectorAll('#score > *'), (page) => page.querySelectorAll('g.system').length);
      return { added: window.added.filter((n) => n > 0), systems };
    });
    const msg = `${width} px: systems added per task ${got.added.join(', ')}`;
    assert.ok(got.systems.length > 4 && got.systems.every((n) => n === 1), `${width} px: ${got.systems}`);
    // Pages are shown as they come, a few a frame: never the whole score in one task.
    assert.ok(got.added.length > 1 && got.added[0] < got.systems.length, msg);
    assert.equal(got.added.reduce((sum, n) => sum + n, 0), got.systems.length, msg);
    assert.equal(await page.locator('#score g.note').count(), 256);
  }
});

test('while the song plays, the sounding note and its syllable are the highlighted ones', async (t) => {
  const page = await harness(t);
  const want = readWithMido(path.join(root, 'k3/random.mid'));
  await page.evaluate(() => window.showFixture('k3'));
  const speed = 4;
  await page.evaluate(async (speed) => {
    const { testHooks } = await import('./player.js');
    testHooks.setSpeed(speed);
    window.frames = [];
    const notes = Array.from(document.querySelectorAll('#score g.note'));
    const sample = () => {
      const lit = document.querySelector('#score g.note.playing');
      const sung = Array.from(document.querySelectorAll('#result .sung'), (s) => Number(s.dataset.n));
      const time = testHooks.playingNow()?.time;
      if (time != null) window.frames.push({ time, score: notes.indexOf(lit), sung });
      if (!window.sampled) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  }, speed);
  await page.click('#play');
  await page.waitForFunction(() => document.getElementById('play').textContent === '停止');
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生', null, { timeout: 2 * WAIT_MS });
  const frames = await page.evaluate(() => {
    window.sampled = true;
    return window.frames;
  });
  // A note is lit from its onset until the next one; a frame may see the
  // clock up to 40 ms (of the sped-up song) either side of a change.
  const slack = 0.04 * speed;
  const onsets = want.notes.map((n) => n.seconds);
  const seen = new Set();
  let last = -1;
  for (const f of frames.filter((f) => f.score >= 0)) {
    const at = f.time;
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
  assert.equal(text, cp932Text(fs.readFileSync(path.join(root, 'k3/tmp.txt'))));
});

// In the page: the player's context with a clock and a state of the
// test's own, driven by window.clock: 'run' (in step with performance time
// from where it stands), 'still' (standing), 'leap' (to where 'run' would
// have been had it never stood, then in step); state 'running' or
// 'suspended'. Each frame records the song's time, the note lit in the
// player and in the score, and the clock's mode.
async function fakeClock() {
  const { audioContext } = await import('./audio.js');
  const { testHooks } = await import('./player.js');
  const context = audioContext();
  const now = () => performance.now() / 1000;
  window.clock = { mode: 'run', state: 'running', base: 0, since: now(), stoodFrom: null, frames: [] };
  const read = () => {
    const c = window.clock;
    return c.mode === 'still' ? c.base : c.base + now() - c.since;
  };
  window.setClock = (mode, state = 'running') => {
    const c = window.clock;
    const base = mode === 'leap' ? c.base + now() - (c.stoodFrom ?? c.since) : read();
    c.stoodFrom = mode === 'still' ? c.since : null;
    Object.assign(c, { mode, state, base, since: now(), frames: [] });
  };
  Object.defineProperty(context, 'currentTime', { configurable: true, get: read });
  Object.defineProperty(context, 'state', { configurable: true, get: () => window.clock.state });
  const notes = Array.from(document.querySelectorAll('#score g.note'));
  const sample = () => {
    const p = testHooks.playingNow();
    window.clock.frames.push({ time: p?.time ?? null, lit: p?.lit ?? null,
                               score: notes.indexOf(document.querySelector('#score g.note.playing')) });
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

test('a clock that stands still on the start takes the mark off; a song its output never sounded starts again from its first note', async (t) => {
  // Frames that a standing clock is watched for: over the player's 100 ms
  // at any frame rate a browser gives.
  const STILL_FRAMES = 40;
  // Seconds of the song a frame may see past the note marked.
  const SLACK_S = 0.1;
  const cases = [
    // An output that takes no sound yet: the clock runs a little, stands,
    // then leaps to where it would have been (WebKitGTK's first run).
    // Nothing it ran through sounded: the song goes on again from note 0.
    { name: 'an output that takes no sound yet', state: 'running', after: 'leap', marked: false, again: true },
    // An output late to start: the clock stands, then runs on from there
    // (Chromium's, at times). The song plays late but whole, and is marked
    // again once its clock runs.
    { name: 'an output late to start', state: 'running', after: 'run', marked: false, again: false },
    // A suspended context stops its clock and its sound together: the mark
    // stays where it is.
    { name: 'a suspended context', state: 'suspended', after: 'run', marked: true, again: false },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const page = await harness(t);
      await page.evaluate(() => window.showFixture('k0'));
      await page.evaluate(fakeClock);
      await page.click('#play');
      await page.waitForFunction(() => window.clock.frames.some((f) => (f.lit ?? -1) >= 0));
      await page.evaluate((state) => window.setClock('still', state), c.state);
      await page.waitForFunction((n) => window.clock.frames.length >= n, STILL_FRAMES);
      const stood = await page.evaluate(() => window.clock.frames.at(-1));
      assert.ok(stood.time !== null, 'the song taken off the clock while it stands');
      assert.equal(stood.score, stood.lit);
      assert.equal(stood.lit >= 0, c.marked, `note ${stood.lit} marked while the clock stands`);
      await page.evaluate((mode) => window.setClock(mode), c.after);
      await page.waitForFunction(() => window.clock.frames.some((f) => (f.lit ?? -1) >= 4));
      const seen = await page.evaluate(() => window.clock.frames);
      const onsets = await page.evaluate(async () => {
        const { testHooks } = await import('./player.js');
        return (await testHooks.renderOffline(0.01)).notes.map((n) => n.onset);
      });
      await page.click('#play');
      // Taken off the clock (no time) once only where the output never
      // sounded it; from then on the time and the mark go only forward,
      // from note 0 again where it starts again, each note marked within
      // its span (a frame may see the clock a frame after the mark moved).
      const off = seen.findLastIndex((f) => f.time === null);
      assert.equal(off >= 0, c.again, 'the song taken off the clock');
      const frames = seen.slice(off + 1);
      const marked = frames.filter((f) => f.lit >= 0);
      if (c.again) assert.equal(marked[0].lit, 0, 'the first note marked once the clock runs');
      frames.slice(1).forEach((f, i) => {
        assert.ok(f.time >= frames[i].time && f.lit >= frames[i].lit, `went back: ${JSON.stringify([frames[i], f])}`);
      });
      for (const f of marked) {
        assert.equal(f.score, f.lit);
        assert.ok(onsets[f.lit] <= f.time && (onsets[f.lit + 1] ?? Infinity) + SLACK_S > f.time, `note ${f.lit} at ${f.time} s`);
      }
    });
  }
});

// The score's systems and whether every note lies within the page's width.
const layout = () => {
  const width = document.documentElement.clientWidth;
  const notes = Array.from(document.querySelectorAll('#score g.note'));
  return {
    notes: notes.length,
    systems: document.querySelectorAll('#score g.system').length,
    inside: notes.every((n) => n.getBoundingClientRect().right <= width),
    overflow: document.documentElement.scrollWidth > width,
  };
};

// The score's layout once it is drawn with more than `systems` systems and
// not busy, read in the same task as the wait: on a busy machine a further
// layout (another change of width) may start between the two, and a new
// layout first removes the pages out of view (seen: 193 notes of 256).
async function settledLayout(page, systems = 0) {
  const handle = await page.waitForFunction(`(() => {
    const score = document.querySelector('#score:not([aria-busy])');
    return score !== null && score.querySelectorAll('g.system').length > ${systems} && (${layout})();
  })()`);
  return handle.jsonValue();
}

test('on the page: each press draws its score to the width, plays it, prints it alone, and offline too', async (t) => {
  const { page, context } = await open(t, '', { width: 1280, height: 900 });
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  await page.waitForFunction(() => document.documentElement.dataset.offline === 'ready');
  const press = async (seed) => {
    await page.fill('#seed', String(seed));
    await page.evaluate(() => {
      document.getElementById('score').replaceChildren();
      document.addEventListener('randomsong:song', (e) => (window.shown = e.detail.resultText), { once: true });
    });
    await page.click('#generate');
    await page.waitForSelector(DRAWN);
    return page.evaluate(() => ({
      text: document.getElementById('result').textContent,
      shown: window.shown,
      syllables: Array.from(document.querySelectorAll('#score g.note'), (n) => n.querySelector('g.syl')?.textContent.trim()).join(''),
      spans: Array.from(document.querySelectorAll('#result .syllable'), (s) => s.textContent).join(''),
    }));
  };

  const first = await press(TICK);
  assert.equal(first.text, first.shown);
  assert.equal(first.syllables, lyricLetters(fs.readFileSync(path.join(root, 'k0/tmp.txt'))));
  assert.equal(first.spans, first.syllables);
  const wide = await settledLayout(page);
  assert.deepEqual({ ...wide, systems: undefined }, { notes: 256, systems: undefined, inside: true, overflow: false });

  await page.click('#play');
  await page.waitForFunction(() => document.querySelector('#score g.note.playing'));
  const lit = await page.evaluate(() => ({
    play: document.getElementById('play').textContent,
    note: Array.from(document.querySelectorAll('#score g.note')).indexOf(document.querySelector('#score g.note.playing')),
    syllable: Number(document.querySelector('#result .sung')?.dataset.n),
  }));
  assert.equal(lit.play, '停止');
  assert.equal(lit.syllable, lit.note);
  // A new song stops the one playing.
  await press(TICK + 1);
  assert.equal(await page.textContent('#play'), '再生');
  assert.equal(await page.locator('#score g.note.playing, #result .sung').count(), 0);

  await page.setViewportSize({ width: 360, height: 800 });
  const narrow = await settledLayout(page, wide.systems);
  assert.deepEqual({ ...narrow, systems: undefined }, { notes: 256, systems: undefined, inside: true, overflow: false });

  await page.emulateMedia({ media: 'print' });
  const printed = await page.evaluate(() => {
    const shown = (id) => document.getElementById(id).getClientRects().length > 0;
    return { score: shown('score'), others: ['generate', 'result', 'source', 'play', 'key-name'].filter(shown) };
  });
  assert.deepEqual(printed, { score: true, others: [] });
  await page.emulateMedia({ media: 'screen' });

  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  const offline = await press(TICK);
  assert.equal(offline.syllables, first.syllables);
  await page.click('#play');
  await page.waitForFunction(() => document.querySelector('#score g.note.playing'));
  await page.click('#play');
  assert.equal(await page.textContent('#play'), '再生');
});
