// Hearing and seeing a song: the Play button, the engraved score and the
// syllable being sung in the lyrics. The player and the engraver (which is
// large) load only when asked to (after the page is ready to press); a song
// made before they arrive waits for them, never the other way round. Each
// says on its own control when it cannot load.
import { nextTask } from './tasks.js';
import { SCORE_FAILED, showFailure } from './failure.js';
import { showProgress, siteSize } from './progress.js';
import { announce } from './announce.js';

const LOADING = '読み込み中…';
const PLAY = '再生';
const STOP = '停止';
// Why a song that was played is not heard, when the browser does not say.
const SILENT = 'ブラウザーが音の出力を始めませんでした。音を出す装置がつながっているか確かめて、もう一度「再生」を押してください。';

let g_ui = null;        // { play, print, score, result, tell }: what attachListening was given
let g_player = null;    // player.js once it has loaded, or null
let g_voice = null;     // voice-play.js where the page offers the voice (attachListening's), or null
let g_score = null;     // score.js once its engraver is ready, or null
let g_song = null;      // the song last handed over not yet shown: { notes, musicxml }, each null
                        // once shown; null before the first song
let g_spans = [];       // the result's spans of each syllable of the song loaded, by index
let g_sung = [];        // the spans marked as sung now

// Wraps each syllable of the text in `element` in a span, in order, leaving
// its textContent as it was: the syllables' characters are found in the text
// in order, skipping the separators between them. A syllable that a line
// break cuts in two gets two spans with the same index. Returns the spans of
// each syllable, by its index.
export function markSyllables(element, syllables) {
  const text = element.textContent;
  const fragment = document.createDocumentFragment();
  const spans = syllables.map(() => []);
  let at = 0;
  let plain = '';
  const flush = () => {
    if (plain) fragment.append(plain);
    plain = '';
  };
  syllables.forEach((syllable, index) => {
    let run = '';
    const close = () => {
      if (!run) return;
      flush();
      const span = document.createElement('span');
      span.className = 'syllable';
      span.dataset.n = index;
      span.textContent = run;
      fragment.append(span);
      spans[index].push(span);
      run = '';
    };
    for (const ch of syllable) {
      const found = text.indexOf(ch, at);
      if (found < 0) break;
      if (found > at) {
        close();
        plain += text.slice(at, found);
      }
      run += ch;
      at = found + ch.length;
    }
    close();
  });
  plain += text.slice(at);
  flush();
  element.replaceChildren(fragment);
  return spans;
}

// Puts each line of the text in element (its CR LF kept at its end) in a
// block of its own, so that a line too long for the box wraps under itself
// rather than into the next: the text and the syllables' spans stay.
function setLines(element) {
  const lines = [];
  const newLine = () => Object.assign(document.createElement('span'), { className: 'line' });
  let line = newLine();
  for (const node of [...element.childNodes]) {
    if (node.nodeType !== Node.TEXT_NODE) {
      line.append(node);
      continue;
    }
    for (const part of node.data.split(/(?<=\n)/)) {
      line.append(part);
      if (!part.endsWith('\n')) continue;
      lines.push(line);
      line = newLine();
    }
  }
  if (line.hasChildNodes()) lines.push(line);
  element.replaceChildren(...lines);
}

// Shows text in the result, its syllables marked when syllables are given:
// built apart and put in place at once, so that the live region announces
// the lyrics once. Returns markSyllables's spans.
function showLyrics(text, syllables = []) {
  const built = document.createElement('output');
  built.textContent = text;
  const spans = markSyllables(built, syllables);
  setLines(built);
  g_ui.result.replaceChildren(...built.childNodes);
  return spans;
}

// Marks the syllables of the lyrics already shown, for a song that was made
// before the player arrived: the region is kept quiet meanwhile, since its
// text stays as it was announced.
function markShownLyrics(syllables) {
  const region = g_ui.result;
  const live = region.getAttribute('aria-live');
  if (live) region.setAttribute('aria-live', 'off');
  const spans = showLyrics(region.textContent, syllables);
  // The accessibility tree takes the change at the next frames' update.
  if (live) requestAnimationFrame(() => requestAnimationFrame(() => region.setAttribute('aria-live', live)));
  return spans;
}

// The buttons stay in the Tab order while they cannot act yet: they say
// why (aria-disabled) instead of vanishing from it.
function enable(button, on) {
  button?.setAttribute('aria-disabled', String(!on));
}

// The Play button says 停止 and is pressed while the song plays; while the
// audio starts it keeps its label and is busy.
function showPlaying(state) {
  const playing = state === true;
  g_ui.play.textContent = playing ? STOP : PLAY;
  g_ui.play.setAttribute('aria-pressed', String(playing));
  if (state === 'starting') g_ui.play.setAttribute('aria-busy', 'true');
  else g_ui.play.removeAttribute('aria-busy');
}

function showLoading() {
  g_ui.play.textContent = LOADING;
  g_ui.play.setAttribute('aria-pressed', 'false');
  enable(g_ui.play, false);
  enable(g_ui.print, false);
  g_ui.score.setAttribute('aria-busy', 'true');
  g_ui.score.textContent = '楽譜を' + LOADING;
}

