// The bridge to the singer: songgen's voice code compiled to sing.wasm. It
// takes the voice file's bytes once, then a song file (random.mid's bytes)
// and sings it one utterance (a run of notes between rests) at a time, in
// order. The WAV's header and each utterance's bytes come from the wasm: joined
// in order (singer.js's joinWav) they are the file songgen --wav writes.
import createSingModule from './sing-glue.js';

// The languages of the singer's words (a TextLanguage): songgen's, and the
// page's.
const ENGLISH = 0;

const decoder = new TextDecoder();

// Loads the singer with the voice file's bytes, voice; options go to the
// module factory as they are (node passes wasmBinary, say). The wasm is
// fetched beside this module. Rejects with the singer's reason, in
// songgen's words, when the voice is refused.
export async function loadVoiceEngine(voice, options = {}) {
  const module = await createSingModule({
    locateFile: (path) => new URL(path.endsWith('.wasm') ? 'sing.wasm' : path,
                                  import.meta.url).href,
    print: () => {},
    printErr: () => {},
    ...options,
  });
  // A buffer's allocation may grow the memory: HEAPU8 is taken after it.
  const at = module._rs_voice_buffer(voice.length);
  module.HEAPU8.set(voice, at);
  if (module._rs_load_voice() !== 1) throw new Error(text(module, module._rs_voice_reason(ENGLISH)));
  return makeVoiceEngine(module);
}

// The NUL-terminated UTF-8 text at pointer in m's memory.
function text(m, pointer) {
  const end = m.HEAPU8.indexOf(0, pointer);
  return decoder.decode(m.HEAPU8.subarray(pointer, end));
}

function makeVoiceEngine(m) {
  const defaultOctave = m._rs_default_octave();
  const sampleRate = m._rs_sample_rate();
  const headerSize = m._rs_wav_header_size();
  let utteranceCount = 0;  // of the song begun
  let nextUtterance = 0;   // the one singUtterance sings next
  return {
    defaultOctave,
    // Begins the song of songFile (random.mid's bytes) composed in key:
    // its WAV header, its length in samples, its utterances (first note, notes
    // and samples of each, in order) and the sample where each note's
    // onset falls.
    beginSong(songFile, key, octave = defaultOctave) {
      const at = m._rs_song_buffer(songFile.length);
      m.HEAPU8.set(songFile, at);
      utteranceCount = m._rs_begin_song(key, octave);
      nextUtterance = 0;
      if (utteranceCount < 0) {
        utteranceCount = 0;
        throw new Error('the song could not be sung: not a song file of this program');
      }
      const header = m._rs_wav_header();
      const utterances = Array.from({ length: utteranceCount }, (_, i) => ({
        firstNote: m._rs_utterance_first_note(i),
        noteCount: m._rs_utterance_note_count(i),
        sampleCount: m._rs_utterance_samples(i),
      }));
      const noteCount = utterances.reduce((sum, utterance) => sum + utterance.noteCount, 0);
      return {
        sampleRate,
        sampleCount: m._rs_song_samples(),
        header: m.HEAPU8.slice(header, header + headerSize),
        utterances,
        noteOnsets: Array.from({ length: noteCount }, (_, i) => m._rs_note_onset_sample(i)),
      };
    },
    // Sings utterance index, which must be the next one: its samples (16-bit),
    // the same as the WAV's bytes, and the wasm memory's size after it
    // (bytes; a wasm memory never shrinks, so that is its peak so far).
    singUtterance(index) {
      if (index !== nextUtterance || index >= utteranceCount) {
        throw new RangeError(`utterance ${index} is not the next to sing (${nextUtterance} of ${utteranceCount})`);
      }
      nextUtterance += 1;
      const count = m._rs_utterance_samples(index);
      if (m._rs_sing_utterance() !== index) throw new Error(`utterance ${index} could not be sung`);
      const samples = m._rs_samples() >> 1;
      const pcm = m._rs_pcm();
      return {
        index,
        samples: m.HEAP16.slice(samples, samples + count),
        bytes: m.HEAPU8.slice(pcm, pcm + 2 * count),
        memoryBytes: m.HEAPU8.length,
      };
    },
  };
}
