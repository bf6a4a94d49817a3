// The lyrics in the result, each syllable of the song in a span of its own,
// and the follow-along's marks: the syllable being sung.

let g_result = null;    // the element showing the lyric text (attachLyrics's)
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

// Shows text in the result (when null, the text shown there already), its
// syllables marked when syllables are given: built apart and put in place
// at once, so that the live region announces the lyrics once.
export function showLyrics(text, syllables = []) {
  const built = document.createElement('output');
  built.textContent = text ?? g_result.textContent;
  g_spans = markSyllables(built, syllables);
  setLines(built);
  g_result.replaceChildren(...built.childNodes);
}

// Marks the syllables of the lyrics already shown, for a song that was made
// before the player arrived: the region is kept quiet meanwhile, since its
// text stays as it was announced.
export function markShownLyrics(syllables) {
  const live = g_result.getAttribute('aria-live');
  if (live) g_result.setAttribute('aria-live', 'off');
  showLyrics(null, syllables);
  // The accessibility tree takes the change at the next frames' update.
  if (live) requestAnimationFrame(() => requestAnimationFrame(() => g_result.setAttribute('aria-live', live)));
}

// Marks syllable `index` of the song as the one sung (-1: none).
export function markSung(index) {
  for (const span of g_sung) span.classList.remove('sung');
  g_sung = (index >= 0 && g_spans[index]) || [];
  for (const span of g_sung) span.classList.add('sung');
}

// result: the element showing the lyric text.
export function attachLyrics(result) {
  g_result = result;
}
