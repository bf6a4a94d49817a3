// The engraved score: its engraver (score.js, large) loads only when asked
// to, and a song made before it arrives is drawn once it has. Its failure
// is said on the score; the print button acts once a score is drawn.
import { SCORE_FAILED, showFailure } from './failure.js';
import { showProgress, siteSize } from './progress.js';
import { announce } from './announce.js';

let g_ui = null;        // { score, print, progress, warmUp }: what attachScore was given
let g_score = null;     // score.js once its engraver is ready, or null
let g_musicxml = null;  // the MusicXML bytes of the song last handed over, until drawn
let g_onChoose = () => {};  // attachScore's callback, given a note's index

function enablePrint(on) {
  g_ui.print?.setAttribute('aria-disabled', String(!on));
}

// Draws the MusicXML last kept, once the engraver is here; resolves once the
// score is drawn, or has failed to be (which the score then says), or at
// once when it waits for the engraver.
export function drawKeptScore() {
  if (!g_score || !g_musicxml) return Promise.resolve();
  const bytes = g_musicxml;
  g_musicxml = null;
  return g_score.drawScore(bytes).then(() => true, () => false).then((drawn) => {
    if (drawn && performance.getEntriesByName('randomsong:first-score').length === 0) {
      performance.mark('randomsong:first-score');
    }
    if (drawn) announce('楽譜ができました。', 'score');
    enablePrint(drawn);
  });
}

// Keeps musicxml (bytes) as the score to draw next.
export function keepScore(musicxml) {
  g_musicxml = musicxml;
}

// Marks note `index` of the song (-1: none) in the score drawn.
export function markNote(index) {
  g_score?.highlightNote(index);
}

function onClick(event) {
  const index = g_score ? g_score.noteIndexOf(event.target) : -1;
  if (index >= 0) g_onChoose(index);
}

function onPrint() {
  if (g_ui.print.getAttribute('aria-disabled') !== 'true') window.print();
}

// Shows how far the engraver's wasm has come on its bar, against its size.
function engraverLoading() {
  const total = siteSize('verovio.wasm');
  return (bytes) => total.then((size) => showProgress(g_ui.progress.bar, g_ui.progress.label, bytes, size, 'score'));
}

// Loads the engraver; resolves once it has arrived (and drawn the song kept)
// or failed to.
export function loadScore() {
  return import('./score.js').then(async (score) => {
    await score.startScore(g_ui.score, g_ui.progress ? engraverLoading() : undefined, g_ui.warmUp?.() ?? null);
    performance.mark('randomsong:engraver-ready');
    g_score = score;
    if (g_musicxml) return drawKeptScore();
    g_ui.score.textContent = '';
    g_ui.score.removeAttribute('aria-busy');
  }).catch((error) => {
    g_ui.score.removeAttribute('aria-busy');
    showFailure(g_ui.score, SCORE_FAILED, error);
  }).finally(() => {
    if (g_ui.progress) g_ui.progress.bar.parentElement.hidden = true;
  });
}

// score: the score's element; print (or none): the print button;
// progress (or none): { bar, label }, the engraver's download shown as it
// comes; onChoose(index) when the user clicks note index of the score;
// warmUp() gives the MusicXML bytes of a song for the engraver to lay out
// once before it is said to be ready, or null.
export function attachScore({ score, print, progress, onChoose, warmUp }) {
  g_ui = { score, print, progress, warmUp };
  g_onChoose = onChoose;
  score.addEventListener('click', onClick);
  enablePrint(false);
  score.setAttribute('aria-busy', 'true');
  score.textContent = '楽譜を読み込み中…';
  print?.addEventListener('click', onPrint);
}
