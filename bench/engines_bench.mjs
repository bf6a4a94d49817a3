// The browser edition in each of Debian's three engines (Chromium, Firefox
// ESR, WebKitGTK), at 360 and 1280 px, with the tests' sound server and its
// null sink: from a press of 生成 to the first system of the score shown, to
// the whole score, and to random.wav ready; from 再生 to the first sound at
// the speaker; and how the follow-along keeps to the sound on the first play
// of a load, with the longest gap between its frames. The sound is the null
// sink's own, recorded through its monitor (sink_record.mjs) and matched to
// the song rendered offline, so the marks are held to what was heard rather
// than to the audio clock that they read. The first press of each load
// comes once the engraver and the singer are ready; the later ones follow
// it. One table per engine.
//
// usage: node bench/engines_bench.mjs [SITE_DIR] [--loads N] [--presses N] [--engines a,b]
//        (default build-web/site, 3 loads, 3 later presses, all three
//        engines; from a checkout whose tests/web has had `npm ci`)
import path from 'node:path';

import { ENGINES, openTab } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { envelope, pageOffset, songHeard, startRecording } from './sink_record.mjs';
import { median } from './stats.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
}
const LOADS = Number(option('--loads', 3));
const PRESSES = Number(option('--presses', 3));
const engines = option('--engines', ENGINES.join(',')).split(',');
const site = path.resolve(args[0] ?? 'build-web/site');
const WIDTHS = [360, 1280];
// Seconds of the first play that the follow-along is watched for.
const FOLLOWED_S = 6;
// Milliseconds of the song (from its time 0) that the recording is matched
// to it by: past any start that an output may lose.
const MATCHED_MS = [2000, 5000];

