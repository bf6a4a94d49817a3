// The song sung on the page: the 声 control chooses the voice (歌声) or the
// player's tone (電子音). The singer (singer.js, its worker, sing.wasm and
// the voice) is large and loads once the page is idle; until it has, and
// where it cannot load (which the control's note says), the tone plays.
// Each song made is sung in the worker utterance by utterance in the
// background: player.js schedules each as it arrives (voiceOfSong), and
// download-voice offers the whole WAV once every utterance is there. A song
// the singer cannot sing is played with the tone, which the note says once.
import { announce } from './announce.js';
import { offerDownload } from './download-link.js';
import { showFailure } from './failure.js';
import { showProgress, siteSize } from './progress.js';
import { whenIdle } from './tasks.js';

const SUNG = 'sung';
const LOADING_TEXT = '歌声を読み込み中です。届くまでは電子音で再生します。';
const NOT_LOADED = '歌声を読み込めません。電子音で再生します。ページを再読み込みすると、もう一度読み込みます。';
const NOT_SUNG = 'この歌は歌声で歌えないため、電子音で再生します。';

let g_ui = null;         // { choice, note, link, progress }: the 声 select, its note, download-voice
                         // and the voice's download bar ({ bar, label }, or null)
let g_singer = null;     // singer.js once the voice has loaded, or null
let g_song = null;       // the song last made: { midi, key, info (beginSong's promise) or null,
                         // failed (the singer could not sing it) }
let g_onChoice = () => {};  // whenChoiceChanges's callback

// Whether the 声 control chooses the voice (which it can once it has loaded).
export function isChosen() {
  return g_singer !== null && g_ui?.choice.value === SUNG;
}

// callback() runs when the 声 control changes.
export function whenChoiceChanges(callback) {
  g_onChoice = callback;
}

function say(text) {
  g_ui.note.textContent = text;
}

// Says once that song cannot be sung, and why: the tone plays it instead.
function failSong(song, error) {
  if (g_song !== song || song.failed) return;
  song.failed = true;
  showFailure(g_ui.note, NOT_SUNG, error);
}

// Has the worker sing the song last made, and offers its WAV once whole.
function singSong() {
  const song = g_song;
  song.info = g_singer.beginSong(song.midi, song.key);
  song.info.then(() => g_singer.songWavParts()).then((parts) => {
    if (g_song !== song) return;
    offerDownload(g_ui.link, parts, 'audio/wav');
    announce('歌声の random.wav ができました。', 'wav');
  }, (error) => failSong(song, error));
}

// A song just made (the page's 'randomsong:song' event): { midi, key }.
function takeSong({ midi, key }) {
  offerDownload(g_ui.link, null);
  if (g_song?.failed) say('');
  g_song = { midi, key, info: null, failed: false };
  if (g_singer) singSong();
}

// The voice of the song last made as player.js's play() takes it: a promise
// of its rate, its utterances and a way to have each sung; null when the
// tone is to play it (the voice not chosen or not here, or the song one it
// cannot sing).
export function voiceOfSong() {
  const song = g_song;
  if (!isChosen() || !song?.info || song.failed) return null;
  return song.info.then((info) => ({
    sampleRate: info.sampleRate,
    utterances: info.utterances.map((u) => ({ firstNote: u.firstNote })),
    sing: (index) => g_singer.singUtterance(index).then((u) => u.samples, (error) => {
      failSong(song, error);
      throw error;
    }),
  }), (error) => {
    failSong(song, error);
    throw error;
  });
}

// choice: the select whose option SUNG is the voice; note: where it says
// how the voice stands; link: download-voice; progress (or none): { bar,
// label }, the voice's download shown as it comes.
export function attachVoice({ choice, note, link, progress = null }) {
  g_ui = { choice, note, link, progress };
  choice.querySelector(`option[value="${SUNG}"]`).disabled = true;
  say(LOADING_TEXT);
  choice.addEventListener('change', () => g_onChoice());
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

// The tests' and the benchmark's ways in, which the page never uses.
export const testHooks = {
  // Every utterance of the song last made, once sung.
  async utterances() {
    const info = await g_song.info;
    return Promise.all(info.utterances.map((_, i) => g_singer.singUtterance(i)));
  },
};
