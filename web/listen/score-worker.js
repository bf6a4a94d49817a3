// Engraves MusicXML into SVG off the page's thread. A message
// { id, xml?, width } lays out the score (the last one loaded when xml is
// absent) for a width in CSS pixels, one system to a page so that the page
// can show it in pieces; the answers are { id, page, pages, summary, svg }
// for each page in order (page counted from 1; pages: their number, or 0
// on a first page sent before the whole score is laid out; summary:
// summaryOf the score), or one { id, error }. A message { warmUp: xml, width } lays out
// the score's first measures for nothing and answers { warmed: true }.
import createVerovioModule from 'verovio/wasm';
import { VerovioToolkit } from 'verovio/esm';
import { countedResponse } from '../progress.js';

// Verovio's units at this zoom: the page width in units is the width in
// CSS pixels times 100 / ZOOM.
const ZOOM = 40;
// The music font's metronome notes (half, quarter, eighth, stem up), and
// the same notes from Unicode's musical symbols.
const TEXT_NOTES = { '\uECA3': '\u{1D15E}', '\uECA5': '\u2669', '\uECA7': '\u266A' };

const WASM = new URL('./verovio.wasm', import.meta.url);

// Compiles the engraver while it downloads; a host that does not say it is
// wasm gets it compiled once it has arrived instead. Says { loading: bytes }
// as its bytes arrive.
async function instantiate(imports) {
  const fetched = await fetch(WASM, { credentials: 'same-origin' });
  const response = countedResponse(fetched, (bytes) => self.postMessage({ loading: bytes }));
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

// The keys' Japanese names by the fifths of their signature, major.
const MAJOR_KEYS = {
  '-6': '変ト長調', '-5': '変ニ長調', '-4': '変イ長調', '-3': '変ホ長調', '-2': '変ロ長調', '-1': 'ヘ長調',
  0: 'ハ長調', 1: 'ト長調', 2: 'ニ長調', 3: 'イ長調', 4: 'ホ長調', 5: 'ロ長調', 6: '嬰ヘ長調',
};
const BEAT_UNITS = { half: '\u{1D15E}', quarter: '\u2669', eighth: '\u266A' };

// What the score shows, said in a line for assistive technology: its title,
// key, metre, tempo and number of bars, read from the MusicXML's first
// mention of each.
function summaryOf(xml) {
  const first = (pattern) => xml.match(pattern)?.[1];
  const parts = [];
  const title = first(/<work-title>([^<]*)</) ?? first(/<movement-title>([^<]*)</);
  if (title) parts.push(`「${unescape(title)}」`);
  const fifths = first(/<fifths>(-?\d+)</);
  const mode = first(/<mode>([^<]*)</) ?? 'major';
  if (fifths !== undefined) parts.push((mode === 'major' && MAJOR_KEYS[fifths]) || `調号${fifths}`);
  const time = xml.match(/<beats>(\d+)<\/beats>\s*<beat-type>(\d+)</);
  if (time) parts.push(`${time[1]}/${time[2]}拍子`);
  const tempo = xml.match(/<beat-unit>([a-z]+)<\/beat-unit>\s*<per-minute>([\d.]+)</);
  if (tempo) parts.push(`${BEAT_UNITS[tempo[1]] ?? tempo[1]} = ${tempo[2]}`);
  parts.push(`${(xml.match(/<measure\b/g) ?? []).length}小節`);
  return `楽譜 ${parts.join('、')}`;
}

function unescape(text) {
  const named = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
  return text.replace(/&(?:#(\d+)|#x([\da-f]+)|(\w+));/gi, (whole, dec, hex, name) =>
    (dec || hex ? String.fromCodePoint(parseInt(dec ?? hex, dec ? 10 : 16)) : named[name] ?? whole));
}

function options(width) {
  return {
    pageWidth: Math.round((width * 100) / ZOOM),
    pageHeight: 60000,
    adjustPageHeight: true,
    scale: ZOOM,
    breaks: 'auto',
    systemMaxPerPage: 1,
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

// Page `page` of the score as the page shows it. Each page's style sheet
// is inline, which the page's Content-Security-Policy refuses (its rules
// are in styles.css); notes within text (the tempo mark's) would need the
// music font as a web font, which the policy refuses too. Every page names
// its glyphs with the score's id: the same ids on several pages would make
// the browser resolve each earlier page's glyphs again as a page is added.
// Its size in CSS pixels is said, so that a page added lays out no other.
function forThePage(svg, page) {
  const score = svg.match(/<svg[^>]*\sid="([^"]+)"/)?.[1];
  if (score) svg = svg.replaceAll(`"${score}"`, `"${score}-${page}"`).replaceAll(`-${score}"`, `-${score}-${page}"`);
  svg = svg.replace(/^(\s*<svg) viewBox="0 0 (\d+) (\d+)"/, '$1 width="$2" height="$3" viewBox="0 0 $2 $3"');
  return svg
    .replace(/<style[^>]*(?:\/>|>[^<]*<\/style>)/g, '')
    .replace(/<tspan font-family="Leipzig"([^>]*)>([\uECA3\uECA5\uECA7]+)<\/tspan>/g,
      (_, rest, notes) => `<tspan${rest}>${notes.replace(/./gu, (c) => TEXT_NOTES[c])}</tspan>`);
}

const MEASURE_END = '</measure>';
// The measures of a warm-up: two systems or more at most widths.
const WARM_UP_MEASURES = 8;

// The first `count` measures of a score of one part, as a score of their
// own; null when the score has no more measures than that, or more parts.
function leadOf(xml, count) {
  if (xml.indexOf('</part>') !== xml.lastIndexOf('</part>')) return null;
  let end = 0;
  for (let i = 0; i < count; i++) {
    end = xml.indexOf(MEASURE_END, end);
    if (end < 0) return null;
    end += MEASURE_END.length;
  }
  if (xml.indexOf(MEASURE_END, end) < 0) return null;
  return `${xml.slice(0, end)}\n  </part>\n</score-partwise>\n`;
}

// Runs the engraver's code once, on the first measures of xml laid out at
// width and their first page drawn: JavaScriptCore runs wasm code slowly
// the first times it runs, and a first layout of a song in WebKit takes
// some three times as long as the next, most of it whatever the score's
// length.
function warmUp(tk, xml, width) {
  tk.setOptions(options(width));
  if (tk.loadData(leadOf(xml, WARM_UP_MEASURES) ?? xml)) tk.renderToSVG(1);
}

// How many measures are engraved ahead for a width in CSS pixels: enough
// for two systems at least (a system of the song at 1280 px holds some
// three measures).
function leadMeasures(width) {
  return Math.max(4, Math.ceil(width / 160));
}

// Posts page 1 of score xml before the whole is laid out, from its first
// measures engraved alone: the engraver breaks systems measure by measure,
// so the first of two systems or more is the whole score's first. A first
// layout of a whole song in WebKit takes over a second, even warmed up
// once; its first measures a fraction of that. Returns whether page 1 was
// posted.
function postLead(tk, id, xml, width) {
  const lead = leadOf(xml, leadMeasures(width));
  if (lead === null || !tk.loadData(lead) || tk.getPageCount() < 2) return false;
  self.postMessage({ id, page: 1, pages: 0, summary: g_summary, svg: forThePage(tk.renderToSVG(1), 1) });
  return true;
}

let g_summary = '';    // summaryOf the score loaded last
let g_loaded = false;  // the engraver holds the score loaded last (not a warm-up's)

self.onmessage = async ({ data: { id, xml, width, warmUp: warmUpXml } }) => {
  if (warmUpXml !== undefined) {
    // A warm-up that fails costs nothing but its time.
    await ready.then((tk) => warmUp(tk, warmUpXml, width)).catch(() => {});
    self.postMessage({ warmed: true });
    return;
  }
  try {
    const tk = await ready;
    tk.setOptions(options(width));
    let first = 1;
    if (xml !== undefined) {
      g_loaded = false;
      g_summary = summaryOf(xml);
      if (postLead(tk, id, xml, width)) first = 2;
      g_loaded = tk.loadData(xml);
    } else if (g_loaded) {
      tk.redoLayout();
    }
    if (!g_loaded) throw new Error('the score cannot be read');
    const pages = tk.getPageCount();
    for (let page = first; page <= pages; page++) {
      self.postMessage({ id, page, pages, summary: g_summary, svg: forThePage(tk.renderToSVG(page), page) });
    }
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};
