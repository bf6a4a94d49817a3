// Engraves a MusicXML score into an element as SVG, laid out again whenever
// the element's width changes, and marks one note as the sounding one.
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';

// Verovio's units at this zoom: the page width in units is the element's
// width in CSS pixels times 100 / ZOOM.
const ZOOM = 40;
let toolkitReady = null;

function toolkit() {
  toolkitReady ??= createVerovioModule().then((module) => new VerovioToolkit(module));
  return toolkitReady;
}

export class ScoreView {
  constructor(element) {
    this.element = element;
    this.tk = null;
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

  async draw(bytes) {
    this.tk ??= await toolkit();
    this.tk.loadData(new TextDecoder().decode(bytes));
    this.width = 0;
    this.relayout();
  }

  relayout() {
    const width = Math.round(this.element.clientWidth);
    if (!this.tk || width === 0 || width === this.width) return;
    this.width = width;
    this.tk.setOptions({
      pageWidth: Math.round((width * 100) / ZOOM),
      pageHeight: 60000,
      adjustPageHeight: true,
      scale: ZOOM,
      breaks: 'auto',
      header: 'none',
      footer: 'none',
      pageMarginTop: 20,
      pageMarginBottom: 20,
      pageMarginLeft: 20,
      pageMarginRight: 20,
      svgViewBox: true,
      svgRemoveXlink: true,
    });
    this.tk.redoLayout();
    const pages = [];
    for (let page = 1; page <= this.tk.getPageCount(); page++) pages.push(this.tk.renderToSVG(page));
    this.element.innerHTML = pages.join('');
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
