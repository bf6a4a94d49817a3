// The page's controls around the engine: the key, the seed, 生成, the
// result with its downloads, the refusal message and the source.
import { loadEngine } from './engine.js';
import { restore, sourceBytes, sourceFile, useFile, useText } from './source.js';
import { startOfflineSupport } from './sw-bridge.js';
import { attachListening, loadListening } from './listen.js';
import * as voice from './voice-play.js';
import { prepareAudio } from './audio.js';

const SEED_LIMIT = 2 ** 32;
// The dialog's caption for a source it cannot use.
const REFUSAL_TITLE = 'source.txt読み込み失敗';
const LEFT_OUT_TITLE = '変換で省いた文字';

const $ = (id) => document.getElementById(id);

const g_ui = {
  keyDown: $('key-down'), keyUp: $('key-up'), keyName: $('key-name'), scale: $('scale'),
  seed: $('seed'), generate: $('generate'), result: $('result'), downloads: $('downloads'),
  message: $('message'), messageTitle: $('message-title'), messageText: $('message-text'),
  source: $('source'), sourceOrigin: $('source-origin'), openFile: $('open-file'),
};
let g_engine = null;      // the loaded engine, or null until it is
let g_engineLoad = null;  // the engine's load, under way from the start
let g_key = 0;            // the key index, 0 (Ｃ) to keyCount - 1
let g_seedTyped = false;  // the seed field holds a seed typed since the last press
const g_urls = {};        // the download links' object URLs, by link id

function showKey() {
  g_ui.keyName.textContent = g_engine.keyName(g_key);
  g_ui.scale.textContent = g_engine.scaleText(g_key);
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

// A message with no title is shown without one, as a box without caption.
function showMessage(title, text) {
  tieSeedError(false);
  g_ui.messageTitle.textContent = title;
  g_ui.messageTitle.hidden = title === '';
  g_ui.messageText.textContent = text;
  g_ui.message.hidden = false;
}

function hideMessage() {
  g_ui.message.hidden = true;
  g_ui.messageTitle.textContent = '';
  g_ui.messageText.textContent = '';
}

function setDownload(id, bytes, type) {
  const link = $(id);
  if (g_urls[id]) URL.revokeObjectURL(g_urls[id]);
  g_urls[id] = bytes ? URL.createObjectURL(new Blob([bytes], { type })) : null;
  link.parentElement.hidden = !bytes;
  if (bytes) link.href = g_urls[id];
  else link.removeAttribute('href');
}

// The lyrics, song.resultText, are shown in the result by listen.js, with
// their syllables marked for the follow-along.
function showSong(song) {
  setDownload('download-lyrics', song.lyrics, 'text/plain;charset=shift_jis');
  setDownload('download-song', song.midi, 'audio/midi');
  setDownload('download-score', song.musicxml, 'application/vnd.recordare.musicxml+xml');
  setDownload('download-ust', song.ust, 'application/octet-stream');
  g_ui.downloads.hidden = false;
  // What playback and the score need, without a second look into the engine.
  document.dispatchEvent(new CustomEvent('randomsong:song', {
    detail: { ...song, key: g_key },
  }));
}

function onGenerate() {
  const seed = nextSeed();
  if (seed === null) {
    showMessage('シードが使えません', 'シードは 0 から 4294967295 までの整数です。');
    tieSeedError(true);
    return;
  }
  const { bytes, size } = sourceBytes(g_ui.source);
  const song = g_engine.generate(bytes, seed, g_key, size);
  g_ui.seed.value = String(seed);
  tieSeedError(false);
  g_seedTyped = false;
  if (!song.accepted) {
    // The earlier song stays, as the dialog keeps its result. A press that
    // failed for want of memory or of an output shows the "death" box, as
    // the desktop's, which has no caption.
    showMessage(song.refused ? REFUSAL_TITLE : '', song.reason);
    return;
  }
  showSong(song);
  if (song.leftOut) showMessage(LEFT_OUT_TITLE, song.leftOut);
  else hideMessage();
}

function showOrigin() {
  const file = sourceFile();
  g_ui.sourceOrigin.textContent = file
    ? `ファイル「${file.name}」（${file.size} バイト）を保存されたとおりに使います。書き換えると、この欄の文を使います。`
    : '';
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
    showMessage('ファイルを読めませんでした', `${file.name}: ${error?.message ?? error}`);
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

// The bundled example, for a first visit: a CP932 file like every
// source.txt, shown as its text.
async function exampleText() {
  const response = await fetch('example-source.txt');
  return response.ok ? new TextDecoder('shift_jis').decode(await response.arrayBuffer()) : '';
}

async function showSource() {
  const kept = restore();
  g_ui.source.value = kept ?? (await exampleText());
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
  voice.attachVoice({ choice: $('voice'), note: $('voice-note'), link: $('download-voice') });
  attachListening({ play: $('play'), print: $('print-score'), score: $('score'), result: g_ui.result,
                    tell: showMessage, voice });
  document.documentElement.dataset.ready = 'true';
  performance.mark('randomsong:ready');
  // The player, the engraver and the singer are large: they load once the
  // page can be used, and the worker once they have, to keep what the page
  // fetched.
  Promise.all([loadListening(), voice.loadVoice()]).finally(() => startOfflineSupport($('offline-status')));
  prepareAudio(engine.voiceSampleRate);
}

start().catch((error) => {
  showMessage('読み込めませんでした', String(error?.message ?? error));
});