// In the page: the bench's helpers on window.bench. press(seed) presses
// 生成 with seed; pressTimes() is then null until the new score's first
// system and whole score are shown and random.wav is ready, then their
// milliseconds from the press and the score's number of pages (systems).
// play() watches the marks from the next press of 再生 (the driver's);
// playTimes(seconds) is null until `seconds` of the song have sounded, then
// stops watching and gives what the page saw, on its clock: when 再生 was
// clicked and the watch ended, each move of the mark, each note's onset
// (seconds), the song rendered offline, the longest gap between frames and the longest the audio
// clock stood still over frames;
// playedTo() is the song's time at the speaker, -1 before it sounds;
// engrave(times) times the engraver alone.
function installBench() {
  const score = document.getElementById('score');
  const markAfter = (name, since) => performance.getEntriesByName(`randomsong:announced-${name}`)
    .find((entry) => entry.startTime >= since)?.startTime ?? null;
  let g_press = null;  // { pressed, system } of the last press
  let g_play = null;   // { clicked, moves, frames, done } of the last play
  const press = (seed) => {
    const seedBox = document.getElementById('seed');
    seedBox.value = String(seed);
    seedBox.dispatchEvent(new Event('input', { bubbles: true }));
    const times = { pressed: 0, system: null, pages: 0 };
    const seen = new MutationObserver((records) => {
      const pages = records.flatMap((r) => [...r.addedNodes]).filter((n) => n.classList?.contains('page'));
      if (pages.length === 0) return;
      times.system ??= performance.now();
      times.pages += pages.length;
      if (pressTimes() !== null) seen.disconnect();
    });
    seen.observe(score, { childList: true });
    g_press = times;
    times.pressed = performance.now();
    document.getElementById('generate').click();
  };
  const pressTimes = () => {
    const { pressed, system, pages } = g_press;
    const whole = markAfter('score', pressed);
    const wav = markAfter('wav', pressed);
    if (system === null || whole === null || wav === null) return null;
    return { system: system - pressed, whole: whole - pressed, wav: wav - pressed, pages };
  };
  const play = async () => {
    const { testHooks } = await import('./player.js');
    const playing = { clicked: 0, moves: [], frames: [], done: false, hooks: testHooks };
    playing.seen = new MutationObserver(() => {
      const now = testHooks.playingNow();
      if (now) playing.moves.push({ at: performance.now(), lit: now.lit });
    });
    playing.seen.observe(score, { subtree: true, attributeFilter: ['class'] });
    const frame = (at) => {
      playing.frames.push({ at, time: testHooks.playingNow()?.time ?? null });
      if (!playing.done) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    g_play = playing;
    // The driver's click, a user's gesture, which WebKit needs to start audio.
    document.getElementById('play').addEventListener('click', () => {
      playing.clicked = performance.now();
    }, { once: true, capture: true });
  };
  // The song's first `seconds` rendered offline as play() schedules them
  // with the voice chosen: its samples and their rate.
  const rendered = async (seconds) => {
    const { voiceOfSong } = await import('./voice-play.js');
    const { samples, sampleRate, notes } = await g_play.hooks.renderOffline(seconds, voiceOfSong());
    return { samples: Array.from(samples), sampleRate, onsets: notes.map((n) => n.onset) };
  };
  const playTimes = async (seconds) => {
    const p = g_play;
    const now = p.hooks.playingNow();
    if (now?.time == null || now.time < seconds) return null;
    p.done = true;
    const end = performance.now();
    p.seen.disconnect();
    const gaps = p.frames.slice(1).map((f, i) => f.at - p.frames[i].at);
    // The longest the audio clock stood still while frames went by.
    let still = 0;
    let since = null;
    p.frames.filter((f) => f.time !== null).forEach((f, i, sounding) => {
      if (i === 0 || f.time !== sounding[i - 1].time) since = f.at;
      else still = Math.max(still, f.at - since);
    });
    return { clicked: p.clicked, end, moves: p.moves, ...await rendered(seconds + 1),
             frameGap: Math.max(0, ...gaps), still };
  };
  // The engraver alone, in a worker of its own: the song's MusicXML laid
  // out `times` times at the score's width, the milliseconds of each.
  const engrave = async (times) => {
    const xml = await (await fetch(document.getElementById('download-score').href)).text();
    const worker = new Worker(new URL('./score-worker.js', location.href), { type: 'module' });
    const answer = () => new Promise((resolve) => {
      worker.onmessage = ({ data }) => {
        if (data.ready || data.error !== undefined || (data.page && data.page === data.pages)) resolve(data);
      };
    });
    await answer();
    const width = score.clientWidth;
    const spent = [];
    for (let id = 1; id <= times; id += 1) {
      const start = performance.now();
      const done = answer();
      worker.postMessage({ id, xml, width });
      await done;
      spent.push(performance.now() - start);
    }
    worker.terminate();
    return spent;
  };
  const playedTo = () => g_play?.hooks.playingNow()?.time ?? -1;
  window.bench = { press, pressTimes, play, playTimes, playedTo, engrave };
}

// The page loaded in tab and ready to press: the engraver and the singer in.
async function loadPage(tab, url) {
  await tab.goto(url);
  await tab.waitFor(() => document.documentElement.dataset.ready === 'true' &&
    performance.getEntriesByName('randomsong:engraver-ready').length > 0 &&
    !document.querySelector('#voice option[value="sung"]').disabled &&
    document.getElementById('play').textContent === '再生');
  await tab.evaluate(installBench);
  return tab.evaluate(() => window.innerWidth);
}

async function pressOnce(tab, seed) {
  await tab.evaluate((s) => window.bench.press(s), seed);
  await tab.waitFor(() => window.bench.pressTimes() !== null);
  return tab.evaluate(() => window.bench.pressTimes());
}

// A play's marks (playTimes's) held to the sound heard (songHeard's, on
// the page's clock once offset is added), in milliseconds: from 再生 to the
// song heard; of its start never heard; the longest the mark showed another
// note than the one sounding (none before the song is heard); the longest a
// note sounded before the mark came to it; and the sound heard before the
// song (songHeard's stray).
function heldToSound({ clicked, end, moves, onsets }, heard, offset) {
  const from = heard.from + offset;
  const sounds = onsets.map((onset) => heard.zero + offset + onset * 1000);
  const sounding = (t) => (t < from ? -1 : sounds.findLastIndex((s) => s <= t));
  const marked = (t) => moves.findLast((m) => m.at <= t)?.lit ?? -1;
  const points = [clicked, from, ...moves.map((m) => m.at), ...sounds].filter((t) => t >= clicked && t < end)
    .sort((a, b) => a - b);
  let off = 0;
  let since = null;
  for (const t of [...points, end]) {
    if (t < end && marked(t) !== sounding(t)) since ??= t;
    else if (since !== null) [off, since] = [Math.max(off, t - since), null];
  }
  // When the mark last came to each note heard, or past it.
  let trailed = 0;
  sounds.forEach((s, i) => {
    if (s < from || s > end) return;
    const came = moves.findLast((m, k) => m.lit >= i && (k === 0 || moves[k - 1].lit < i))?.at ?? end;
    trailed = Math.max(trailed, came - s);
  });
  return { first: from - clicked, unheard: Math.max(0, from - heard.zero - offset), stray: heard.stray, off, trailed };
}

// 再生 with the voice, the song's score drawn, and the sink recorded; its
// times once FOLLOWED_S seconds have sounded.
async function playOnce(tab) {
  await tab.waitFor(() => document.querySelectorAll('#score:not([aria-busy]) g.note').length > 0);
  await tab.evaluate(() => {
    const choice = document.getElementById('voice');
    choice.value = 'sung';
    choice.dispatchEvent(new Event('change', { bubbles: true }));
    return window.bench.play();
  });
  const recording = await startRecording();
  await tab.click('#play');
  await tab.waitFor((s) => window.bench.playedTo() >= s, FOLLOWED_S);
  let times = null;
  while (times === null) times = await tab.evaluate((s) => window.bench.playTimes(s), FOLLOWED_S);
  await tab.click('#play');
  const heard = songHeard(await recording.stop(), envelope(times.samples, times.sampleRate), ...MATCHED_MS);
  if (!heard) throw new Error('nothing heard on the sink');
  const { offset, error } = await pageOffset((fn) => tab.evaluate(fn));
  return { ...heldToSound(times, heard, offset), error, frameGap: times.frameGap, still: times.still };
}

// One load at width: { width seen, first press, play, later presses }.
async function measureLoad(engine, width, url, load) {
  const tab = await openTab(engine, { viewport: { width, height: 900 }, audible: true });
  try {
    const seen = await loadPage(tab, url);
    const first = await pressOnce(tab, 1000 + load);
    const play = await playOnce(tab);
    const later = [];
    for (let i = 0; i < PRESSES; i += 1) later.push(await pressOnce(tab, 2000 + 10 * load + i));
    const engraved = await tab.evaluate(() => window.bench.engrave(3));
    return { seen, first, play, later, engraved };
  } finally {
    await tab.close();
  }
}

// A column's median and range; none (with --presses 0, say) shows as a dash.
const fmt = (values) => (values.length === 0 ? '     –' :
  `${median(values).toFixed(0).padStart(6)} (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`);

function printTable(engine, rows) {
  console.log(`\n${engine}: median ms (min–max) over ${LOADS} loads, ${PRESSES} later presses each`);
  console.log(`${'width (seen, systems)'.padEnd(12)} ${'first press: system'.padEnd(22)}${'whole'.padEnd(18)}${'random.wav'.padEnd(18)}` +
              `${'later: whole'.padEnd(18)}${'random.wav'.padEnd(18)}${'再生→heard'.padEnd(18)}${'unheard'.padEnd(18)}${'stray'.padEnd(18)}` +
              `${'off the sound'.padEnd(18)}${'trailed'.padEnd(18)}${'frame gap'.padEnd(18)}${'clock still'.padEnd(18)}` +
              `${'clock error'.padEnd(14)}engraver alone: 1st, 2nd, 3rd`);
  for (const { width, loads } of rows) {
    const later = loads.flatMap((l) => l.later);
    const seen = [...new Set(loads.map((l) => l.seen))].join('/');
    const pages = [...new Set(loads.map((l) => l.first.pages))].join('/');
    console.log(`${`${width} (${seen}, ${pages} systems)`.padEnd(12)} ${fmt(loads.map((l) => l.first.system)).padEnd(22)}` +
                `${fmt(loads.map((l) => l.first.whole)).padEnd(18)}${fmt(loads.map((l) => l.first.wav)).padEnd(18)}` +
                `${fmt(later.map((p) => p.whole)).padEnd(18)}${fmt(later.map((p) => p.wav)).padEnd(18)}` +
                `${fmt(loads.map((l) => l.play.first)).padEnd(18)}${fmt(loads.map((l) => l.play.unheard)).padEnd(18)}` +
                `${fmt(loads.map((l) => l.play.stray)).padEnd(18)}` +
                `${fmt(loads.map((l) => l.play.off)).padEnd(18)}${fmt(loads.map((l) => l.play.trailed)).padEnd(18)}` +
                `${fmt(loads.map((l) => l.play.frameGap)).padEnd(18)}${fmt(loads.map((l) => l.play.still)).padEnd(18)}` +
                `${`±${Math.max(...loads.map((l) => l.play.error)).toFixed(1)}`.padEnd(14)}` +
                [0, 1, 2].map((i) => median(loads.map((l) => l.engraved[i])).toFixed(0)).join(', '));
  }
}

const server = await serveSite(site);
try {
  for (const engine of engines) {
    const rows = [];
    for (const width of WIDTHS) {
      const loads = [];
      for (let load = 0; load < LOADS; load += 1) loads.push(await measureLoad(engine, width, server.url, load));
      rows.push({ width, loads });
    }
    printTable(engine, rows);
  }
} finally {
  await server.close();
}
