// Engraves MusicXML into SVG off the page's thread. A message
// { id, xml?, width } lays out the score (the last one loaded when xml is
// absent) for a width in CSS pixels; the answer is { id, svg } or
// { id, error }.
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';

// Verovio's units at this zoom: the page width in units is the width in
// CSS pixels times 100 / ZOOM.
const ZOOM = 40;
// The music font's metronome notes (half, quarter, eighth, stem up), and
// the same notes from Unicode's musical symbols.
const TEXT_NOTES = { '\uECA3': '\u{1D15E}', '\uECA5': '\u2669', '\uECA7': '\u266A' };

const WASM = new URL('./verovio.wasm', import.meta.url);

// Compiles the engraver while it downloads; a host that does not say it is
// wasm gets it compiled once it has arrived instead.
async function instantiate(imports) {
  const response = await fetch(WASM, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`verovio.wasm: ${response.status}`);
  if (response.headers.get('Content-Type')?.startsWith('application/wasm')) {
    return WebAssembly.instantiateStreaming(response, imports);
  }
  return WebAssembly.instantiate(await response.arrayBuffer(), imports);
}

const ready = createVerovioModule({ instantiate }).then((module) => new VerovioToolkit(module));
// Says { ready: true } once the engraver can work, or { failed: reason }
// when it cannot load.
ready.then(() => self.postMessage({ ready: true }),
  (error) => self.postMessage({ failed: String(error?.message ?? error) }));

function options(width) {
  return {
    pageWidth: Math.round((width * 100) / ZOOM),
    pageHeight: 60000,
    adjustPageHeight: true,
    scale: ZOOM,
    breaks: 'auto',
    // The title credit over the first staff, as the file names it.
    header: 'encoded',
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
  };
}

// Each page's style sheet is inline, which the page's Content-Security-
// Policy refuses (its rules are in styles.css); notes within text (the
// tempo mark's) would need the music font as a web font, which the policy
// refuses too.
function forThePage(svg) {
  return svg
    .replace(/<style[^>]*(?:\/>|>[^<]*<\/style>)/g, '')
    .replace(/<tspan font-family="Leipzig"([^>]*)>([\uECA3\uECA5\uECA7]+)<\/tspan>/g,
      (_, rest, notes) => `<tspan${rest}>${notes.replace(/./gu, (c) => TEXT_NOTES[c])}</tspan>`);
}

self.onmessage = async ({ data: { id, xml, width } }) => {
  try {
    const tk = await ready;
    tk.setOptions(options(width));
    if (xml !== undefined) {
      if (!tk.loadData(xml)) throw new Error('the score cannot be read');
    } else {
      tk.redoLayout();
    }
    const pages = [];
    for (let page = 1; page <= tk.getPageCount(); page++) pages.push(forThePage(tk.renderToSVG(page)));
    self.postMessage({ id, svg: pages.join('') });
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};
