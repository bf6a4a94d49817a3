// The 再生 button: a toggle that plays the song last made and stops it. The
// player (player.js) loads only when asked to; a song made before it
// arrives waits for it. The button says on itself when it cannot load.

const LOADING = '読み込み中…';
const PLAY = '再生';
const STOP = '停止';
// Why a song that was played is not heard, when the browser does not say.
const SILENT = 'ブラウザーが音の出力を始めませんでした。音を出す装置がつながっているか確かめて、もう一度「再生」を押してください。';

let g_ui = null;        // { play, tell, onNote }: what attachPlayControl was given
let g_player = null;    // player.js once it has loaded, or null
let g_voice = null;     // voice-play.js where the page offers the voice, or null
let g_pending = null;   // the notes of the song last handed over, until the player has them

// The button stays in the Tab order while it cannot act yet: it says why
// (aria-disabled) instead of vanishing from it.
function enable(on) {
  g_ui.play.setAttribute('aria-disabled', String(!on));
}

// The button says 停止 and is pressed while the song plays; while the audio
// starts it keeps its label and is busy.
function showPlaying(state) {
  const playing = state === true;
  g_ui.play.textContent = playing ? STOP : PLAY;
  g_ui.play.setAttribute('aria-pressed', String(playing));
  if (state === 'starting') g_ui.play.setAttribute('aria-busy', 'true');
  else g_ui.play.removeAttribute('aria-busy');
}

// Hands the notes last offered to the player, once it has arrived; returns
// their syllables, or null with nothing to hand over.
export function loadOfferedNotes() {
  if (!g_player || !g_pending) return null;
  const notes = g_pending;
  g_player.loadSong(notes);
  g_pending = null;
  enable(true);
  showPlaying(false);
  return notes.map((note) => note.syllable);
}

// Stops the song playing and takes notes (engine.js's table) as the song to
// play; returns loadOfferedNotes's syllables.
export function offerNotes(notes) {
  stopPlaying();
  g_pending = notes;
  return loadOfferedNotes();
}

export function stopPlaying() {
  g_player?.stop();
}

// Plays the voice where the 声 control chooses it, else the tone; stops a
// song playing. Must run from the user's press.
export function togglePlaying() {
  if (!g_player) return;
  if (g_player.isPlaying()) g_player.stop();
  else g_player.play(g_voice?.voiceOfSong() ?? null);
}

// Plays the song from note index, from the start again where it plays
// already. Must run from the user's press.
export function playFrom(index) {
  if (!g_player || g_ui.play.getAttribute('aria-disabled') === 'true') return;
  g_player.stop();
  g_player.play(g_voice?.voiceOfSong() ?? null, index);
}

// why: the browser's reason, technical, kept apart from the sentence.
function tellSilent(why) {
  g_ui.tell('音を出せません', SILENT, why);
}

// Loads the player; resolves once it has arrived or failed to (which the
// button then says).
export function loadPlayer() {
  return import('./player.js').then((player) => {
    player.attachPlayer({ onNote: g_ui.onNote, onState: showPlaying, onSilent: tellSilent });
    g_player = player;
    if (!g_pending) showPlaying(false);
  }).catch((error) => {
    console.warn('再生できません', error);
    g_ui.play.textContent = '再生できません';
  });
}

// play: the button; tell(title, text, detail): shows a message; voice (or
// none): voice-play.js; onNote(index) as note index sounds, -1 once stopped.
export function attachPlayControl({ play, tell, voice, onNote }) {
  g_ui = { play, tell, onNote };
  g_voice = voice;
  voice?.whenChoiceChanges(stopPlaying);
  play.textContent = LOADING;
  play.setAttribute('aria-pressed', 'false');
  enable(false);
  play.addEventListener('click', togglePlaying);
}
