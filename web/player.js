// The one player: 再生 sounds the song on the page's one audio context,
// either the voice's utterances (voice-play.js's) or a triangle tone, from
// the song's table of notes as the engine read them from random.mid (onset
// and length in seconds, MIDI note number, syllable). The follow-along
// reads the same table on the same clock.
import { audioContext } from './audio.js';
import { afterPaint, nextTask } from './tasks.js';

// Seconds from the moment the song is scheduled to its first sound: time
// for the first notes or samples to reach the audio thread.
const LEAD = 0.1;
// Milliseconds that play() waits for the audio context to run: some
// browsers and Bluetooth outputs take seconds, and a browser with no sound
// device may leave it suspended for good.
const START_WAIT_MS = 5000;
// Notes of the tone scheduled in one task: a whole song at once would be a
// long task on a slow phone. These few last for seconds.
const NOTES_PER_TASK = 32;
// The tone's envelope: seconds to its peak, the time constant of its fall
// to the sustained level and of its release, and the gains.
const ATTACK = 0.01;
const DECAY = 0.04;
const RELEASE = 0.04;
const PEAK = 0.4;
const SUSTAIN = 0.22;
// Seconds a tone rings on after its note's end.
const RING = 5 * RELEASE;
// Milliseconds the audio clock may stand still on a song's start, while it
// runs and frames go by, before the mark is taken off: nothing sounds. Past
// the few milliseconds between an output's callbacks, and short, since the
// mark shows a note that is not heard meanwhile (WebKit: 100 let it show
// one for 110-127 ms, 50 for 64-83).
const STALL_MS = 50;
// Seconds that the clock may catch up on performance time after standing
// still, past its usual steps, before what it ran through is taken for
// sound never heard.
const LEAP_S = 0.25;
// Seconds of audio past the scheduling that the clock must run through
// before the output is trusted to sound the song.
const PROOF_S = 0.5;
// Seconds the clock must then run in step with performance time before the
// song is scheduled again, and how far either way it may stray meanwhile
// (WebKitGTK's clock moves in steps of up to 0.1 s as it plays).
const STEADY_S = 0.15;
const STRAY_S = 0.1;
// The level (of full scale, about -74 dB, and steady: nothing to hear) that
// keeps an output awake while a song waits to go on again.
const KEEP_LEVEL = 0.0002;
// Times a start is taken off the clock at most: past them the clock is
// believed, as it is once proved.
const RESTARTS = 2;

let g_notes = [];    // the song's table of notes (loadSong's), or none
let g_playing = null; // the song sounding or starting: { context, voice, start (audio time of the
                      // song's 0, null while starting), nodes, lit, marked (mark's), frame, firstSound, round
                      // (which scheduling is current), watch (watchStart's), heard (songTime's),
                      // keeper (keepAwake's while off the clock) }, or null
let g_speed = 1;     // the tone's tempo factor: 1 but where testHooks.setSpeed asks
let g_on = { note() {}, state() {}, silent() {} };  // attachPlayer's callbacks

// onNote(index) as note index sounds, -1 once stopped; onState(state) with
// 'starting' while the context is asked to run, true once the song sounds,
// false once it stops; onSilent(why) when the context did not run within
// START_WAIT_MS, why being the browser's words for it or ''.
export function attachPlayer({ onNote, onState, onSilent }) {
  g_on = { note: onNote, state: onState, silent: onSilent };
}

// Stops the song playing and takes notes as the song to play.
export function loadSong(notes) {
  stop();
  g_notes = notes;
}

// Whether a song sounds or is starting.
export function isPlaying() {
  return g_playing !== null;
}

// The seconds between the audio clock and the speaker (0 before the first
// play).
export function outputDelay() {
  const context = g_playing?.context;
  return context ? (context.baseLatency ?? 0) + (context.outputLatency ?? 0) : 0;
}

// Resolves with whether context runs, now or within ms milliseconds.
function whenRunning(context, ms) {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      context.removeEventListener('statechange', check);
      resolve(context.state === 'running');
    };
    const check = () => context.state === 'running' && done();
    const timer = setTimeout(done, ms);
    context.addEventListener('statechange', check);
    check();
  });
}

