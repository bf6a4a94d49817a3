// The page's controls around the engine: the key, the seed, 生成, the
// result with its downloads, the refusal message and the source.
import { loadEngine } from './engine.js';
import { keepLink, restore, sourceBytes, sourceFile, sourceLink, useFile, useLink, useText } from './source.js';
import { keepSong, keptSong, readFragment, shareLink, songFragment } from './song-link.js';
import { startOfflineSupport } from './sw-bridge.js';
import { attachListening, loadListening } from './listen.js';
import * as voice from './voice-play.js';
import { prepareAudio } from './audio.js';
import { offerDownload } from './download-link.js';
import { detailElement, detailOf } from './failure.js';
import { attachAnnouncer } from './announce.js';
import { afterPaint } from './tasks.js';

const SEED_LIMIT = 2 ** 32;
// The dialog's caption for a source it cannot use.
const REFUSAL_TITLE = 'source.txt読み込み失敗';
const LEFT_OUT_TITLE = '変換で省いた文字';
const LINK_TITLE = 'リンクが使えません';

const $ = (id) => document.getElementById(id);

const g_ui = {
  keyDown: $('key-down'), keyUp: $('key-up'), keyName: $('key-name'), scale: $('scale'), scaleNames: $('scale-names'),
  seed: $('seed'), generate: $('generate'), result: $('result'), downloads: $('downloads'),
  message: $('message'), messageTitle: $('message-title'), messageText: $('message-text'),
  source: $('source'), sourceOrigin: $('source-origin'), openFile: $('open-file'),
  resultPanel: $('result-panel'), score: $('score'), share: $('share'), shareStatus: $('share-status'),
};
let g_engine = null;      // the loaded engine, or null until it is
let g_engineLoad = null;  // the engine's load, under way from the start
let g_key = 0;            // the key index, 0 (Ｃ) to keyCount - 1
let g_seedTyped = false;  // the seed field holds a seed typed since the last press
let g_example = null;     // the bundled example's bytes (CP932), once fetched; empty when it could not be
let g_exampleUtf8 = null; // the same as the text area shows it, in UTF-8
let g_fragment = '';      // the address's fragment of the song shown, '' before the first
let g_offers = 0;         // the songs whose files offerFiles was given; only the last one's are offered

// The key's name is the one live region of the row: a step is announced
// as the key, once; the scale beside it is read when visited.
function showKey() {
  g_ui.keyName.textContent = g_engine.keyName(g_key);
  g_ui.scale.textContent = g_engine.scaleText(g_key);
  g_ui.scaleNames.textContent = g_engine.scaleNames(g_key);
}

function stepKey(step) {
  g_key = (g_key + step + g_engine.keyCount) % g_engine.keyCount;
  showKey();
}

// The seed for a press: the typed one, or the clock's milliseconds cut to
// 32 bits as the desktop's tick count is. Null for a typed seed that is no
// 32-bit number.
function nextSeed() {
  if (!g_seedTyped) return Date.now() % SEED_LIMIT;
  const text = g_ui.seed.value.trim();
  if (!/^[0-9]{1,10}$/.test(text) || Number(text) >= SEED_LIMIT) return null;
  return Number(text);
}

// Ties the message to the seed field, while it says why the seed typed is
// refused.
function tieSeedError(tied) {
  if (tied) g_ui.seed.setAttribute('aria-invalid', 'true');
  else g_ui.seed.removeAttribute('aria-invalid');
  g_ui.seed.setAttribute('aria-describedby', tied ? 'message-text seed-hint' : 'seed-hint');
}

// A message with no title is shown without one, as a box without caption;
// detail, technical, goes under it, closed, and to the console.
function showMessage(title, text, detail = '') {
  tieSeedError(false);
  g_ui.messageTitle.textContent = title;
  g_ui.messageTitle.hidden = title === '';
  g_ui.messageText.textContent = text;
  g_ui.message.querySelector('.failure-detail')?.remove();
  const details = detailElement(detail);
  if (details) {
    console.warn(`${title} ${detail}`);
    g_ui.message.append(details);
  }
  g_ui.message.hidden = false;
}

function hideMessage() {
  g_ui.message.hidden = true;
  g_ui.message.querySelector('.failure-detail')?.remove();
  g_ui.messageTitle.textContent = '';
  g_ui.messageText.textContent = '';
}

function setDownload(id, bytes, type) {
  offerDownload($(id), bytes && [bytes], type);
}

