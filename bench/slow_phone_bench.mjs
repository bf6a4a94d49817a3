// The browser edition on a phone on a slow line, in headless Chromium with
// a slow-4G line (150 ms round trip, 1.6 Mbps down: DevTools' own profile
// does not reach a worker's requests, so the line is a local proxy that
// every request crosses, and which sends each text and wasm file
// brotli-compressed, as a host serving the site's .br files would) and the
// DevTools protocol's 4× slower CPU, each round with a cold cache:
// from navigation to the page ready to press (randomsong:ready), to the
// engraver ready (randomsong:engraver-ready) and, pressing 生成 once the
// page is ready, to the first score drawn (randomsong:first-score); and the
// longest task while that score is drawn (the aim: none over 50 ms); when
// the engraver's and the voice's download bars first move, and when the
// score drawn and random.wav made are announced; and
// from the press on, which takes in the player's loading as the song waits
// for the engraver; the longest task as the page then scrolls to 再生; and
// how soon 再生, pressed once the score is drawn, answers on screen (the
// aim: within 100 ms).
//
// usage: node bench/slow_phone_bench.mjs [--rounds 3] [--width 360] [SITE_DIR | URL]
//        (default build-web/site, served by the tests' server; a URL is a
//        server already running, such as scripts/web.sh's; a response it
//        has compressed already crosses the line as it is)
import http from 'node:http';
import { resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { launchBrowser } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { median } from './stats.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : Number(args.splice(at, 2)[1]);
};
const ROUNDS = option('--rounds', 3);
const WIDTH = option('--width', 360);
const target = args[0] ?? 'build-web/site';
const ROUND_TRIP_MS = 150;
const DOWN_BYTES_PER_MS = 1.6e6 / 8 / 1000;
const COMPRESSED = /^(text\/|application\/(wasm|json|manifest\+json)|image\/svg)/;

const markAt = (page, name) => page.waitForFunction(
  (n) => performance.getEntriesByName(n)[0]?.startTime, name, { timeout: 180000, polling: 100 });

// One cold visit: the marks' times after navigation, in ms, and the
// longest tasks while the score is drawn and from the song's arrival on.
async function visit(browser, url) {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: 780 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.addInitScript(() => {
    window.benchTasks = [];
    new PerformanceObserver((list) => window.benchTasks.push(...list.getEntries().map((e) => [e.startTime, e.duration])))
      .observe({ type: 'longtask' });
    document.addEventListener('randomsong:song', () => (window.benchSongAt = performance.now()), { once: true });
  });
  await page.goto(url, { timeout: 180000 });
  const ready = await (await markAt(page, 'randomsong:ready')).jsonValue();
  await page.click('#generate');
  const engraver = await (await markAt(page, 'randomsong:engraver-ready')).jsonValue();
  const score = await (await markAt(page, 'randomsong:first-score')).jsonValue();
  const at = async (name) => (await markAt(page, `randomsong:${name}`)).jsonValue();
  const moved = { score: await at('score-progress'), voice: await at('voice-progress') };
  const said = { score: await at('announced-score'), wav: await at('announced-wav') };
  // The score is drawn from the engraver's arrival or the song's, whichever
  // is later; before that the song waits, while the player loads.
  const longest = (from) => page.evaluate((from) => Math.max(0, ...window.benchTasks
    .filter(([start]) => start >= from).map(([, duration]) => duration)), from);
  const songAt = await page.evaluate(() => window.benchSongAt);
  const drawing = await longest(Math.max(engraver, songAt));
  const waiting = await longest(songAt);
  // 再生's first answer with each voice, the tone's first: from the press
  // to the next frame painted (Event Timing reports none answered within
  // 16 ms). The singer may not have arrived yet.
  await page.evaluate(() => {
    window.benchPress = [];
    new PerformanceObserver((list) => window.benchPress.push(...list.getEntries()
      .filter((e) => e.target?.id === 'play').map((e) => e.duration))).observe({ type: 'event', durationThreshold: 16 });
  });
  // The controls come into view first, as the user scrolls to them: on a
  // narrow screen that brings more of the score into the browser's reach,
  // to be laid out, which is no part of a press's answer.
  const scrolledAt = await page.evaluate(() => performance.now());
  await page.locator('#play').scrollIntoViewIfNeeded();
  await page.waitForTimeout(1000);
  const scrolling = await longest(scrolledAt);
  const press = {};
  for (const voice of ['tone', 'sung']) {
    if (await page.isDisabled(`#voice option[value=${voice}]`)) continue;
    await page.selectOption('#voice', voice);
    await page.evaluate(() => (window.benchPress = []));
    await page.click('#play');
    await page.waitForTimeout(1500);
    press[voice] = Math.max(16, ...await page.evaluate(() => window.benchPress));
    await page.click('#play');
  }
  await context.close();
  return { ready, engraver, score, drawing, waiting, scrolling, tone: press.tone, sung: press.sung,
           scoreMoves: moved.score, voiceMoves: moved.voice, scoreSaid: said.score, wavSaid: said.wav };
}