// Marks note `index` of the song (-1: none) in the score and the lyrics.
function follow(index) {
  g_score?.highlightNote(index);
  for (const span of g_sung) span.classList.remove('sung');
  g_sung = (index >= 0 && g_spans[index]) || [];
  for (const span of g_sung) span.classList.add('sung');
}

// Hands the song's notes to the player, once it has arrived; returns their
// syllables, or null with nothing to hand over.
function loadNotes() {
  if (!g_player || !g_song?.notes) return null;
  const { notes } = g_song;
  g_player.loadSong(notes);
  g_song.notes = null;
  enable(g_ui.play, true);
  showPlaying(false);
  return notes.map((note) => note.syllable);
}

function showNotes() {
  const syllables = loadNotes();
  if (syllables) g_spans = markShownLyrics(syllables);
}

// Resolves once the score is drawn, or has failed to be (which the score
// then says), or at once when it waits for the engraver.
function showMusicXml() {
  if (!g_score || !g_song?.musicxml) return Promise.resolve();
  const bytes = g_song.musicxml;
  g_song.musicxml = null;
  return g_score.drawScore(bytes).then(() => true, () => false).then((drawn) => {
    if (drawn && performance.getEntriesByName('randomsong:first-score').length === 0) {
      performance.mark('randomsong:first-score');
    }
    if (drawn) announce('楽譜ができました。', 'score');
    enable(g_ui.print, drawn);
  });
}

// The score goes to the engraver first, which works while the page reads
// the song in the tasks that follow.
async function showSong() {
  const drawn = showMusicXml();
  await nextTask();
  showNotes();
  return drawn;
}

function stopPlaying() {
  g_player?.stop();
}

// Plays the voice where the 声 control chooses it, else the tone.
function onPlay() {
  if (!g_player) return;
  if (g_player.isPlaying()) g_player.stop();
  else g_player.play(g_voice?.voiceOfSong() ?? null);
}

// why: the browser's reason, technical, kept apart from the sentence.
function tellSilent(why) {
  g_ui.tell('音を出せません', SILENT, why);
}

function onPrint() {
  if (g_ui.print.getAttribute('aria-disabled') !== 'true') window.print();
}

function loadPlayer() {
  return import('./player.js').then((player) => {
    player.attachPlayer({ onNote: follow, onState: showPlaying, onSilent: tellSilent });
    g_player = player;
    if (g_song?.notes) showNotes();
    else showPlaying(false);
  }).catch((error) => {
    console.warn('再生できません', error);
    g_ui.play.textContent = '再生できません';
  });
}

// Shows how far the engraver's wasm has come on its bar, against its size.
function engraverLoading() {
  const total = siteSize('verovio.wasm');
  return (bytes) => total.then((size) => showProgress(g_ui.progress.bar, g_ui.progress.label, bytes, size, 'score'));
}

function loadScore() {
  return import('./score.js').then(async (score) => {
    await score.startScore(g_ui.score, g_ui.progress ? engraverLoading() : undefined);
    performance.mark('randomsong:engraver-ready');
    g_score = score;
    if (g_song?.musicxml) return showMusicXml();
    g_ui.score.textContent = '';
    g_ui.score.removeAttribute('aria-busy');
  }).catch((error) => {
    g_ui.score.removeAttribute('aria-busy');
    showFailure(g_ui.score, SCORE_FAILED, error);
  }).finally(() => {
    if (g_ui.progress) g_ui.progress.bar.parentElement.hidden = true;
  });
}

// Hands over a song just made: { notes: the engine's table of its notes
// (engine.js's), musicxml: MusicXML bytes, resultText: its lyrics, shown in
// the result (when missing, those shown there already) }. Resolves once its score is drawn (at once when the
// engraver has not arrived yet: it draws the song when it does).
export function handOverSong({ notes, musicxml, resultText = null }) {
  stopPlaying();
  g_song = { notes, musicxml };
  follow(-1);
  // The lyrics are shown once, with their syllables when the player is
  // here to read them; handing the score to the engraver waits for the next
  // task, so that the press shows its lyrics first.
  g_spans = showLyrics(resultText ?? g_ui.result.textContent, loadNotes() ?? []);
  return nextTask().then(showSong);
}

// Starts loading the player and the engraver; resolves once each has
// arrived or failed to.
export function loadListening() {
  return Promise.all([loadPlayer(), loadScore()]);
}

// play, print (or none): the Play and Print buttons; score: the score's
// element; result: the element showing the lyric text; tell(title, text,
// detail): shows a message, its technical detail apart, such as that a song played cannot be heard (none by
// default); voice (or none): voice-play.js, whose voice the player plays
// when its control chooses it; progress (or none): { bar,
// label }, the engraver's download shown as it comes. Each song the page
// makes (its 'randomsong:song' event) is shown.
export function attachListening({ play, print = null, score, result, tell = () => {}, voice = null,
                                  progress = null }) {
  g_ui = { play, print, score, result, tell, progress };
  g_voice = voice;
  voice?.whenChoiceChanges(stopPlaying);
  showLoading();
  play.addEventListener('click', onPlay);
  print?.addEventListener('click', onPrint);
  document.addEventListener('randomsong:song', (event) => handOverSong(event.detail));
}
