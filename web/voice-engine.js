// The bridge to the singer: songgen's voice code compiled to sing.wasm. It
// takes the voice file's bytes once, then a song file (random.mid's bytes)
// and sings it one utterance (a run of notes between rests) at a time, in
// order. The WAV's header and each utterance's bytes come from the wasm: joined
// in order (singer.js's joinWav) they are the file songgen --wav writes.
import createSingModule from './sing-glue.js';
import { loadWasmModule, wasmPut, wasmText } from './wasm-module.js';

// The languages of the singer's words (a TextLanguage): songgen's, and the
// page's.
const ENGLISH = 0;

let g_module = null;        // the singer's wasm module, once a voice has loaded into it
let g_utteranceCount = 0;   // of the song begun
let g_nextUtterance = 0;    // the one singUtterance sings next
let g_stopped = null;       // the Error that stopped the module, or null while it sings

// Loads the singer with the voice file's bytes, voice; options go to the
// module factory as they are (node passes wasmBinary, say). The wasm is
// fetched beside this module. Resolves to the singer's calls, its
// defaultOctave and stopped() (true once a call has stopped the module,
// after which only a new load sings); rejects with the singer's reason, in songgen's words, when
// the voice is refused, leaving any singer loaded before as it was.
export async function loadVoiceEngine(voice, options = {}) {
  const module = await loadWasmModule(createSingModule, 'sing.wasm', import.meta.url, options);
  wasmPut(module, module._rs_voice_buffer, voice);
  if (module._rs_load_voice() !== 1) throw new Error(wasmText(module, module._rs_voice_reason(ENGLISH)));
  g_module = module;
  g_utteranceCount = 0;
  g_nextUtterance = 0;
  g_stopped = null;
  return { defaultOctave: g_module._rs_default_octave(), beginSong, singUtterance, stopped: () => g_stopped !== null };
}

// What call() returns from the module. A call that traps or aborts in it
// (a RuntimeError: the engine stops so when it finds no memory) leaves its
// memory halfway through the call: the module is called no more, and
// every call throws that stop until a voice is loaded again.
function inModule(call) {
  if (g_stopped !== null) throw g_stopped;
  try {
    return call();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    g_stopped = new Error(`the singer stopped (${error.message}) and sings again once loaded again`);
    throw g_stopped;
  }
}

// Begins the song of songFile (random.mid's bytes) composed in key: its WAV
// header, its length in samples, its utterances (first note, notes and
// samples of each, in order) and the sample where each note's onset falls.
function beginSong(songFile, key, octave = g_module._rs_default_octave()) {
  return inModule(() => songBegun(songFile, key, octave));
}

function songBegun(songFile, key, octave) {
  wasmPut(g_module, g_module._rs_song_buffer, songFile);
  g_utteranceCount = g_module._rs_begin_song(key, octave);
  g_nextUtterance = 0;
  if (g_utteranceCount < 0) {
    g_utteranceCount = 0;
    throw new Error('the song could not be sung: not a song file of this program');
  }
  const header = g_module._rs_wav_header();
  const utterances = Array.from({ length: g_utteranceCount }, (_, i) => ({
    firstNote: g_module._rs_utterance_first_note(i),
    noteCount: g_module._rs_utterance_note_count(i),
    sampleCount: g_module._rs_utterance_samples(i),
  }));
  const noteCount = utterances.reduce((sum, utterance) => sum + utterance.noteCount, 0);
  return {
    sampleRate: g_module._rs_sample_rate(),
    sampleCount: g_module._rs_song_samples(),
    header: g_module.HEAPU8.slice(header, header + g_module._rs_wav_header_size()),
    utterances,
    noteOnsets: Array.from({ length: noteCount }, (_, i) => g_module._rs_note_onset_sample(i)),
  };
}

// Sings utterance index, which must be the next one: its samples (16-bit),
// the same as the WAV's bytes, and the wasm memory's size after it (bytes; a
// wasm memory never shrinks, so that is its peak so far).
function singUtterance(index) {
  return inModule(() => utteranceSung(index));
}

function utteranceSung(index) {
  if (index !== g_nextUtterance || index >= g_utteranceCount) {
    throw new RangeError(`utterance ${index} is not the next to sing (${g_nextUtterance} of ${g_utteranceCount})`);
  }
  g_nextUtterance += 1;
  const count = g_module._rs_utterance_samples(index);
  if (g_module._rs_sing_utterance() !== index) throw new Error(`utterance ${index} could not be sung`);
  const samples = g_module._rs_samples() >> 1;
  const pcm = g_module._rs_pcm();
  return {
    index,
    samples: g_module.HEAP16.slice(samples, samples + count),
    bytes: g_module.HEAPU8.slice(pcm, pcm + 2 * count),
    memoryBytes: g_module.HEAPU8.length,
  };
}
