// Shows a MusicXML score in an element, engraved as SVG by a worker
// (score-worker.js), laid out again whenever the element's width changes,
// and marks one note as the sounding one.
import { SCORE_FAILED, showFailure as showFailureIn } from '../failure.js';

let g_element = null;   // the score's element, from startScore
let g_worker = null;    // the engraver's worker, from startScore
let g_ready = false;    // the engraver in the worker has loaded
let g_failure = null;   // the worker's error once it has failed after loading, or null
let g_asked = 0;        // the id of the last request to the worker
let g_waiting = [];     // the requests not answered yet: { id, resolve, reject }
let g_loaded = false;   // a score has been handed to the worker
let g_fresh = false;    // the next drawing is of a new song, shown from its top
let g_width = 0;        // the width of the last layout asked for, in CSS pixels
let g_pages = [];       // the pages of request g_asked not shown yet: { id, page, pages, summary, svg }
let g_trimming = false; // the earlier drawing's pages out of view are being removed, a few a frame
let g_pumping = false;  // a page is due to be shown at the next frame
let g_place = 0;        // where a new layout of the same song is scrolled to, as a fraction of its height
let g_notes = [];       // the drawn score's notes (g.note), in the song's order
let g_spots = [];       // each note's system's top and bottom in the element's content, in CSS pixels, by index
let g_bottom = 0;       // the bottom of the pages shown so far in the element's content, in CSS pixels
let g_view = { top: 0, height: 0 };  // the element's scroll position and inner height, in CSS pixels
let g_current = -1;     // the index of the note marked, -1 for none
let g_resizeTimer = 0;  // the pending layout after a change of width