// One note of the tone on context, sounding into destination from start
// (audio seconds) at speed; returns its oscillator.
function scheduleToneNote(context, destination, note, start, speed) {
  const on = start + note.onset / speed;
  const off = on + note.length / speed;
  const oscillator = context.createOscillator();
  oscillator.type = 'triangle';
  oscillator.frequency.value = 440 * 2 ** ((note.pitch - 69) / 12);
  const gain = context.createGain();
  gain.gain.setValueAtTime(0, on);
  gain.gain.linearRampToValueAtTime(PEAK, on + ATTACK);
  gain.gain.setTargetAtTime(SUSTAIN, on + ATTACK, DECAY);
  gain.gain.setTargetAtTime(0, off, RELEASE);
  oscillator.connect(gain).connect(destination);
  oscillator.start(on);
  oscillator.stop(off + RING);
  return oscillator;
}

// An utterance's samples (16-bit) on context, its first sample at audio
// time `when`; a part before audio time `from` or already past is skipped,
// so the rest keeps its place.
function scheduleUtterance(context, samples, sampleRate, when, from) {
  const buffer = context.createBuffer(1, samples.length, sampleRate);
  const channel = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i += 1) channel[i] = samples[i] / 32768;
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(context.destination);
  const late = Math.max(0, context.currentTime - when, from - when);
  source.start(when + late, late);
  return source;
}

// Puts the tone of notes [from, end) of playing's song on its context, a
// task for each NOTES_PER_TASK; the last note's end stops the song.
async function scheduleTone(playing, from) {
  const { context, notes, speed, round } = playing;
  for (let at = from; at < notes.length; at += NOTES_PER_TASK) {
    if (at > from) await nextTask();
    if (playing.round !== round) return;
    for (const note of notes.slice(at, at + NOTES_PER_TASK)) {
      playing.nodes.push(scheduleToneNote(context, context.destination, note, playing.start, speed));
    }
  }
  endWithLast(playing);
}

// Puts each utterance of the voice on playing's context as it is sung, at
// its place in the song, from the song's time playing.from on; sung: the
// samples of the first utterances, sung already. Where one cannot be sung,
// the tone takes over from its first note.
async function scheduleVoice(playing, sung) {
  const { context, voice, round } = playing;
  const from = playing.start + playing.from;
  let at = 0;
  for (let i = 0; i < voice.utterances.length; i += 1) {
    let samples = sung[i];
    try {
      samples ??= await voice.sing(i);
    } catch {
      return scheduleTone(playing, Math.max(voice.utterances[i].firstNote, playing.first));
    }
    if (i >= sung.length) await nextTask();
    if (playing.round !== round) return;
    const when = playing.start + at / voice.sampleRate;
    at += samples.length;
    if (playing.start + at / voice.sampleRate <= from) continue;
    playing.nodes.push(scheduleUtterance(context, samples, voice.sampleRate, when, from));
  }
  endWithLast(playing);
}

// Stops the song once the last sound scheduled has ended.
function endWithLast(playing) {
  const { round } = playing;
  const last = playing.nodes[playing.nodes.length - 1];
  if (last) last.onended = () => g_playing === playing && playing.round === round && stop();
}

// Silences every sound of playing's song scheduled so far.
function silence(playing) {
  playing.round += 1;
  for (const node of playing.nodes) {
    node.onended = null;
    node.stop();
  }
  playing.nodes = [];
  playing.keeper?.stop();
  playing.keeper = null;
}

// Schedules playing's song from note playing.first on, that note sounding
// at audio time `at`: the voice's when it has one (sung: its first
// utterances, sung already), else the tone.
function scheduleSong(playing, at, sung) {
  playing.start = at - playing.from / playing.speed;
  return playing.voice ? scheduleVoice(playing, sung) : scheduleTone(playing, playing.first);
}

// The song's time at the speaker (seconds of the song) by the audio clock,
// never less than an earlier reading of the same scheduling (the output's
// latency, which some browsers revise as they play, would move it back);
// null while the song is off the clock.
function songTime(playing) {
  if (playing.start === null) return null;
  const time = (playing.context.currentTime - outputDelay() - playing.start) * playing.speed;
  playing.heard = Math.max(playing.heard, time);
  return playing.heard;
}

// Puts playing's song on its context's clock, its first note LEAD from now,
// and watches its start; resolves once it is all scheduled.
function startOnClock(playing) {
  const audio = playing.context.currentTime;
  const scheduled = scheduleSong(playing, audio + LEAD, playing.sung);
  playing.heard = -Infinity;
  playing.firstSound = performance.now() + (LEAD + outputDelay()) * 1000;
  playing.watch = { audio, at: performance.now(), from: audio, since: performance.now(), most: 0, still: false };
  playing.keeper?.stop(audio + LEAD);
  playing.keeper = null;
  return scheduled;
}

