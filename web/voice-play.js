// The song sung on the page: the 声 control chooses the voice (歌声) or the
// player's tone (電子音). The singer (singer.js, its worker, sing.wasm and
// the voice) is large and loads once the page is idle; until it has, and
// where it cannot load (which the control's note says), the tone plays.
// Each song made is sung in the worker utterance by utterance in the background:
// Play schedules each utterance on the audio clock at its place in the song as
// it arrives, and download-voice offers the whole WAV once every utterance is
// there. Play, stop and the follow-along take the player's own callbacks
// (attachPlayer), so that listen.js drives either alike.
import { audioContext } from './audio.js';
import { afterPaint, nextTask, whenIdle } from './tasks.js';
import { showFailure } from './failure.js';
import { showProgress, siteSize } from './progress.js';
import { announce } from './announce.js';

const SUNG = 'sung';
const LOADING_TEXT = '歌声を読み込み中です。届くまでは電子音で再生します。';
const NOT_LOADED = '歌声を読み込めません。電子音で再生します。ページを再読み込みすると、もう一度読み込みます。';
const NOT_SUNG = 'この歌は歌声で歌えません。「声」を電子音にすると再生できます。';
// Seconds from an utterance's arrival to its sound, for the first utterance of a
// song played: time for the samples to reach the audio thread.
const LEAD = 0.05;
// Milliseconds that play() waits for the audio context to run, as the
// player does: a voice still being sung is not a reason for silence.
const START_WAIT_MS = 1000;

let g_ui = null;         // { choice, note, link, progress }: the 声 select, its note, download-voice
                         // and the voice's download bar ({ bar, label }, or null)
let g_singer = null;     // singer.js once the voice has loaded, or null
let g_song = null;       // the song last made: { midi, key, info (beginSong's promise) or null }
let g_context = null;    // audio.js's context, from the first play()
let g_playing = null;    // the song playing: { song, sources, start (audio time of its sample 0),
                         // onsets, lit, frame }, or null when stopped
let g_startWait = 0;     // the timer of play()'s wait for the audio context to run, or 0
let g_wavUrl = null;     // download-voice's object URL, or null
let g_on = { note() {}, state() {}, silent() {}, choice() {} };  // attachPlayer's callbacks

// Whether the 声 control chooses the voice (which it can once it has loaded).
export function isChosen() {
  return g_singer !== null && g_ui?.choice.value === SUNG;
}

export function isPlaying() {
  return g_playing !== null;
}

// onNote(index) at each note's onset as it sounds, -1 once stopped;
// onState(playing); onSilent(why) when the audio context did not run within
// START_WAIT_MS; onChoice() when the 声 control changes.
export function attachPlayer({ onNote, onState, onSilent, onChoice }) {
  g_on = { note: onNote, state: onState, silent: onSilent, choice: onChoice };
}

function say(text) {
  g_ui.note.textContent = text;
}

// Offers the WAV made of parts (its header and utterances' bytes), or none.
function setWav(parts) {
  if (g_wavUrl) URL.revokeObjectURL(g_wavUrl);
  g_wavUrl = parts ? URL.createObjectURL(new Blob(parts, { type: 'audio/wav' })) : null;
  g_ui.link.parentElement.hidden = !parts;
  if (parts) g_ui.link.href = g_wavUrl;
  else g_ui.link.removeAttribute('href');
  if (parts) announce('歌声の random.wav ができました。', 'wav');
}

// Has the worker sing the song last made, and offers its WAV once whole.
function singSong() {
  const song = g_song;
  song.info = g_singer.beginSong(song.midi, song.key);
  song.info.then(() => g_singer.songWavParts()).then((parts) => {
    if (g_song === song) setWav(parts);
  }, (error) => {
    if (g_song === song) showFailure(g_ui.note, NOT_SUNG, error);
  });
}

// A song just made (the page's 'randomsong:song' event): { midi, key }.
function takeSong({ midi, key }) {
  stop();
  setWav(null);
  g_song = { midi, key, info: null };
  if (g_singer) singSong();
}

// choice: the select whose option SUNG is the voice; note: where it says
// how the voice stands; link: download-voice; progress (or none): { bar,
// label }, the voice's download shown as it comes.
export function attachVoice({ choice, note, link, progress = null }) {
  g_ui = { choice, note, link, progress };
  choice.querySelector(`option[value="${SUNG}"]`).disabled = true;
  say(LOADING_TEXT);
  choice.addEventListener('change', () => g_on.choice());
  document.addEventListener('randomsong:song', (event) => takeSong(event.detail));
}

// Shows how far the voice has come on its bar, against its size.
function voiceLoading() {
  if (!g_ui.progress) return undefined;
  const total = siteSize('voice.htsvoice');
  return (bytes) => total.then((size) => showProgress(g_ui.progress.bar, g_ui.progress.label, bytes, size, 'voice'));
}

// Loads the singer once the page is idle; resolves once it has loaded or
// failed to (which the note says). The voice is chosen once it is here.
export async function loadVoice() {
  await whenIdle();
  try {
    const singer = await import('./singer.js');
    await singer.loadSinger(undefined, voiceLoading());
    g_singer = singer;
  } catch (error) {
    showFailure(g_ui.note, NOT_LOADED, error);
    return;
  } finally {
    if (g_ui.progress) g_ui.progress.bar.parentElement.hidden = true;
  }
  g_ui.choice.querySelector(`option[value="${SUNG}"]`).disabled = false;
  g_ui.choice.value = SUNG;
  say('');
  if (g_song) singSong();
}

