// Hearing and seeing a song: each song the page makes goes to the 再生
// button (play-control.js), the engraved score (score-loading.js) and the
// lyrics with their syllables marked (lyrics-marks.js), which the
// follow-along marks as the song sounds. The player and the engraver load
// only when asked to (after the page is ready to press); a song made before
// they arrive waits for them, never the other way round.
import { nextTask } from './tasks.js';
import { attachLyrics, markShownLyrics, markSung, showLyrics } from './lyrics-marks.js';
import { attachPlayControl, loadOfferedNotes, loadPlayer, offerNotes, playFrom, togglePlaying } from './play-control.js';
import { attachScore, drawKeptScore, keepScore, loadScore, markNote } from './score-loading.js';

// Space plays and stops the song where no control has the focus; a key
// held down toggles it once.
function onSpace(event) {
  if (event.key !== ' ' || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const focused = document.activeElement;
  if (focused && focused !== document.body) return;
  event.preventDefault();
  if (!event.repeat) togglePlaying();
}

// Marks note `index` of the song (-1: none) in the score and the lyrics.
function follow(index) {
  markNote(index);
  markSung(index);
}

// Marks the lyrics shown once the player has the song's notes.
function markOfferedNotes() {
  const syllables = loadOfferedNotes();
  if (syllables) markShownLyrics(syllables);
}

// The score goes to the engraver first, which works while the page reads
// the song in the tasks that follow.
async function showSong() {
  const drawn = drawKeptScore();
  await nextTask();
  markOfferedNotes();
  return drawn;
}

// Hands over a song just made: { notes: the engine's table of its notes
// (engine.js's), musicxml: MusicXML bytes, resultText: its lyrics, shown in
// the result (when missing, those shown there already) }. Resolves once its
// score is drawn (at once when the engraver has not arrived yet: it draws
// the song when it does).
export function handOverSong({ notes, musicxml, resultText = null }) {
  const syllables = offerNotes(notes);
  keepScore(musicxml);
  follow(-1);
  // The lyrics are shown once, with their syllables when the player is
  // here to read them; handing the score to the engraver waits for the next
  // task, so that the press shows its lyrics first.
  showLyrics(resultText, syllables ?? []);
  return nextTask().then(showSong);
}

// Starts loading the player and the engraver; resolves once each has
// arrived or failed to.
export function loadListening() {
  return Promise.all([loadPlayer().then(markOfferedNotes), loadScore()]);
}

// play, print (or none): the Play and Print buttons; score: the score's
// element; result: the element showing the lyric text; tell(title, text,
// detail): shows a message, its technical detail apart, such as that a song
// played cannot be heard (none by default); voice (or none): voice-play.js,
// whose voice the player plays when its control chooses it; progress (or
// none): { bar, label }, the engraver's download shown as it comes;
// warmUp() (or none): the MusicXML bytes of a song for the engraver to lay
// out once as it loads, or null. Each song the page makes (its
// 'randomsong:song' event) is shown.
export function attachListening({ play, print = null, score, result, tell = () => {}, voice = null,
                                  progress = null, warmUp = () => null }) {
  attachLyrics(result, playFrom);
  attachPlayControl({ play, tell, voice, onNote: follow });
  attachScore({ score, print, progress, onChoose: playFrom, warmUp });
  document.addEventListener('keydown', onSpace);
  document.addEventListener('randomsong:song', (event) => handOverSong(event.detail));
}