// A source on context's output that no one hears (a constant KEEP_LEVEL),
// started now, or null where the browser has none: an output fed nothing at
// all may go idle (WebKitGTK's does within a second or two) and then loses
// the first quarter second of what comes next.
function keepAwake(context) {
  if (!context.createConstantSource) return null;
  const keeper = context.createConstantSource();
  keeper.offset.value = KEEP_LEVEL;
  keeper.connect(context.destination);
  keeper.start();
  return keeper;
}

// Takes playing's song off the clock and clears its mark: the output has
// not sounded what the clock ran through. The clock's reading (audio
// seconds) at performance time now is where watchStalled measures from.
function takeOff(playing, audio, now) {
  silence(playing);
  playing.keeper = keepAwake(playing.context);
  playing.start = null;
  playing.restarts += 1;
  playing.watch = { audio, at: now };
  unmark(playing);
}

// On a frame while the song is on the clock and not yet proved. A clock
// that stands still over STALL_MS sounds nothing: the mark goes off until it
// runs again. An output late to start (Chromium's, at times) then runs on
// from where its clock stood, and the song plays late but whole. One that
// takes no sound yet (WebKitGTK's, on a context's first run) has its clock
// leap back in step with performance time: what it ran through was never
// heard, and the song is taken off the clock. watch.behind: the seconds
// the clock has fallen behind performance time since the scheduling, and
// watch.most the most it has.
function watchSounding(playing, audio, now) {
  const { watch } = playing;
  const behind = (now - watch.since) / 1000 - (audio - watch.from);
  watch.most = Math.max(watch.most, behind);
  if (watch.most - behind > LEAP_S && playing.restarts < RESTARTS) return takeOff(playing, audio, now);
  if (audio === watch.audio) {
    if (now - watch.at > STALL_MS && !watch.still) markOff(playing);
    return;
  }
  watch.audio = audio;
  watch.at = now;
  watch.still = false;
  if (audio - watch.from >= PROOF_S) playing.watch = null;
}

// Takes the mark off while the clock stands still: follow() puts it back
// on the note sounding once the clock runs.
function markOff(playing) {
  playing.watch.still = true;
  unmark(playing);
}

// On a frame while the song is off the clock: once the clock has run
// STEADY_S in step with performance time, the song goes on again from its
// first note.
function watchStalled(playing, audio, now) {
  const { watch } = playing;
  const ran = audio - watch.audio;
  if (Math.abs(ran - (now - watch.at) / 1000) > STRAY_S) {
    watch.audio = audio;
    watch.at = now;
  } else if (ran >= STEADY_S) {
    startOnClock(playing).catch(() => g_playing === playing && stop());
  }
}

// Watches the clock on the song's start until it is proved. A clock that
// stops with its context (suspended) is no stall: it goes on with it.
function watchStart(playing) {
  const { context, watch } = playing;
  const now = performance.now();
  if (context.state !== 'running') {
    watch.at = now;
    return;
  }
  if (playing.start === null) watchStalled(playing, context.currentTime, now);
  else watchSounding(playing, context.currentTime, now);
}

// Marks note index of the song (-1: none), the song's time at the speaker
// being `at` (seconds, null for none) as it was read for it.
function mark(playing, index, at) {
  playing.marked = { index, at };
  g_on.note(index);
}

// Takes the mark off; the follow-along starts again from the first note.
function unmark(playing) {
  if (playing.lit >= playing.first) mark(playing, -1, null);
  playing.lit = playing.first - 1;
}

// Marks the note that has reached the speaker, on each frame: a note is lit
// from its onset until the next one's.
function follow(playing) {
  if (g_playing !== playing) return;
  if (playing.watch) watchStart(playing);
  const now = playing.watch?.still ? null : songTime(playing);
  let lit = playing.lit;
  while (now !== null && lit + 1 < playing.notes.length && playing.notes[lit + 1].onset <= now) lit += 1;
  if (lit !== playing.lit) {
    playing.lit = lit;
    mark(playing, lit, now);
  }
  playing.frame = requestAnimationFrame(() => follow(playing));
}

