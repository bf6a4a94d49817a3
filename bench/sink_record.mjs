// What the browsers really sound: the tests' null sink (tests/web/sound.mjs)
// recorded through its monitor with parec, as a loudness envelope on this
// process's clock, so that a page's marks can be held to the sound itself
// rather than to the audio clock they read.
import { spawn } from 'node:child_process';

import { soundEnv } from '../tests/web/sound.mjs';

// The recording's format: parec converts whatever the sink mixes to it.
const RATE = 48000;
// Milliseconds parec asks its reads to be at most late by: its chunks then
// arrive close to when the sink mixed them.
const LATENCY_MS = 5;
// Samples in one millisecond of the envelope.
const PER_MS = RATE / 1000;
// The level (of full scale) from which a millisecond counts as heard.
const AUDIBLE = 0.01;
// Milliseconds either way that a match of the recording to the song may be
// off by.
const SLACK_MS = 30;
// Round trips to a page that its clock's offset is taken from: the
// shortest bounds the error best.
const TRIPS = 8;

// This process's clock in epoch milliseconds, the same scale as a page's
// performance.timeOrigin + performance.now().
export const wallNow = () => performance.timeOrigin + performance.now();

// The mean absolute level of samples in each millisecond: for the floats of
// an offline render at rate (Hz) or the 16-bit samples recorded.
export function envelope(samples, rate = RATE, scale = 1) {
  const blocks = Math.floor(samples.length * 1000 / rate);
  const out = new Float32Array(blocks);
  for (let b = 0; b < blocks; b += 1) {
    const from = Math.floor(b * rate / 1000);
    const to = Math.min(samples.length, Math.floor((b + 1) * rate / 1000));
    let sum = 0;
    for (let i = from; i < to; i += 1) sum += Math.abs(samples[i]);
    out[b] = to > from ? sum / (to - from) / scale : 0;
  }
  return out;
}

// Starts recording the sink's monitor. stop() resolves with { levels (the
// envelope, one value a millisecond), startAt (wall ms of its first
// millisecond) }. The start is the earliest any chunk allows: a chunk
// cannot arrive before its last sample was mixed, and the sink mixes in
// real time, so the least delayed chunk bounds them all.
export async function startRecording() {
  const env = { ...process.env, ...await soundEnv() };
  const parec = spawn('parec', ['--device=silent.monitor', '--raw', '--format=s16le', `--rate=${RATE}`, '--channels=1',
    `--latency-msec=${LATENCY_MS}`], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const chunks = [];
  let bytes = 0;
  let startAt = Infinity;
  parec.stdout.on('data', (chunk) => {
    const now = wallNow();
    chunks.push(chunk);
    bytes += chunk.length;
    startAt = Math.min(startAt, now - bytes / 2 / PER_MS);
  });
  const ended = new Promise((resolve) => parec.once('exit', resolve));
  return {
    async stop() {
      parec.kill();
      await ended;
      const all = Buffer.concat(chunks);
      const samples = new Int16Array(all.buffer, all.byteOffset, Math.floor(all.length / 2));
      return { levels: envelope(samples, RATE, 32768), startAt };
    },
  };
}

// The lag (milliseconds) at which the envelope `heard` best matches the
// span [from, to) of the envelope `expected`: heard[k + lag] ~ expected[k],
// by the normalised correlation over every lag that keeps the span inside
// heard; null where heard is shorter than the span.
export function bestLag(heard, expected, from, to) {
  const span = expected.subarray(from, to);
  const n = span.length;
  const mean = span.reduce((a, b) => a + b, 0) / n;
  let best = { lag: null, score: -Infinity };
  let sum = 0;
  let squares = 0;
  for (let k = 0; k < n && k < heard.length; k += 1) {
    sum += heard[k];
    squares += heard[k] * heard[k];
  }
  for (let start = 0; start + n <= heard.length; start += 1) {
    if (start > 0) {
      const out = heard[start - 1];
      const into = heard[start + n - 1];
      sum += into - out;
      squares += into * into - out * out;
    }
    let dot = 0;
    for (let k = 0; k < n; k += 1) dot += (span[k] - mean) * heard[start + k];
    const spread = Math.sqrt(Math.max(squares - sum * sum / n, 1e-12));
    if (dot / spread > best.score) best = { lag: start - from, score: dot / spread };
  }
  return best.lag;
}

// The offset of a page's clock (performance.now()) from wallNow(), in
// milliseconds, by the shortest of TRIPS round trips through evaluate(fn)
// (a tab's): { offset, error (half that trip) }.
export async function pageOffset(evaluate) {
  let best = { offset: 0, error: Infinity };
  for (let i = 0; i < TRIPS; i += 1) {
    const sent = wallNow();
    const page = await evaluate(() => performance.now());
    const back = wallNow();
    if ((back - sent) / 2 < best.error) best = { offset: page - (sent + back) / 2, error: (back - sent) / 2 };
  }
  return best;
}

// Where a recording heard a song whose envelope (one value a millisecond
// from the song's time 0, an offline render's) is expected: { zero (wall ms
// of the song's time 0, by the span [from, to) of it), from (wall ms that
// the song is heard from: where its time 0 would be by the first
// millisecond heard from then on; past zero when its start was never
// heard), stray (milliseconds heard before the song's first sound) }, null
// where nothing was heard.
export function songHeard({ levels, startAt }, expected, from, to) {
  const lag = bestLag(levels, expected, from, Math.min(to, expected.length));
  const opening = Math.max(0, expected.findIndex((level) => level >= AUDIBLE));
  if (lag === null) return null;
  const due = Math.max(0, lag + opening - SLACK_MS);
  const first = levels.findIndex((level, ms) => ms >= due && level >= AUDIBLE);
  if (first < 0) return null;
  const stray = levels.subarray(0, due).filter((level) => level >= AUDIBLE).length;
  return { zero: startAt + lag, from: startAt + first - opening, stray };
}
