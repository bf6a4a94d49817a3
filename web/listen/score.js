// Engraves a MusicXML score into an element as SVG, laid out again whenever
// the element's width changes, and marks one note as the sounding one.
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';

// Verovio's units at this zoom: the page width in units is the element's
// width in CSS pixels times 100 / ZOOM.
const ZOOM = 40;
let toolkitReady = null;
// The music font's metronome notes (half, quarter, eighth, stem up).
const TEXT_NOTES = { '\uECA3': '\u{1D15E}', '\uECA5': '\u2669', '\uECA7': '\u266A' };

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
      // Kana are wider than the text font's measures that place the
      // syllables: smaller lyrics and wider spacing keep them apart.
      lyricSize: 3.6,
      spacingLinear: 0.32,
    });
    this.tk.redoLayout();
    const pages = [];
    for (let page = 1; page <= this.tk.getPageCount(); page++) pages.push(this.tk.renderToSVG(page));
    // The style sheet that each page carries is inline, which the page's
    // Content-Security-Policy refuses: its rules are in styles.css.
    this.element.innerHTML = pages.join('').replace(/<style[^>]*>[^<]*<\/style>/g, '');
    // Notes within text (the tempo mark's) are in the music font's private
    // code points, which only a web font the policy refuses would show: the
    // same notes from Unicode's musical symbols take their place.
    for (const glyph of this.element.querySelectorAll('tspan[font-family="Leipzig"]')) {
      const text = glyph.textContent.replace(/[\uECA3\uECA5\uECA7]/g, (c) => TEXT_NOTES[c]);
      if (text === glyph.textContent) continue;
      glyph.textContent = text;
      glyph.removeAttribute('font-family');
    }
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
