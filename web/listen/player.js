// Plays a song's Standard MIDI File through a small Web Audio synthesizer.
// Everything it plays is read back from the file's bytes: notes, tempo and
// the lyric events that give each note its syllable.
import './quiet.js';
import { Midi } from '@tonejs/midi';
import { afterPaint, nextTask } from '../tasks.js';
// The library's modules one by one: its index makes an audio context (and
// a clock in a worker) as soon as it is imported.
import { Context } from 'tone/build/esm/core/context/Context.js';
import { Offline } from 'tone/build/esm/core/context/Offline.js';
import { getContext, setContext, start } from 'tone/build/esm/core/Global.js';
import { Synth } from 'tone/build/esm/instrument/Synth.js';
// Each context gets its transport, drawing clock and output from these.
import 'tone/build/esm/core/clock/Transport.js';
import 'tone/build/esm/core/context/Destination.js';
import 'tone/build/esm/core/util/Draw.js';

const lyricDecoder = new TextDecoder('shift_jis');

let g_contextMade = false;   // the audio context of our own is in place (from the first play())
let g_song = null;           // the song loaded (readSong's), or null before the first
let g_voice = null;          // the synthesizer of the song playing, or null when stopped
let g_playing = false;       // play() has started the song and it has not stopped
let g_speed = 1;             // the tempo's factor: 1 but where testHooks.setSpeed asks
let g_onNote = () => {};     // onNote(index) of attachPlayer
let g_onState = () => {};    // onState(playing) of attachPlayer
let g_onSilent = () => {};   // onSilent(why) of attachPlayer
let g_audioContext = null;   // audioContext() of attachPlayer: the native context to play on, or null
let g_startWait = 0;         // the timer of play()'s wait for the audio context to run, or 0
let g_run = 0;               // counts play() and stop(): what an earlier play() left to do is dropped

// The MIDI reader hands text events over as one character per byte; the
// lyrics in the file are CP932.
function decodeLyric(text) {
  return lyricDecoder.decode(Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff));
}

export function readSong(bytes) {
  const midi = new Midi(bytes);
  const notes = midi.tracks
    .flatMap((track) => track.notes)
    .sort((a, b) => a.ticks - b.ticks)
    .map((n) => ({ ticks: n.ticks, durationTicks: n.durationTicks, midi: n.midi, velocity: n.velocity }));
  const lyricAt = new Map();
  for (const m of midi.header.meta) {
    if (m.type === 'lyrics' && !lyricAt.has(m.ticks)) lyricAt.set(m.ticks, decodeLyric(m.text));
  }
  const tempo = midi.header.tempos[0];
  const last = notes[notes.length - 1];
  return {
    ppq: midi.header.ppq,
    bpm: tempo ? tempo.bpm : 120,
    notes,
    syllables: notes.map((n) => lyricAt.get(n.ticks) ?? ''),
    endTicks: last ? last.ticks + last.durationTicks : 0,
  };
}

// Seconds a note takes to fall silent after its end.
const RELEASE = 0.12;

function makeVoice() {
  const voice = new Synth({
    oscillator: { type: 'triangle' },
    envelope: { attack: 0.01, decay: 0.12, sustain: 0.55, release: RELEASE },
    volume: -8,
  });
  return voice.toDestination();
}

// Sets the transport to the file's own resolution and tempo (times speed),
// with nothing on it.
function setUpTransport(transport, song, speed) {
  transport.cancel(0);
  transport.PPQ = song.ppq;
  transport.bpm.value = song.bpm * speed;
}

// Notes put on the transport in one task as a song starts: the whole song
// at once would be a long task on a slow phone. These few last for seconds,
// the time the rest takes to be put on, a task for each as many.
const NOTES_PER_TASK = 16;

// Puts notes [from, to) on the transport set up for song at speed.
// onNote(index, audioTime) runs ahead of each onset, on the audio clock, as
// the note is handed to the voice.
function schedule(transport, song, voice, speed, onNote, from = 0, to = song.notes.length) {
  const secondsPerTick = 60 / (song.bpm * speed * song.ppq);
  song.notes.slice(from, to).forEach((note, at) => {
    const index = from + at;
    transport.schedule((time) => {
      voice.triggerAttackRelease(
        440 * 2 ** ((note.midi - 69) / 12),
        note.durationTicks * secondsPerTick,
        time,
        note.velocity,
      );
      onNote(index, time);
    }, `${note.ticks}i`);
  });
}