// The download links' files, offered once the lyrics are on screen: each
// Blob is a trip to the browser's store of them, no part of a press's
// answer. Meanwhile the links have none, and the menu is data-pending.
function offerFiles(song) {
  const links = ['download-lyrics', 'download-song', 'download-score', 'download-ust'];
  for (const id of links) $(id).removeAttribute('href');
  g_ui.downloads.dataset.pending = 'true';
  const offer = ++g_offers;
  afterPaint().then(() => {
    if (offer !== g_offers) return;
    setDownload(links[0], song.lyrics, 'text/plain;charset=shift_jis');
    setDownload(links[1], song.midi, 'audio/midi');
    setDownload(links[2], song.musicxml, 'application/vnd.recordare.musicxml+xml');
    setDownload(links[3], song.ust, 'application/octet-stream');
    delete g_ui.downloads.dataset.pending;
  });
}

// The lyrics, song.resultText, are shown in the result by listen.js, with
// their syllables marked for the follow-along.
function showSong(song) {
  offerFiles(song);
  g_ui.downloads.hidden = false;
  g_ui.share.hidden = false;
  g_ui.shareStatus.textContent = '';
  // What playback and the score need, without a second look into the engine.
  document.dispatchEvent(new CustomEvent('randomsong:song', {
    detail: { ...song, key: g_key },
  }));
}

// The CSS pixels of the score that count as its top being in view.
const SCORE_PEEK = 48;

// Scrolls the song's lyrics, 再生 and the top of its score into view when
// they are not, leaving the focus where it is (on 生成, say).
function revealSong() {
  const top = g_ui.resultPanel.getBoundingClientRect().top;
  const scoreTop = g_ui.score.getBoundingClientRect().top;
  if (top >= 0 && scoreTop + SCORE_PEEK <= window.innerHeight) return;
  g_ui.resultPanel.scrollIntoView({ block: 'start' });
}

function onGenerate() {
  const seed = nextSeed();
  if (seed === null) {
    showMessage('シードが使えません', 'シードは 0 から 4294967295 までの整数です。');
    tieSeedError(true);
    return;
  }
  // A link's source becomes the user's own once a song is made from it.
  keepLink();
  const { bytes, size } = sourceBytes(g_ui.source);
  // Scrolled in the frame that shows the lyrics, whose layout it reads:
  // the press itself lays nothing out.
  if (makeSong(bytes, size, seed)) requestAnimationFrame(revealSong);
}

// Makes and shows the song of bytes (a source saved as size bytes), seed
// and the current key, and puts it in the address and the browser's
// keeping once the lyrics are on screen; else says why not. Returns
// whether the song was made.
function makeSong(bytes, size, seed) {
  const song = g_engine.generate(bytes, seed, g_key, size);
  g_ui.seed.value = String(seed);
  tieSeedError(false);
  g_seedTyped = false;
  if (!song.accepted) {
    // The earlier song stays, as the dialog keeps its result. A press that
    // failed for want of memory or of an output shows the "death" box, as
    // the desktop's, which has no caption.
    showMessage(song.refused ? REFUSAL_TITLE : '', song.reason);
    return false;
  }
  showSong(song);
  if (song.leftOut) showMessage(LEFT_OUT_TITLE, song.leftOut);
  else hideMessage();
  const fragment = songFragment({ seed, key: g_key, bytes: isExample(bytes) ? null : bytes });
  g_fragment = fragment;
  // A later song's fragment takes the place of this one's.
  afterPaint().then(() => {
    if (g_fragment !== fragment) return;
    history.replaceState(history.state, '', fragment);
    keepSong(fragment);
  });
  return true;
}

// Whether bytes are the bundled example's, as saved or as the text area
// shows it (UTF-8): the two give the same song.
function isExample(bytes) {
  const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  return g_example.length > 0 && (same(bytes, g_example) || same(bytes, g_exampleUtf8));
}

// Makes the song that fragment names. own: the page's own kept song, made
// from its bytes without showing them in place of the user's text; a link's
// source is shown, but kept only once the user edits it or makes a song.
function openSong(fragment, own) {
  const link = readFragment(fragment, g_engine.keyCount, g_engine.sourceBytesNeeded);
  if (link === null) return;
  if (link.error) {
    showMessage(LINK_TITLE, link.error);
    return;
  }
  const bytes = link.bytes ?? g_example;
  g_key = link.key;
  showKey();
  if (!own) {
    g_ui.source.value = useLink(bytes);
    showOrigin();
  }
  makeSong(bytes, bytes.length, link.seed);
}

// At the start: the song of the address's link, else the last one made.
function openFirstSong() {
  const kept = keptSong();
  const fragment = location.hash.length > 1 ? location.hash : kept;
  if (fragment) openSong(fragment, fragment === kept);
  window.addEventListener('hashchange', () => openSong(location.hash, location.hash === keptSong()));
}

