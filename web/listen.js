// Hearing and seeing a song: the Play button, the engraved score and the
// syllable being sung in the lyrics. The player and the engraver are large
// and load only when asked to (after the page is ready to press); a song
// made before they arrive waits for them, never the other way round.

const LOADING = '読み込み中…';
const PLAY = '再生';
const STOP = '停止';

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

// play, print: the Play and Print buttons; score: the score's element;
// result: the element showing the lyric text. Each song the page makes
// (its 'randomsong:song' event) is shown.
export function attachListening({ play, print, score, result }) {
  let player = null;
  let view = null;
  let song = null;
  let spansOf = [];  // the result's spans of each syllable of the song loaded
  let sung = [];

  // The buttons stay in the Tab order while they cannot act yet: they say
  // why (aria-disabled) instead of vanishing from it.
  const enable = (button, on) => button.setAttribute('aria-disabled', String(!on));
  play.textContent = LOADING;
  enable(play, false);
  score.setAttribute('aria-busy', 'true');
  score.textContent = '楽譜を' + LOADING;
  if (print) {
    enable(print, false);
    print.addEventListener('click', () => {
      if (print.getAttribute('aria-disabled') !== 'true') window.print();
    });
  }

  const follow = (index) => {
    view?.highlight(index);
    for (const span of sung) span.classList.remove('sung');
    sung = (index >= 0 && spansOf[index]) || [];
    for (const span of sung) span.classList.add('sung');
  };

  // Resolves once the score of the song is drawn (at once when the
  // engraver has not arrived yet: it draws the song when it does).
  const showSong = () => {
    if (!song) return Promise.resolve();
    if (player && song.midi) {
      const read = player.load(song.midi);
      song.midi = null;
      spansOf = markSyllables(result, read.syllables);
      enable(play, true);
      play.textContent = PLAY;
    }
    if (view && song.musicxml) {
      const bytes = song.musicxml;
      song.musicxml = null;
      return view.draw(bytes).then(() => {
        if (print) enable(print, true);
      });
    }
    return Promise.resolve();
  };

  play.addEventListener('click', () => {
    if (!player?.song) return;
    if (player.playing) {
      player.stop();
      return;
    }
    player.play();
  });

  const listening = {
    // Hands over a song just made: { midi: random.mid bytes, musicxml: MusicXML bytes }.
    show({ midi, musicxml }) {
      player?.stop();
      song = { midi, musicxml };
      follow(-1);
      // Reading the song and handing its score to the engraver wait for the
      // next task, so that the press shows its lyrics first.
      return new Promise((resolve) => setTimeout(resolve, 0)).then(showSong);
    },

    // Starts loading the player and the engraver.
    load() {
      const loaded = [
        import('./player.js').then(({ Player }) => {
          player = new Player({
            onNote: follow,
            onState: (playing) => {
              play.textContent = playing ? STOP : PLAY;
            },
          });
          if (song?.midi) showSong();
          else play.textContent = PLAY;
        }),
        import('./score.js').then(async ({ ScoreView }) => {
          const loading = new ScoreView(score);
          await loading.ready;
          view = loading;
          if (song?.musicxml) return showSong();
          score.textContent = '';
          score.removeAttribute('aria-busy');
        }),
      ];
      return Promise.all(loaded).catch((error) => {
        play.textContent = '再生できません';
        score.removeAttribute('aria-busy');
        score.textContent = `楽譜を表示できません（${error?.message ?? error}）`;
      });
    },

    get player() {
      return player;
    },
  };
  document.addEventListener('randomsong:song', (event) => listening.show(event.detail));
  return listening;
}