// Renders the whole song without a speaker, on the library's offline clock.
// Returns the samples and each note's onset as the transport handed it over.
export async function renderOffline(bytes, sampleRate = 22050) {
  const song = readSong(bytes);
  const onsets = [];
  const seconds = (song.endTicks * 60) / (song.bpm * song.ppq) + 0.5;
  const buffer = await Offline(({ transport }) => {
    const voice = makeVoice();
    setUpTransport(transport, song, 1);
    schedule(transport, song, voice, 1, (index, time) => onsets.push({ index, time, midi: song.notes[index].midi }));
    transport.start(0);
  }, seconds, 1, sampleRate);
  return { song, onsets, samples: buffer.getChannelData(0), sampleRate };
}

// The seconds between the audio clock and the speaker: the context's
// processing and output latency (0 before the first Play).
export function outputDelay() {
  if (!g_contextMade) return 0;
  const raw = getContext().rawContext;
  return (raw.baseLatency ?? 0) + (raw.outputLatency ?? 0);
}

// onNote(index) runs on the display's clock at each onset, with -1 once the
// song stops; onState(playing) when it starts and ends; onSilent(why) when
// a song played has stopped because the audio context did not run within
// START_WAIT_MS, why being the browser's words for it or ''. audioContext()
// gives the page's AudioContext to play on, made ahead of the press; without
// it the library makes one of its own in the first play().
export function attachPlayer({ onNote = () => {}, onState = () => {}, onSilent = () => {},
                               audioContext = null } = {}) {
  g_onNote = onNote;
  g_onState = onState;
  g_onSilent = onSilent;
  g_audioContext = audioContext;
}

// Stops the song playing and reads the file's bytes as the song to play;
// returns what readSong read.
export function loadSong(bytes) {
  stop();
  g_song = readSong(bytes);
  return g_song;
}

export function isPlaying() {
  return g_playing;
}

// The library's default clock runs in a worker made from a blob, which the
// page's Content-Security-Policy refuses; timers are not slowed in a tab
// that plays sound.
function makeContext() {
  const context = g_audioContext?.();
  setContext(new Context({ ...(context && { context }), clockSource: 'timeout', latencyHint: 'interactive',
                           lookAhead: 0.03 }));
  g_contextMade = true;
}

// Milliseconds that play() waits for the audio context to run: a browser
// with no sound device may leave it suspended for good.
const START_WAIT_MS = 1000;

// Stops the song played when the audio context is still not running.
function checkStarted(why = '') {
  clearTimeout(g_startWait);
  g_startWait = 0;
  if (!g_playing || getContext().state === 'running') return;
  stop();
  g_onSilent(why);
}

// Must be called from the user's press: the audio context may start only
// then. Does nothing without a song or while one plays.
export function play() {
  if (!g_song || g_playing) return;
  if (!g_contextMade) {
    try {
      makeContext();
    } catch (error) {
      g_onSilent(String(error?.message ?? error));
      return;
    }
  }
  const started = start();
  g_playing = true;
  g_onState(true);
  g_startWait = setTimeout(checkStarted, START_WAIT_MS);
  // The notes are scheduled once the press has been answered on screen: on
  // a slow phone that takes a while.
  const song = g_song;
  const run = ++g_run;
  started.then(afterPaint).then(async () => {
    if (run !== g_run) return;
    const { transport, draw } = getContext();
    const voice = makeVoice();
    g_voice = voice;
    await nextTask();
    if (run !== g_run) return;
    const speed = g_speed;
    const onNote = (index, time) => draw.schedule(() => g_onNote(index), time);
    setUpTransport(transport, song, speed);
    schedule(transport, song, voice, speed, onNote, 0, NOTES_PER_TASK);
    // The song ends once the last note's release has rung out.
    transport.schedule((time) => draw.schedule(stop, time + RELEASE), `${song.endTicks}i`);
    transport.start('+0.02', 0);
    for (let from = NOTES_PER_TASK; from < song.notes.length; from += NOTES_PER_TASK) {
      await nextTask();
      if (run !== g_run) return;
      schedule(transport, song, voice, speed, onNote, from, from + NOTES_PER_TASK);
    }
  }, (error) => checkStarted(String(error?.message ?? error)));
}

export function stop() {
  if (!g_playing) return;
  g_playing = false;
  g_run += 1;
  clearTimeout(g_startWait);
  g_startWait = 0;
  const { transport, draw } = getContext();
  transport.stop();
  transport.cancel(0);
  draw.cancel(0);
  g_voice?.dispose();
  g_voice = null;
  g_onNote(-1);
  g_onState(false);
}

// The tests' ways in, which the page never uses: a faster clock, and where
// the transport stands, to hold the marks to.
export const testHooks = {
  // Multiplies the file's tempo by speed from the next play().
  setSpeed(speed) {
    g_speed = speed;
  },
  // The transport's position in ticks at the audio clock's present moment.
  ticksNow() {
    const { transport, currentTime } = getContext();
    return transport.getTicksAtTime(currentTime);
  },
};