// Starts the engraver for element; resolves once it has loaded and laid
// out the first measures of warmUp (MusicXML bytes of a song like the
// page's, or null for none), rejects if its worker fails first. A failure
// after that rejects the requests that wait for it and every later one.
// onLoading(bytes) as the engraver's wasm arrives.
export function startScore(element, onLoading = () => {}, warmUp = null) {
  g_element = element;
  g_worker = new Worker(new URL('./score-worker.js', import.meta.url), { type: 'module' });
  // A first press then finds the engraver's code run once, as a later one does.
  if (warmUp) g_worker.postMessage({ warmUp: new TextDecoder().decode(warmUp), width: layoutWidth() });
  element.addEventListener('scroll', () => {
    g_view.top = element.scrollTop;
  }, { passive: true });
  new ResizeObserver(() => {
    g_view.height = element.clientHeight;
    clearTimeout(g_resizeTimer);
    // The element already says why a layout failed.
    g_resizeTimer = setTimeout(() => relayout().catch(() => {}), 120);
  }).observe(element);
  return new Promise((resolve, reject) => {
    // Loaded once warmed up, where it was asked to.
    const loaded = (done) => {
      if (!done) return;
      g_ready = true;
      resolve();
    };
    g_worker.onmessage = ({ data }) => {
      if (data.loading !== undefined) return onLoading(data.loading);
      if (data.failed !== undefined) return reject(new Error(data.failed));
      if (data.ready || data.warmed) return loaded(data.warmed || !warmUp);
      return receive(data);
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

// The width of the element's content box, which each page is drawn to.
function layoutWidth() {
  const style = getComputedStyle(g_element);
  return Math.floor(g_element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
}

function relayout() {
  const width = layoutWidth();
  if (!g_loaded || width === 0 || width === g_width) return Promise.resolve();
  g_width = width;
  g_place = g_element.scrollHeight > 0 ? g_element.scrollTop / g_element.scrollHeight : 0;
  return ask({ width });
}

function ask(message) {
  if (g_failure) {
    showFailure(g_failure.message);
    return Promise.reject(g_failure);
  }
  const id = ++g_asked;
  g_pages = [];
  // Busy until the last page is shown: the score is drawn in pieces.
  g_element.setAttribute('aria-busy', 'true');
  g_worker.postMessage({ id, ...message });
  trimPages();
  return new Promise((resolve, reject) => g_waiting.push({ id, resolve, reject }));
}

function showFailure(reason) {
  g_pages = [];
  g_element.removeAttribute('aria-busy');
  g_notes = [];
  g_spots = [];
  g_element.removeAttribute('role');
  g_element.removeAttribute('aria-label');
  showFailureIn(g_element, SCORE_FAILED, reason);
}

// Settles the requests up to id: the one of id rejected with error, if any.
function settle(id, error) {
  const done = g_waiting.filter((w) => w.id <= id);
  g_waiting = g_waiting.filter((w) => w.id > id);
  for (const w of done) {
    if (error !== undefined && w.id === id) w.reject(new Error(error));
    else w.resolve();
  }
}

// A page, or the error, of request id. Only the last request's pages are
// shown, a few a frame (pumpPages);
// the requests settle once its last page is shown (or a later one's is).
function receive(answer) {
  if (answer.error !== undefined) {
    if (answer.id === g_asked) showFailure(answer.error);
    settle(answer.id, answer.error);
    return;
  }
  if (answer.id !== g_asked) {
    if (answer.page === answer.pages) settle(answer.id);
    return;
  }
  g_pages.push(answer);
  pumpPages();
}

// Milliseconds of each frame spent showing pages: at least one is shown a
// frame, and more while they take less than this. A browser whose frames
// come slowly (WebKit's while it shows a long score, some 60 ms apart)
// would else take a frame for every system.
const PAGE_BUDGET_MS = 8;

// Runs showPage at the next frame, for the pages that have come, within
// PAGE_BUDGET_MS; a page that is not being drawn (a hidden one has no
// frames) gets it a little later.
function pumpPages() {
  if (g_pumping || g_pages.length === 0) return;
  g_pumping = true;
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    g_pumping = false;
    const end = performance.now() + PAGE_BUDGET_MS;
    // A new request or a failure may have dropped the pages meanwhile.
    while (g_pages.length > 0) {
      showPage();
      if (performance.now() >= end) break;
    }
    pumpPages();
  };
  requestAnimationFrame(run);
  setTimeout(run, 200);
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

// Shows the next page of the score. The first one takes the place of what
// trimPages left of the earlier drawing. Each page is one system, as tall
// as its height attribute says: its notes' place is known without reading
// the layout, and a page out of view is not laid out (content-visibility in
// styles.css) until it comes into view.
function showPage() {
  const { id, page, pages, summary, svg } = g_pages.shift();
  if (page === 1) startPages(summary);
  // In a box of its own: a browser skips an out-of-view box's painting
  // (content-visibility in styles.css), but not an svg element's.
  const drawn = document.createElement('div');
  drawn.className = 'page';
  drawn.setAttribute('aria-hidden', 'true');
  drawn.innerHTML = svg;
  const height = Number(drawn.firstElementChild?.getAttribute('height')) || 0;
  drawn.dataset.height = String(height);
  drawn.style.containIntrinsicSize = `auto ${height}px`;
  g_element.append(drawn);
  for (const note of drawn.querySelectorAll('g.note')) {
    g_notes.push(note);
    g_spots.push({ top: g_bottom, bottom: g_bottom + height });
  }
  g_bottom += height;
  if (page === pages) endPages(id);
}

// The element as a picture named by summary: its own text is only the
// drawing's, which the lyrics (the result) and the MusicXML download say.
function startPages(summary) {
  // What trimPages has left: the pages in view, a few.
  g_trimming = false;
  g_element.replaceChildren();
  g_element.setAttribute('role', 'img');
  g_element.setAttribute('aria-label', summary);
  g_notes = [];
  g_spots = [];
  g_bottom = parseFloat(getComputedStyle(g_element).paddingTop) || 0;
  // A new song starts at its top.
  if (g_fresh) g_element.scrollTop = 0;
}

// Milliseconds of each frame spent removing pages.
const TRIM_BUDGET_MS = 3;

// While the worker engraves, removes the drawing's pages below the view, the
// last first, a few each frame, until the new drawing's first page comes:
// removing a whole score at once then would be a long task.
function trimPages() {
  if (g_trimming) return;
  g_trimming = true;
  requestAnimationFrame(trimFrame);
}

function trimFrame() {
  if (!g_trimming) return;
  const shown = Array.from(g_element.querySelectorAll(':scope > .page'));
  const bottom = g_view.top + g_view.height;
  // Each page's height is set, so where one starts is known without a layout.
  let top = shown.reduce((sum, page) => sum + heightOf(page), 0);
  const end = performance.now() + TRIM_BUDGET_MS;
  while (shown.length > 0 && performance.now() < end) {
    top -= heightOf(shown[shown.length - 1]);
    if (top < bottom) break;
    shown.pop().remove();
  }
  const more = shown.length > 0 && top >= bottom;
  if (more) requestAnimationFrame(trimFrame);
  else g_trimming = false;
}

function heightOf(page) {
  return Number(page.dataset.height) || 0;
}

function endPages(id) {
  // A new layout of the same song keeps the place.
  if (!g_fresh) g_element.scrollTop = g_place * g_element.scrollHeight;
  g_fresh = false;
  g_view = { top: g_element.scrollTop, height: g_element.clientHeight };
  g_element.removeAttribute('aria-busy');
  const current = g_current;
  g_current = -1;
  highlightNote(current);
  settle(id);
}

// The index in the song of the note drawn where node is (an element of the
// score), or -1.
export function noteIndexOf(node) {
  const note = node instanceof Element ? node.closest('g.note') : null;
  return note ? g_notes.indexOf(note) : -1;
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
  const spot = g_spots[index];
  const margin = 24;
  if (spot.top < g_view.top + margin || spot.bottom > g_view.top + g_view.height - margin) {
    g_view.top = Math.max(0, spot.top - g_view.height / 3);
    g_element.scrollTop = g_view.top;
  }
}