// Settles playing's voice and resolves with the samples of its utterances
// up to the one where note playing.first is sung, each sung (the worker
// sings them in order); none for the tone, which also plays where the voice
// cannot sing the song.
async function firstUtterances(playing) {
  try {
    playing.voice = await playing.voice;
    const utterances = playing.voice?.utterances ?? [];
    const sung = [];
    for (let i = 0; i < utterances.length && (i === 0 || utterances[i].firstNote <= playing.first); i += 1) {
      sung.push(await playing.voice.sing(i));
    }
    return sung;
  } catch {
    playing.voice = null;
    return [];
  }
}

// Starts playing's song once its context runs and its first sound is at
// hand; says why when the context never runs.
async function startWhenRunning(playing, resumed) {
  // A refusal ends the wait at once.
  const refused = resumed.then((why) => why !== '' ? false : new Promise(() => {}));
  const [running, sung] = await Promise.all([Promise.race([whenRunning(playing.context, START_WAIT_MS), refused]),
                                             firstUtterances(playing)]);
  if (g_playing !== playing) return;
  if (!running) {
    stop();
    // The browser's words, where it has said any by now.
    g_on.silent(await Promise.race([resumed, '']));
    return;
  }
  // Scheduled once the press is answered on screen: on a slow phone that
  // takes a while. A context that started late plays from the song's start.
  await afterPaint();
  if (g_playing !== playing) return;
  playing.sung = sung;
  const scheduled = startOnClock(playing);
  g_on.state(true);
  follow(playing);
  await scheduled;
}

// Must be called from the user's press: the audio context may start only
// then. voice: a promise of { sampleRate, utterances ({ firstNote } each),
// sing(index) resolving with an utterance's 16-bit samples } (voice-play.js's
// voiceOfSong()), or null for the tone.
// from: the index of the note to start from (0: the song's start).
// Does nothing without a song or while one plays.
export function play(voice = null, from = 0) {
  if (g_notes.length === 0 || g_playing) return;
  const first = Math.min(Math.max(0, Math.trunc(from) || 0), g_notes.length - 1);
  let context;
  try {
    context = audioContext();
  } catch (error) {
    g_on.silent(String(error?.message ?? error));
    return;
  }
  const playing = { context, voice, notes: g_notes, speed: voice ? 1 : g_speed, start: null, nodes: [],
                    first, from: g_notes[first].onset, lit: first - 1, marked: { index: -1, at: null }, frame: 0, firstSound: null,
                    round: 0, sung: [], watch: null, heard: -Infinity, restarts: 0, keeper: null };
  g_playing = playing;
  g_on.state('starting');
  // The browser's words when it refuses to run the context.
  const resumed = context.resume().then(() => '', (error) => String(error?.message ?? error));
  startWhenRunning(playing, resumed).catch(() => g_playing === playing && stop());
}

export function stop() {
  const playing = g_playing;
  if (!playing) return;
  g_playing = null;
  cancelAnimationFrame(playing.frame);
  silence(playing);
  g_on.note(-1);
  g_on.state(false);
}

// The tests' and the benchmarks' ways in, which the page never uses.
export const testHooks = {
  // Multiplies the song's tempo by speed for the tone from the next play().
  setSpeed(speed) {
    g_speed = speed;
  },
  // The song playing: its time at the speaker now (seconds of the song,
  // null while starting), the note lit, the note marked (-1: none) with the
  // song's time it was marked for, and when its first sound reaches the
  // speaker (performance.now()'s clock, null before).
  playingNow() {
    const p = g_playing;
    return p && { time: songTime(p), lit: p.lit, marked: p.marked.index, markedAt: p.marked.at,
                  firstSound: p.firstSound, state: p.context.state };
  },
  // The first `seconds` of the song loaded (all of it and a second by
  // default) as play(voice) schedules it, rendered on an offline context
  // from audio time 0: its samples. The tone renders at any rate; the voice
  // at its own.
  async renderOffline(seconds = g_notes.at(-1).onset + g_notes.at(-1).length + 1, voice = null) {
    const playing = { voice, notes: g_notes, speed: 1, nodes: [], first: 0, from: 0, round: 0 };
    const sung = await firstUtterances(playing);
    const sampleRate = playing.voice?.sampleRate ?? 44100;
    playing.context = new OfflineAudioContext(1, Math.round(seconds * sampleRate), sampleRate);
    await scheduleSong(playing, 0, sung);
    const context = playing.context;
    return { samples: (await context.startRendering()).getChannelData(0), sampleRate, notes: g_notes };
  },
};
