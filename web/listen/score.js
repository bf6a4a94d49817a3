// Shows a MusicXML score in an element, engraved as SVG by a worker
// (score-worker.js), laid out again whenever the element's width changes,
// and marks one note as the sounding one.
export class ScoreView {
  constructor(element) {
    this.element = element;
    this.worker = new Worker(new URL('./score-worker.js', import.meta.url), { type: 'module' });
    // Resolves once the engraver in the worker has loaded.
    this.ready = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => (data.ready ? resolve() : this.receive(data));
      this.worker.onerror = (event) => reject(new Error(event.message || 'score-worker.js'));
    });
    this.asked = 0;
    this.waiting = [];
    this.loaded = false;
    this.fresh = false;
    this.width = 0;
    this.notes = [];
    this.current = -1;
    this.resizeTimer = 0;
    this.observer = new ResizeObserver(() => {
      clearTimeout(this.resizeTimer);
      this.resizeTimer = setTimeout(() => this.relayout(), 120);
    });
    this.observer.observe(element);
  }

  // Resolves once the score is shown (or a later one has taken its place).
  draw(bytes) {
    this.loaded = true;
    this.fresh = true;
    this.width = this.layoutWidth();
    return this.ask({ xml: new TextDecoder().decode(bytes), width: this.width });
  }

  layoutWidth() {
    return Math.round(this.element.clientWidth);
  }

  relayout() {
    const width = this.layoutWidth();
    if (!this.loaded || width === 0 || width === this.width) return Promise.resolve();
    this.width = width;
    return this.ask({ width });
  }

  ask(message) {
    const id = ++this.asked;
    this.worker.postMessage({ id, ...message });
    return new Promise((resolve, reject) => this.waiting.push({ id, resolve, reject }));
  }

  receive({ id, svg, error }) {
    if (id === this.asked) {
      if (error === undefined) this.show(svg);
      else this.element.textContent = `楽譜を表示できません（${error}）`;
    }
    const done = this.waiting.filter((w) => w.id <= id);
    this.waiting = this.waiting.filter((w) => w.id > id);
    for (const w of done) {
      if (error !== undefined && w.id === id) w.reject(new Error(error));
      else w.resolve();
    }
  }

  show(svg) {
    this.element.innerHTML = svg;
    // A new song starts at its top; a new layout keeps the place.
    if (this.fresh) this.element.scrollTop = 0;
    this.fresh = false;
    this.element.removeAttribute('aria-busy');
    this.notes = Array.from(this.element.querySelectorAll('g.note'));
    const current = this.current;
    this.current = -1;
    this.highlight(current);
  }

  // Marks note `index` (in the order of the song; -1 for none) and scrolls
  // the element just enough to keep it in view.
  highlight(index) {
    if (index === this.current) return;
    this.notes[this.current]?.classList.remove('playing');
    this.current = index;
    const note = this.notes[index];
    if (!note) return;
    note.classList.add('playing');
    const box = note.getBoundingClientRect();
    const frame = this.element.getBoundingClientRect();
    const margin = 24;
    if (box.top < frame.top + margin || box.bottom > frame.bottom - margin) {
      this.element.scrollTop += box.top - frame.top - frame.height / 3;
    }
  }
}
