// The bridge to the engine: the same C++ as the desktop programs, compiled
// to engine.wasm. Every text and byte it hands out comes from the engine.
import createEngineModule from './engine-glue.js';
import { loadWasmModule, wasmPut, wasmText } from './wasm-module.js';

const OUTPUT_LYRICS = 0;
const OUTPUT_MIDI = 1;
const OUTPUT_MUSICXML = 2;
const OUTPUT_UST = 3;

// What the engine's generation returns: a song, or a refused source; else
// the memory ran out or an output could not be written.
const OUTCOME_SONG = 1;
const OUTCOME_REFUSED = 0;

// The languages of the engine's words: songgen's, and the page's.
const ENGLISH = 0;
const JAPANESE = 1;

let g_module = null;  // the engine's wasm module, once loadEngine has made it

// Loads the engine; options go to the module factory as they are (node
// passes wasmBinary, say). The wasm is fetched beside this module. Resolves
// to the engine's calls and its facts: keyCount; sourceBytesNeeded, the most
// of a source's bytes it reads (a source saved larger is refused by its
// saved size alone); voiceSampleRate, samples a second of the singer's
// voice, for the page's audio context.
export async function loadEngine(options = {}) {
  g_module = await loadWasmModule(createEngineModule, 'engine.wasm', import.meta.url, options);
  return {
    keyCount: g_module._rs_key_count(),
    sourceBytesNeeded: g_module._rs_source_bytes_needed(),
    voiceSampleRate: g_module._rs_voice_sample_rate(),
    sizeRefusal, keyName, scaleText, scaleNames, generate, readSong,
  };
}

const text = (pointer) => wasmText(g_module, pointer);

function output(which) {
  const start = g_module._rs_output_data(which);
  return g_module.HEAPU8.slice(start, start + g_module._rs_output_size(which));
}

// The notes of the last song made or read, as the player and the
// follow-along take them: onset and length in seconds, MIDI note number and
// syllable.
function notes() {
  return Array.from({ length: g_module._rs_note_count() }, (_, i) => ({
    onset: g_module._rs_note_onset(i),
    length: g_module._rs_note_length(i),
    pitch: g_module._rs_note_pitch(i),
    syllable: text(g_module._rs_note_syllable(i)),
  }));
}

function checkKey(key) {
  if (!Number.isInteger(key) || key < 0 || key >= g_module._rs_key_count()) {
    throw new RangeError(`no key ${key}`);
  }
}

function checkTick(tick) {
  if (!Number.isInteger(tick) || tick < 0 || tick > 0xFFFFFFFF) {
    throw new RangeError(`no tick count ${tick}: 0 to 4294967295`);
  }
}

// The page's words for a source saved as size bytes, refused by its size
// alone (over sourceBytesNeeded); '' for a size the engine takes.
function sizeRefusal(size) {
  return text(g_module._rs_size_refusal(size, JAPANESE));
}

function keyName(key) {
  checkKey(key);
  return text(g_module._rs_key_name(key));
}

function scaleText(key) {
  checkKey(key);
  return text(g_module._rs_scale_text(key));
}

// The same notes by name, as the score spells them: "A3 C4 D4 … ".
function scaleNames(key) {
  checkKey(key);
  return text(g_module._rs_scale_names(key));
}

// The song of a source's bytes (a file saved as savedSize bytes), seeded
// with tick in key, or why there is none, as the desktop's press would give.
function generate(bytes, tick, key, savedSize = bytes.length) {
  checkKey(key);
  checkTick(tick);
  const handed = bytes.subarray(0, g_module._rs_source_bytes_needed());
  // Null when there is no memory for the source, which the generation then
  // reports as the desktop does.
  wasmPut(g_module, g_module._rs_source_buffer, handed);
  return generated(g_module._rs_generate(tick, key, savedSize));
}

// What generate returns for the engine's outcome.
function generated(outcome) {
  return {
    accepted: outcome === OUTCOME_SONG,
    refused: outcome === OUTCOME_REFUSED,
    // The page's words, in Japanese: why the source was refused, and what
    // its conversion left out.
    reason: text(g_module._rs_reason(JAPANESE)),
    leftOut: text(g_module._rs_left_out(JAPANESE)),
    // The same in songgen's English.
    englishReason: text(g_module._rs_reason(ENGLISH)),
    englishLeftOut: text(g_module._rs_left_out(ENGLISH)),
    resultText: text(g_module._rs_result_text()),
    lyrics: output(OUTPUT_LYRICS),
    midi: output(OUTPUT_MIDI),
    musicxml: output(OUTPUT_MUSICXML),
    ust: output(OUTPUT_UST),
    notes: notes(),
  };
}

// The notes of a song file (random.mid's bytes) as generate gives them;
// throws when the bytes are not a song file of this program's.
function readSong(bytes) {
  wasmPut(g_module, g_module._rs_song_buffer, bytes);
  if (g_module._rs_read_song() < 0) throw new Error('not a song file of this program');
  return notes();
}