// The utterance's samples as an audio buffer of context.
function utteranceBuffer(context, samples, sampleRate) {
  const buffer = context.createBuffer(1, samples.length, sampleRate);
  const channel = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i += 1) channel[i] = samples[i] / 32768;
  return buffer;
}

// Plays utterance (its samples from sample `at` of the song) on context at its
// place after start, the song's sample 0 in audio time; an utterance that
// arrives after its time starts where the song stands by then.
function scheduleUtterance(context, utterance, at, start, sampleRate) {
  const source = context.createBufferSource();
  source.buffer = utteranceBuffer(context, utterance.samples, sampleRate);
  source.connect(context.destination);
  const when = start + at / sampleRate;
  const late = Math.max(0, context.currentTime - when);
  source.start(when + late, late);
  return source;
}

// The seconds between the audio clock and the speaker.
function outputDelay() {
  return (g_context.baseLatency ?? 0) + (g_context.outputLatency ?? 0);
}

// The sample of the song at the speaker now, for the song playing.
function sampleNow(playing) {
  return (g_context.currentTime - outputDelay() - playing.start) * playing.sampleRate;
}

// Marks the note whose onset the voice has reached, on each frame: a note
// is lit from its onset until the next one's.
function followVoice(playing) {
  if (g_playing !== playing) return;
  const now = sampleNow(playing);
  let lit = playing.lit;
  while (lit + 1 < playing.onsets.length && playing.onsets[lit + 1] <= now) lit += 1;
  if (lit !== playing.lit) {
    playing.lit = lit;
    g_on.note(lit);
  }
  playing.frame = requestAnimationFrame(() => followVoice(playing));
}

// Schedules each utterance of the song playing as the worker gives it; the
// song stops once its last utterance has sounded.
async function scheduleUtterances(playing) {
  const info = await playing.song.info;
  playing.sampleRate = info.sampleRate;
  playing.onsets = info.noteOnsets;
  let at = 0;
  for (let i = 0; i < info.utterances.length; i += 1) {
    const utterance = await g_singer.singUtterance(i);
    // An utterance already sung is scheduled in a task of its own, the first
    // once the press is answered on screen: a whole song at once would hold
    // up the page.
    await (i === 0 ? afterPaint() : nextTask());
    if (g_playing !== playing) return;
    if (i === 0) {
      playing.start = g_context.currentTime + LEAD;
      playing.firstSound = performance.now() + (LEAD + outputDelay()) * 1000;
      followVoice(playing);
    }
    const source = scheduleUtterance(g_context, utterance, at, playing.start, info.sampleRate);
    playing.sources.push(source);
    at += utterance.samples.length;
    if (i === info.utterances.length - 1) source.onended = () => g_playing === playing && stop();
  }
}

// Stops the song played when the audio context is still not running.
function checkStarted(why = '') {
  clearTimeout(g_startWait);
  g_startWait = 0;
  if (!g_playing || g_context.state === 'running') return;
  stop();
  g_on.silent(why);
}

// Must be called from the user's press: the audio context may start only
// then. Does nothing without a song, before the voice has loaded or while
// one plays.
export function play() {
  if (!g_song?.info || !g_singer || g_playing) return;
  try {
    g_context = audioContext();
  } catch (error) {
    g_on.silent(String(error?.message ?? error));
    return;
  }
  const playing = { song: g_song, sources: [], start: 0, sampleRate: g_context.sampleRate, onsets: [], lit: -1,
                    frame: 0, firstSound: null };
  g_playing = playing;
  g_on.state(true);
  g_startWait = setTimeout(checkStarted, START_WAIT_MS);
  g_context.resume().catch((error) => checkStarted(String(error?.message ?? error)));
  scheduleUtterances(playing).catch((error) => {
    if (g_playing !== playing) return;
    stop();
    showFailure(g_ui.note, NOT_SUNG, error);
  });
}

export function stop() {
  const playing = g_playing;
  if (!playing) return;
  g_playing = null;
  clearTimeout(g_startWait);
  g_startWait = 0;
  cancelAnimationFrame(playing.frame);
  for (const source of playing.sources) source.stop();
  g_on.note(-1);
  g_on.state(false);
}

// The tests' and the benchmark's ways in, which the page never uses.
export const testHooks = {
  // The song playing: its sample at the speaker now, and when its first
  // sample reaches the speaker (performance.now()'s clock), null before.
  playingNow() {
    return g_playing && { sample: sampleNow(g_playing), firstSound: g_playing.firstSound, lit: g_playing.lit };
  },
  // Every utterance of the song last made, once sung.
  async utterances() {
    const info = await g_song.info;
    return Promise.all(info.utterances.map((_, i) => g_singer.singUtterance(i)));
  },
  // The first `seconds` of the song last made, as play() schedules it,
  // rendered on an offline context: its samples and its notes' onsets.
  async renderOffline(seconds) {
    const info = await g_song.info;
    const context = new OfflineAudioContext(1, Math.round(seconds * info.sampleRate), info.sampleRate);
    let at = 0;
    for (let i = 0; i < info.utterances.length && at < context.length; i += 1) {
      const utterance = await g_singer.singUtterance(i);
      scheduleUtterance(context, utterance, at, 0, info.sampleRate);
      at += utterance.samples.length;
    }
    return { samples: (await context.startRendering()).getChannelData(0), onsets: info.noteOnsets };
  },
};
