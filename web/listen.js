// Hearing and seeing a song: the Play button, the engraved score and the
// syllable being sung in the lyrics. The player and the engraver are large
// and load only when asked to (after the page is ready to press); a song
// made before they arrive waits for them, never the other way round. Each
// says on its own control when it cannot load.

const LOADING = '読み込み中…';
const PLAY = '再生';
const STOP = '停止';

let g_ui = null;        // { play, print, score, result }: the elements of attachListening
let g_player = null;    // player.js once it has loaded, or null
let g_score = null;     // score.js once its engraver is ready, or null
let g_song = null;      // the bytes of the song last handed over not yet shown: { midi, musicxml },
                        // each null once shown; null before the first song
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

// The buttons stay in the Tab order while they cannot act yet: they say
// why (aria-disabled) instead of vanishing from it.
function enable(button, on) {
  button?.setAttribute('aria-disabled', String(!on));
}

function showLoading() {
  g_ui.play.textContent = LOADING;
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

function nextTask() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// Reads the song into the player, then marks its syllables in a task of
// their own: each is a long one on a slow phone.
async function showMidi() {
  if (!g_player || !g_song?.midi) return;
  const song = g_song;
  const read = g_player.loadSong(song.midi);
  song.midi = null;
  await nextTask();
  if (g_song !== song) return;
  g_spans = markSyllables(g_ui.result, read.syllables);
  enable(g_ui.play, true);
  g_ui.play.textContent = PLAY;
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
    enable(g_ui.print, drawn);
  });
}

// The score goes to the engraver first, which works while the page reads
// the song in the tasks that follow.
async function showSong() {
  const drawn = showMusicXml();
  await nextTask();
  await showMidi();
  return drawn;
}

function onPlay() {
  if (!g_player) return;
  if (g_player.isPlaying()) g_player.stop();
  else g_player.play();
}

function onPrint() {
  if (g_ui.print.getAttribute('aria-disabled') !== 'true') window.print();
}

function loadPlayer() {
  return import('./player.js').then((player) => {
    player.attachPlayer({
      onNote: follow,
      onState: (playing) => {
        g_ui.play.textContent = playing ? STOP : PLAY;
      },
    });
    g_player = player;
    if (g_song?.midi) showMidi();
    else g_ui.play.textContent = PLAY;
  }).catch(() => {
    g_ui.play.textContent = '再生できません';
  });
}

function loadScore() {
  return import('./score.js').then(async (score) => {
    await score.startScore(g_ui.score);
    performance.mark('randomsong:engraver-ready');
    g_score = score;
    if (g_song?.musicxml) return showMusicXml();
    g_ui.score.textContent = '';
    g_ui.score.removeAttribute('aria-busy');
  }).catch((error) => {
    g_ui.score.removeAttribute('aria-busy');
    g_ui.score.textContent = `楽譜を表示できません（${error?.message ?? error}）`;
  });
}

// Hands over a song just made: { midi: random.mid bytes, musicxml: MusicXML
// bytes }. Resolves once its score is drawn (at once when the engraver has
// not arrived yet: it draws the song when it does).
export function handOverSong({ midi, musicxml }) {
  g_player?.stop();
  g_song = { midi, musicxml };
  follow(-1);
  // Reading the song and handing its score to the engraver wait for the
  // next task, so that the press shows its lyrics first.
  return nextTask().then(showSong);
}

// Starts loading the player and the engraver; resolves once each has
// arrived or failed to.
export function loadListening() {
  return Promise.all([loadPlayer(), loadScore()]);
}

// play, print (or none): the Play and Print buttons; score: the score's
// element; result: the element showing the lyric text. Each song the page
// makes (its 'randomsong:song' event) is shown.
export function attachListening({ play, print = null, score, result }) {
  g_ui = { play, print, score, result };
  showLoading();
  play.addEventListener('click', onPlay);
  print?.addEventListener('click', onPrint);
  document.addEventListener('randomsong:song', (event) => handOverSong(event.detail));
}
