// The lyrics in the result, each syllable of the song in a span of its own,
// and the follow-along's marks: the syllable being sung.

let g_result = null;    // the element showing the lyric text (attachLyrics's)
let g_onChoose = () => {};  // attachLyrics's callback, given a syllable's index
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

// Makes the syllables one Tab stop: the first span of each takes the focus
// by script, the first syllable's alone by Tab.
function setStops(spans) {
  spans.forEach((parts, index) => {
    if (!parts[0]) return;
    parts[0].tabIndex = index === 0 ? 0 : -1;
    parts[0].setAttribute('role', 'button');
  });
}

// Shows text in the result (when null, the text shown there already), its
// syllables marked when syllables are given: built apart and put in place
// at once, so that the live region announces the lyrics once.
export function showLyrics(text, syllables = []) {
  const built = document.createElement('output');
  built.textContent = text ?? g_result.textContent;
  g_spans = markSyllables(built, syllables);
  setStops(g_spans);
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

// The index of the syllable whose span holds node, or -1.
function syllableOf(node) {
  const span = node instanceof Element ? node.closest('.syllable') : null;
  return span && g_result.contains(span) ? Number(span.dataset.n) : -1;
}

// The syllable an arrow key moves to from `index`: the next or the one
// before that has a span, the first or the last; -1 for another key.
function stepFrom(index, key) {
  const found = (from, step) => {
    for (let i = from; i >= 0 && i < g_spans.length; i += step) if (g_spans[i][0]) return i;
    return index;
  };
  if (key === 'ArrowRight' || key === 'ArrowDown') return found(index + 1, 1);
  if (key === 'ArrowLeft' || key === 'ArrowUp') return found(index - 1, -1);
  if (key === 'Home') return found(0, 1);
  if (key === 'End') return found(g_spans.length - 1, -1);
  return -1;
}

// Arrow keys move the focus between syllables; Enter and Space choose one.
function onKey(event) {
  const index = syllableOf(event.target);
  if (index < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    g_onChoose(index);
    return;
  }
  const to = stepFrom(index, event.key);
  if (to < 0) return;
  event.preventDefault();
  g_spans[index][0].tabIndex = -1;
  g_spans[to][0].tabIndex = 0;
  g_spans[to][0].focus();
}

function onClick(event) {
  const index = syllableOf(event.target);
  if (index >= 0) g_onChoose(index);
}

// result: the element showing the lyric text; onChoose(index) when the
// user chooses syllable index (a click, or Enter or Space on it).
export function attachLyrics(result, onChoose) {
  g_result = result;
  g_onChoose = onChoose;
  result.addEventListener('keydown', onKey);
  result.addEventListener('click', onClick);
}
