// The singer's worker: loads sing.wasm and the voice, then sings each song
// it is given utterance by utterance, posting each one as soon as it is
// sung, so that the page can play the first while the rest are sung. A new song
// stops the one before it between two utterances.
//
// Messages in:  {type: 'load', voiceUrl}
//               {type: 'song', id, songFile, key, octave}
// Messages out: {type: 'progress', received} as the voice's bytes arrive
//               {type: 'loaded'} or {type: 'failed', id, message}
//               {type: 'song', id, song} (beginSong's answer)
//               {type: 'utterance', id, utterance} for each utterance in order
import { loadVoiceEngine } from './voice-engine.js';
import { countedResponse } from './progress.js';

let g_engine = null;  // the singer once loaded, for the songs
let g_voice = null;   // the voice file's bytes, for a singer loaded again
let g_renewal = null; // the promise of the singer loaded again, while it loads
let g_songId = null;  // the song being sung; another one stops it

async function load(voiceUrl) {
  const fetched = await fetch(voiceUrl);
  if (!fetched.ok) throw new Error(`the voice could not be fetched (HTTP ${fetched.status})`);
  const response = countedResponse(fetched, (received) => postMessage({ type: 'progress', received }));
  g_voice = new Uint8Array(await response.arrayBuffer());
  g_engine = await loadVoiceEngine(g_voice);
  postMessage({ type: 'loaded' });
}

// The singer for a new song: the one loaded, or, once a call has stopped it
// (the memory could not grow, say), a new one with the same voice; the song
// it stopped in is not sung.
async function renewedEngine() {
  if (!g_engine.stopped()) return g_engine;
  g_renewal ??= loadVoiceEngine(g_voice).finally(() => { g_renewal = null; });
  g_engine = await g_renewal;
  return g_engine;
}

// Lets a message that came in while an utterance was sung be handled.
const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

async function sing({ id, songFile, key, octave }) {
  g_songId = id;
  const engine = await renewedEngine();
  if (g_songId !== id) return;
  const song = engine.beginSong(songFile, key, octave ?? engine.defaultOctave);
  postMessage({ type: 'song', id, song });
  for (let i = 0; i < song.utterances.length; i += 1) {
    await nextTurn();
    if (g_songId !== id) return;
    const utterance = engine.singUtterance(i);
    postMessage({ type: 'utterance', id, utterance }, [utterance.samples.buffer, utterance.bytes.buffer]);
  }
}

self.onmessage = ({ data }) => {
  const work = data.type === 'load' ? load(data.voiceUrl) : sing(data);
  work.catch((error) => postMessage({ type: 'failed', id: data.id, message: error.message }));
};
