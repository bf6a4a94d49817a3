// 再生 in each of Debian's three browser engines, with the tests' own sound
// server (tests/web/sound.mjs) and its null sink: 電子音 and 歌声 both play
// (the audio clock runs on and the mark moves to the note sounding), a
// context that runs seconds late is waited for and not called silent, and
// a browser with no sound server at all says 音を出せません (Firefox; Chromium
// and WebKit then play on an output of their own).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { ENGINES, openTab, WAIT_MS } from './browser.mjs';
import { serveSite } from './site_server.mjs';
import { SITE } from './songgen.mjs';

// How far either side of a note's span a frame may see the clock.
const SLACK_S = 0.1;
// Seconds of the song that a play is followed for.
const FOLLOWED_S = 3;

// In the page: starts recording each move of the marks, with the song's
// time at the speaker that the player read for it (on a busy machine the
// mutation observer's callback can come a while after), and the time on
// each frame besides.
async function followFrames() {
  const { testHooks } = await import('./player.js');
  window.frames = [];
  window.sampled = false;
  const record = (moved) => {
    const now = testHooks.playingNow();
    if (now?.time == null) return;
    // The score's notes as they are now: a redraw of the score (a new width)
    // makes them anew.
    const notes = Array.from(document.querySelectorAll('#score g.note'));
    const lit = document.querySelector('#score g.note.playing');
    const sung = document.querySelector('#result .sung');
    window.frames.push({ moved, time: moved && now.markedAt !== null ? now.markedAt : now.time, lit: now.marked,
                         score: lit ? notes.indexOf(lit) : -1,
                         sung: sung ? Number(sung.dataset.n) : -1 });
  };
  window.watching = new MutationObserver(() => record(true));
  window.watching.observe(document.getElementById('score'), { subtree: true, attributeFilter: ['class'] });
  const sample = () => {
    record(false);
    if (!window.sampled) requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

// In the page: the frames sampled, and each note's onset.
async function followed() {
  window.sampled = true;
  window.watching.disconnect();
  const { testHooks } = await import('./player.js');
  const { notes } = await testHooks.renderOffline(0.01);
  return { frames: window.frames, onsets: notes.map((n) => n.onset) };
}

// Holds each move of the marks to the note sounding at its time: the clock
// ran on past `seconds` of the song, and the marks moved with it, passing
// over no note where noSkips.
function assertFollowed({ frames, onsets }, seconds, what, noSkips = true) {
  assert.ok(frames.at(-1).time >= seconds, `${what}: the clock stopped at ${frames.at(-1).time} s`);
  const marked = frames.filter((f) => f.moved && f.lit >= 0);
  assert.ok(marked.length > 0, `${what}: no note marked`);
  for (const f of marked) {
    assert.deepEqual([f.score, f.sung], [f.lit, f.lit], `${what}: note ${f.lit} marked in the score and the lyrics`);
    assert.ok(onsets[f.lit] <= f.time + SLACK_S && (onsets[f.lit + 1] ?? Infinity) >= f.time - SLACK_S,
              `${what}: note ${f.lit} marked at ${f.time.toFixed(3)} s, its onset ${onsets[f.lit]} s`);
  }
  // On a starved machine the frames come seldom: the mark moves on at least.
  assert.ok(new Set(marked.map((f) => f.lit)).size >= 3, `${what}: the mark stayed on ${marked[0].lit}`);
  // No note passed over: on a slow frame the mark may skip one. WebKit's
  // first play still stalls its frames for up to a second (its pace is the
  // benchmark's to measure), so there the marks are held only to their times.
  if (!noSkips) return;
  marked.slice(1).forEach((f, i) => assert.ok(f.lit - marked[i].lit <= 2,
    `${what}: the mark skipped from ${marked[i].lit} to ${f.lit} at ${f.time.toFixed(3)} s`));
}

// Holds a play from note `from` on: first seen near its onset, never
// before, the marks on that note or later, following on from there.
function assertFollowedFrom(seen, from, what, noSkips) {
  const start = seen.onsets[from];
  const first = seen.frames[0];
  assert.ok(first.time >= start - 0.5 && first.time < start + 0.5,
            `${what}: first seen at ${first.time} s, note ${from} at ${start} s`);
  const before = seen.frames.filter((f) => f.moved && f.lit >= 0 && f.lit < from);
  assert.deepEqual(before.map((f) => f.lit), [], `${what}: notes before ${from} marked`);
  assertFollowed(seen, start + FOLLOWED_S, what, noSkips);
}

// In the page: marks the head of note n of the score, the first filled one
// from there on (a hollow head's middle is the staff behind it), for the
// click, scrolled into the middle of the score as a user would; returns its
// index.
function pickNote(n) {
  const notes = Array.from(document.querySelectorAll('#score g.note'));
  const filled = (note) => Array.from(note.querySelectorAll('.notehead use'))
    .some((use) => (use.getAttribute('href') ?? use.getAttribute('xlink:href') ?? '').includes('E0A4'));
  const at = notes.findIndex((note, i) => i >= n && filled(note));
  const head = notes[at].querySelector('.notehead');
  head.setAttribute('data-pick', '');
  head.scrollIntoView({ block: 'center' });
  return at;
}

// In the page: resolves once the picked note stands still, three frames in
// a row at the same place, so that a click aimed at it lands on it while the
// score scrolls no more.
function notePickedStill() {
  const head = document.querySelector('#score [data-pick]');
  const place = () => JSON.stringify(head.getBoundingClientRect());
  return new Promise((resolve) => {
    let last = place();
    let still = 0;
    const look = () => {
      const now = place();
      still = now === last ? still + 1 : 0;
      last = now;
      if (still >= 3) resolve(true);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// What each engine shows after 再生 with no sound server: the message's
// title, the button's label and whether it is busy.
const NO_SERVER = {
  chromium: { what: 'plays on the output Chromium finds itself', shown: ['', '停止', null] },
  firefox: { what: 'says 音を出せません and is 再生 again', shown: ['音を出せません', '再生', null] },
  webkit: { what: 'plays on the output GStreamer finds itself', shown: ['', '停止', null] },
};

for (const engine of ENGINES) {
  describe(engine, () => {
    let g_site = null;  // the site's server
    let g_tab = null;   // the page with sound, for every test but the last

    // Waits for fn(arg) in tab's page to be true; a wait that runs out says
    // what the controls and the score show.
    const waitFor = (tab, fn, arg) => tab.waitFor(fn, arg).catch(async (error) => {
      const shown = await tab.evaluate(() => ['voice-note', 'play', 'message-text', 'score-percent', 'voice-percent']
        .map((id) => `${id}: ${document.getElementById(id).textContent}`)
        .concat(`score busy: ${document.getElementById('score').getAttribute('aria-busy')}`,
                `notes: ${document.querySelectorAll('#score g.note').length}`,
                `seed: ${document.getElementById('seed').value}`).join('; '));
      throw new Error(`${error.message} (${shown})`);
    });
    // Makes a song with 生成 and chooses voice ('sung' or 'tone') for it.
    async function makeSong(tab, voice) {
      await waitFor(tab, () => !document.querySelector('#voice option[value="sung"]').disabled &&
                               document.getElementById('play').textContent === '再生');
      await tab.evaluate((voice) => {
        const choice = document.getElementById('voice');
        choice.value = voice;
        choice.dispatchEvent(new Event('change', { bubbles: true }));
      }, voice);
      await tab.click('#generate');
      await waitFor(tab, () => document.querySelectorAll('#score:not([aria-busy]) g.note').length === 256);
    }

    before(async () => {
      g_site = await serveSite(SITE);
      g_tab = await openTab(engine);
      await g_tab.goto(g_site.url);
    });

    after(async () => {
      await g_tab?.close();
      await g_site?.close();
    });

    test('電子音 and 歌声 both play: the clock runs on and the mark follows the note sounding',
         { timeout: 4 * WAIT_MS }, async () => {
      for (const voice of ['tone', 'sung']) {
        await makeSong(g_tab, voice);
        await g_tab.evaluate(followFrames);
        await g_tab.click('#play');
        await waitFor(g_tab, (s) => window.frames.some((f) => f.lit >= 0 && f.time >= s), FOLLOWED_S);
        await g_tab.click('#play');
        assertFollowed(await g_tab.evaluate(followed), FOLLOWED_S, `${engine}, ${voice}`, engine !== 'webkit');
        assert.equal(await g_tab.evaluate(() => document.getElementById('message').hidden), true);
      }
    });

    test('a syllable or a note chosen plays from there, with 電子音 and 歌声', { timeout: 6 * WAIT_MS }, async () => {
      for (const voice of ['tone', 'sung']) {
        await makeSong(g_tab, voice);
        const ways = [['a syllable', async () => {
          await g_tab.click('#result .syllable[role=button][data-n="100"]');
          return 100;
        }], ['a note', async () => {
          const n = await g_tab.evaluate(pickNote, 180);
          await g_tab.evaluate(notePickedStill);
          await g_tab.click('#score [data-pick] use');
          return n;
        }]];
        // WebKit's driver cannot click an SVG group, and its click on the
        // glyph inside lands beside it: there a syllable is the way.
        if (engine === 'webkit') ways.pop();
        const onsets = await g_tab.evaluate(async () => {
          const { testHooks } = await import('./player.js');
          return (await testHooks.renderOffline(0.01)).notes.map((n) => n.onset);
        });
        for (const [way, choose] of ways) {
          await g_tab.evaluate(followFrames);
          const from = await choose();
          // Followed for a few seconds and a few notes, past any rest.
          const what = `${engine}, ${voice}, ${way} (note ${from})`;
          await waitFor(g_tab, ([n, s]) => window.frames.some((f) => f.lit > n) && window.frames.some((f) => f.time >= s),
                        [from + 6, onsets[from] + FOLLOWED_S]).catch(async (error) => {
            throw new Error(`${what}: ${error.message}; ${JSON.stringify(await g_tab.evaluate(() => window.frames.slice(-3)))}`);
          });
          await g_tab.click('#play');
          assertFollowedFrom(await g_tab.evaluate(followed), from, what, engine !== 'webkit');
        }
      }
    });

    test('a context that runs 2.5 s late is waited for, busy, and plays from the start', { timeout: 2 * WAIT_MS }, async () => {
      await makeSong(g_tab, 'tone');
      // The page's context, suspended, runs only 2.5 s after it is asked to.
      await g_tab.evaluate(async () => {
        const { audioContext } = await import('./audio.js');
        const context = audioContext();
        await context.suspend();
        const resume = context.resume.bind(context);
        context.resume = () => new Promise((done) => setTimeout(done, 2500)).then(resume);
      });
      await g_tab.evaluate(followFrames);
      await g_tab.click('#play');
      const starting = await g_tab.evaluate(() => {
        const play = document.getElementById('play');
        return [play.textContent, play.getAttribute('aria-busy')];
      });
      assert.deepEqual(starting, ['再生', 'true']);
      await waitFor(g_tab, (s) => window.frames.some((f) => f.lit >= 0 && f.time >= s), FOLLOWED_S);
      await g_tab.click('#play');
      const seen = await g_tab.evaluate(followed);
      assert.ok(seen.frames[0].time < 0.5, `the song at ${seen.frames[0].time} s when first seen`);
      assertFollowed(seen, FOLLOWED_S, `${engine}, late`, engine !== 'webkit');
      assert.equal(await g_tab.evaluate(() => document.getElementById('message').hidden), true);
    });

    // Chromium and WebKit find an output of their own where there is no sound
    // server, and their context runs: a context that never runs there is
    // access.test.mjs's.
    const noServer = NO_SERVER[engine];
    test(`with no sound server, 再生 ${noServer.what}`, { timeout: 2 * WAIT_MS }, async (t) => {
      const tab = await openTab(engine, { sound: 'none' });
      t.after(() => tab.close());
      await tab.goto(g_site.url);
      await makeSong(tab, 'tone');
      await tab.click('#play');
      await waitFor(tab, () => !document.getElementById('message').hidden ||
                               document.getElementById('play').textContent === '停止');
      const shown = await tab.evaluate(() => [document.getElementById('message').hidden ? '' : document.getElementById('message-title').textContent,
                                              document.getElementById('play').textContent,
                                              document.getElementById('play').getAttribute('aria-busy')]);
      assert.deepEqual(shown, noServer.shown);
    });
  });
}
