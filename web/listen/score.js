// Shows a MusicXML score in an element, engraved as SVG by a worker
// (score-worker.js), laid out again whenever the element's width changes,
// and marks one note as the sounding one.

let g_element = null;   // the score's element, from startScore
let g_worker = null;    // the engraver's worker, from startScore
let g_ready = false;    // the engraver in the worker has loaded
let g_failure = null;   // the worker's error once it has failed after loading, or null
let g_asked = 0;        // the id of the last request to the worker
let g_waiting = [];     // the requests not answered yet: { id, resolve, reject }
let g_loaded = false;   // a score has been handed to the worker
let g_fresh = false;    // the next drawing is of a new song, shown from its top
let g_width = 0;        // the width of the last layout asked for, in CSS pixels
let g_notes = [];       // the drawn score's notes (g.note), in the song's order
let g_current = -1;     // the index of the note marked, -1 for none
let g_resizeTimer = 0;  // the pending layout after a change of width

// Starts the engraver for element; resolves once it has loaded, rejects if
// its worker fails first. A failure after that rejects the requests that
// wait for it and every later one.
export function startScore(element) {
  g_element = element;
  g_worker = new Worker(new URL('./score-worker.js', import.meta.url), { type: 'module' });
  new ResizeObserver(() => {
    clearTimeout(g_resizeTimer);
    // The element already says why a layout failed.
    g_resizeTimer = setTimeout(() => relayout().catch(() => {}), 120);
  }).observe(element);
  return new Promise((resolve, reject) => {
    g_worker.onmessage = ({ data }) => {
      if (data.failed !== undefined) return reject(new Error(data.failed));
      if (!data.ready) return receive(data);
      g_ready = true;
      resolve();
    };
    g_worker.onerror = (event) => {
      // Reported here, on the score, rather than as the page's error.
      event.preventDefault();
      const error = new Error(event.message || 'score-worker.js');
      if (g_ready) fail(error);
      else reject(error);
    };
  });
}

// Resolves once the score is shown (or a later one has taken its place);
// rejects when it cannot be drawn, which the element then says.
export function drawScore(bytes) {
  g_loaded = true;
  g_fresh = true;
  g_width = layoutWidth();
  return ask({ xml: new TextDecoder().decode(bytes), width: g_width });
}

function layoutWidth() {
  return Math.round(g_element.clientWidth);
}

function relayout() {
  const width = layoutWidth();
  if (!g_loaded || width === 0 || width === g_width) return Promise.resolve();
  g_width = width;
  return ask({ width });
}

function ask(message) {
  if (g_failure) {
    showFailure(g_failure.message);
    return Promise.reject(g_failure);
  }
  const id = ++g_asked;
  g_worker.postMessage({ id, ...message });
  return new Promise((resolve, reject) => g_waiting.push({ id, resolve, reject }));
}

function showFailure(reason) {
  g_element.textContent = `楽譜を表示できません（${reason}）`;
}

function receive({ id, svg, error }) {
  if (id === g_asked) {
    if (error === undefined) show(svg);
    else showFailure(error);
  }
  const done = g_waiting.filter((w) => w.id <= id);
  g_waiting = g_waiting.filter((w) => w.id > id);
  for (const w of done) {
    if (error !== undefined && w.id === id) w.reject(new Error(error));
    else w.resolve();
  }
}

// The worker's uncaught error: the answers it owes will not come, and no
// later request is sent to it.
function fail(error) {
  g_failure = error;
  if (g_waiting.length > 0) showFailure(error.message);
  const failed = g_waiting;
  g_waiting = [];
  for (const w of failed) w.reject(error);
}

function show(svg) {
  g_element.innerHTML = svg;
  // A new song starts at its top; a new layout keeps the place.
  if (g_fresh) g_element.scrollTop = 0;
  g_fresh = false;
  g_element.removeAttribute('aria-busy');
  g_notes = Array.from(g_element.querySelectorAll('g.note'));
  const current = g_current;
  g_current = -1;
  highlightNote(current);
}

// Marks note `index` (in the order of the song; -1 for none) and scrolls
// the element just enough to keep it in view.
export function highlightNote(index) {
  if (index === g_current) return;
  g_notes[g_current]?.classList.remove('playing');
  g_current = index;
  const note = g_notes[index];
  if (!note) return;
  note.classList.add('playing');
  const box = note.getBoundingClientRect();
  const frame = g_element.getBoundingClientRect();
  const margin = 24;
  if (box.top < frame.top + margin || box.bottom > frame.bottom - margin) {
    g_element.scrollTop += box.top - frame.top - frame.height / 3;
  }
}
