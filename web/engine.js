// The bridge to the engine: the same C++ as the desktop programs, compiled
// to engine.wasm. Every text and byte it hands out comes from the engine.
import createEngineModule from './engine-glue.js';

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

const decoder = new TextDecoder();

// Loads the engine; options go to the module factory as they are (node
// passes wasmBinary, say). The wasm is fetched beside this module.
export async function loadEngine(options = {}) {
  const module = await createEngineModule({
    locateFile: (path) => new URL(path.endsWith('.wasm') ? 'engine.wasm' : path,
                                  import.meta.url).href,
    // The engine's message boxes go to standard error: what they say reaches
    // the page through the result instead.
    print: () => {},
    printErr: () => {},
    ...options,
  });
  return makeEngine(module);
}

function makeEngine(m) {
  const text = (pointer) => {
    let end = pointer;
    while (m.HEAPU8[end] !== 0) end += 1;
    return decoder.decode(m.HEAPU8.subarray(pointer, end));
  };
  const output = (which) => {
    const start = m._rs_output_data(which);
    return m.HEAPU8.slice(start, start + m._rs_output_size(which));
  };
  const keyCount = m._rs_key_count();
  // The most of a source's bytes the engine reads: a source saved larger is
  // refused by its saved size alone.
  const sourceBytesNeeded = m._rs_source_bytes_needed();
  // The notes of the last song made or read, as the player and the
  // follow-along take them: onset and length in seconds, MIDI note number
  // and syllable.
  const notes = () => Array.from({ length: m._rs_note_count() }, (_, i) => ({
    onset: m._rs_note_onset(i),
    length: m._rs_note_length(i),
    pitch: m._rs_note_pitch(i),
    syllable: text(m._rs_note_syllable(i)),
  }));
  // Samples a second of the singer's voice, for the page's audio context.
  const voiceSampleRate = m._rs_voice_sample_rate();
  const checkKey = (key) => {
    if (!Number.isInteger(key) || key < 0 || key >= keyCount) {
      throw new RangeError(`no key ${key}`);
    }
  };
  const checkTick = (tick) => {
    if (!Number.isInteger(tick) || tick < 0 || tick > 0xFFFFFFFF) {
      throw new RangeError(`no tick count ${tick}: 0 to 4294967295`);
    }
  };
  return {
    keyCount,
    sourceBytesNeeded,
    voiceSampleRate,
    // The page's words for a source saved as size bytes, refused by its size
    // alone (over sourceBytesNeeded); '' for a size the engine takes.
    sizeRefusal(size) {
      return text(m._rs_size_refusal(size, JAPANESE));
    },
    keyName(key) {
      checkKey(key);
      return text(m._rs_key_name(key));
    },
    scaleText(key) {
      checkKey(key);
      return text(m._rs_scale_text(key));
    },
    // The same notes by name, as the score spells them: "A3 C4 D4 … ".
    scaleNames(key) {
      checkKey(key);
      return text(m._rs_scale_names(key));
    },
    generate(bytes, tick, key, savedSize = bytes.length) {
      checkKey(key);
      checkTick(tick);
      const handed = bytes.subarray(0, sourceBytesNeeded);
      // Null when there is no memory for the source, which the generation
      // then reports as the desktop does.
      const buffer = m._rs_source_buffer(handed.length);
      if (buffer !== 0) m.HEAPU8.set(handed, buffer);
      const outcome = m._rs_generate(tick, key, savedSize);
      return {
        accepted: outcome === OUTCOME_SONG,
        refused: outcome === OUTCOME_REFUSED,
        // The page's words, in Japanese: why the source was refused, and what
        // its conversion left out.
        reason: text(m._rs_reason(JAPANESE)),
        leftOut: text(m._rs_left_out(JAPANESE)),
        // The same in songgen's English.
        englishReason: text(m._rs_reason(ENGLISH)),
        englishLeftOut: text(m._rs_left_out(ENGLISH)),
        resultText: text(m._rs_result_text()),
        lyrics: output(OUTPUT_LYRICS),
        midi: output(OUTPUT_MIDI),
        musicxml: output(OUTPUT_MUSICXML),
        ust: output(OUTPUT_UST),
        notes: notes(),
      };
    },
    // The notes of a song file (random.mid's bytes) as generate gives them;
    // throws when the bytes are not a song file of this program's.
    readSong(bytes) {
      m.HEAPU8.set(bytes, m._rs_song_buffer(bytes.length));
      if (m._rs_read_song() < 0) throw new Error('not a song file of this program');
      return notes();
    },
  };
}