let g_lineFree = 0;                 // when the line has sent all it was given, in ms (performance.now)
const g_encoded = new Map();        // brotli bytes by the upstream's URL and length

// Sends bytes down the line: one line for all requests, so that what is
// fetched at once shares its rate.
async function sendDown(response, bytes) {
  for (let at = 0; at < bytes.length; at += 16384) {
    const piece = bytes.subarray(at, at + 16384);
    g_lineFree = Math.max(g_lineFree, performance.now()) + piece.length / DOWN_BYTES_PER_MS;
    await new Promise((done) => setTimeout(done, g_lineFree - performance.now()));
    response.write(piece);
  }
  response.end();
}

function encoded(key, body) {
  if (!g_encoded.has(key)) {
    g_encoded.set(key, brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }));
  }
  return g_encoded.get(key);
}

// The proxy for upstream (a URL ending in /): resolves to { url, close }.
async function slowLine(upstream) {
  const server = http.createServer((request, response) => {
    const started = performance.now();
    const address = new URL(request.url, upstream);
    http.get(address, { headers: { ...request.headers, host: address.host, 'accept-encoding': 'identity' } },
      (answer) => {
        const chunks = [];
        answer.on('data', (c) => chunks.push(c));
        answer.on('end', async () => {
          let body = Buffer.concat(chunks);
          const headers = { ...answer.headers };
          delete headers['content-length'];
          if (!headers['content-encoding'] && COMPRESSED.test(headers['content-type'] ?? '') &&
              /\bbr\b/.test(request.headers['accept-encoding'] ?? '')) {
            body = encoded(`${address} ${body.length}`, body);
            headers['content-encoding'] = 'br';
          }
          await new Promise((done) => setTimeout(done, Math.max(0, started + ROUND_TRIP_MS - performance.now())));
          response.writeHead(answer.statusCode, headers);
          await sendDown(response, body);
        });
      });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const upstreamPath = new URL(upstream).pathname;
  return {
    url: `http://127.0.0.1:${server.address().port}${upstreamPath}`,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  };
}

const site = /^https?:/.test(target) ? null : await serveSite(resolve(target));
const line = await slowLine(site ? site.url : target);
const browser = await launchBrowser();
const rounds = [];
try {
  // A first visit, not counted, has the line compress each file once.
  await visit(browser, line.url);
  for (let i = 0; i < ROUNDS; i++) rounds.push(await visit(browser, line.url));
} finally {
  await browser.close();
  await line.close();
  await site?.close();
}
const row = (label, key, unit = 's') => {
  const values = rounds.map((r) => r[key]);
  // A longest task of 0: none over 50 ms, the shortest a long task is.
  const shown = (ms) => (unit === 's' ? `${(ms / 1000).toFixed(1)} s` : ms === 0 ? 'none' : `${Math.round(ms)} ms`);
  console.log(`${label.padEnd(40)} ${shown(median(values)).padStart(8)}   (${values.map(shown).join(', ')})`);
};
console.log(`slow 4G (150 ms, 1.6 Mbps, brotli), CPU 4x, ${WIDTH} px, cold, median of ${ROUNDS}:`);
row('navigation to ready', 'ready');
row('navigation to engraver ready', 'engraver');
row('navigation to first score (press at ready)', 'score');
row("navigation to the engraver's bar moving", 'scoreMoves');
row("navigation to the voice's bar moving", 'voiceMoves');
row('navigation to 「楽譜ができました。」', 'scoreSaid');
row('navigation to 「歌声の random.wav ができました。」', 'wavSaid');
row('longest task while the score is drawn', 'drawing', 'ms');
row('longest task from the press to the score', 'waiting', 'ms');
row('longest task as the page scrolls to 再生', 'scrolling', 'ms');
row("再生's first answer, 電子音", 'tone', 'ms');
if (rounds.every((r) => r.sung !== undefined)) row("再生's first answer, 歌声", 'sung', 'ms');