function showOrigin() {
  const file = sourceFile();
  const link = sourceLink();
  if (file) {
    g_ui.sourceOrigin.textContent =
      `ファイル「${file.name}」（${file.size} バイト）を保存されたとおりに使います。書き換えると、この欄の文を使います。`;
  } else {
    g_ui.sourceOrigin.textContent = link
      ? `リンクの文（${link.size} バイト）を使います。書き換えると、この欄の文を使います。`
      : '';
  }
}

// Makes file the source; a file over the size the engine takes is refused
// at once, the earlier source and song staying.
async function openFile(file) {
  if (!file) return;
  try {
    const engine = await g_engineLoad;
    const refusal = engine.sizeRefusal(file.size);
    if (refusal) {
      showMessage(REFUSAL_TITLE, refusal);
      return;
    }
    g_ui.source.value = await useFile(file, engine.sourceBytesNeeded);
  } catch (error) {
    // A folder dropped, or a file gone or unreadable: the source stays.
    showMessage('ファイルを読めませんでした',
                `「${file.name}」を読めませんでした。ファイルがまだそこにあるか確かめて、もう一度開いてください（フォルダーは開けません）。`,
                detailOf(error));
    return;
  }
  showOrigin();
}

function listenForDrops() {
  const hasFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!hasFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    document.body.classList.remove('dragging');
    if (!hasFiles(event)) return;
    event.preventDefault();
    openFile(event.dataTransfer.files[0]);
  });
}

// The MusicXML bytes of a song of the bundled example, for the engraver to
// lay out once as it loads; null when the example did not come. The engine
// keeps the song as its last one, which no one reads after a press's.
function exampleScore() {
  if (g_example.length === 0) return null;
  const song = g_engine.generate(g_example, 0, 0);
  return song.accepted ? song.musicxml : null;
}

// The bundled example, shown on a first visit and made by a link without a
// source: a CP932 file like every source.txt.
async function fetchExample() {
  const response = await fetch('example-source.txt');
  g_example = response.ok ? new Uint8Array(await response.arrayBuffer()) : new Uint8Array(0);
  // A text area's value has its line breaks as LF.
  g_exampleUtf8 = new TextEncoder().encode(exampleText().replace(/\r\n?/g, '\n'));
}

function exampleText() {
  return new TextDecoder('shift_jis').decode(g_example);
}

async function showSource() {
  const kept = restore();
  await fetchExample();
  g_ui.source.value = kept ?? exampleText();
  showOrigin();
  g_ui.source.addEventListener('input', () => {
    useText(g_ui.source.value);
    showOrigin();
  });
  g_ui.openFile.addEventListener('change', () => {
    openFile(g_ui.openFile.files[0]);
    g_ui.openFile.value = '';
  });
  listenForDrops();
}

function listenToControls() {
  g_ui.keyDown.addEventListener('click', () => stepKey(-1));
  g_ui.keyUp.addEventListener('click', () => stepKey(1));
  g_ui.generate.addEventListener('click', onGenerate);
  g_ui.share.addEventListener('click', () => shareLink(new URL(g_fragment, location.href).href, {
    tell: showMessage,
    done: (text) => { g_ui.shareStatus.textContent = text; },
  }));
  g_ui.seed.addEventListener('input', () => {
    g_seedTyped = g_ui.seed.value.trim() !== '';
    tieSeedError(false);
  });
  g_ui.seed.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') onGenerate();
  });
}

async function start() {
  g_engineLoad = loadEngine();
  const [engine] = await Promise.all([g_engineLoad, showSource()]);
  g_engine = engine;
  showKey();
  listenToControls();
  for (const button of [g_ui.keyDown, g_ui.keyUp, g_ui.generate]) button.disabled = false;
  attachAnnouncer($('announce'));
  const bar = (name) => ({ bar: $(`${name}-progress`), label: $(`${name}-percent`) });
  voice.attachVoice({ choice: $('voice'), note: $('voice-note'), link: $('download-voice'), progress: bar('voice') });
  attachListening({ play: $('play'), print: $('print-score'), score: $('score'), result: g_ui.result,
                    tell: showMessage, voice, progress: bar('score'), warmUp: exampleScore });
  openFirstSong();
  document.documentElement.dataset.ready = 'true';
  performance.mark('randomsong:ready');
  // The player, the engraver and the singer are large: they load once the
  // page can be used, and the worker once they have, to keep what the page
  // fetched.
  Promise.all([loadListening(), voice.loadVoice()]).finally(() => startOfflineSupport($('offline-status')));
  prepareAudio(engine.voiceSampleRate);
}

start().catch((error) => {
  showMessage('ページを読み込めませんでした', 'ページを再読み込みしてください。', detailOf(error));
});
