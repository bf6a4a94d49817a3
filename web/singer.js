// The page's side of the singer: the worker (singer-worker.js) sings, utterance
// by utterance, the song file the page hands it, and the page waits only for
// the utterance it plays next.
//
//   await loadSinger();                        // the wasm and the voice, once
//   const song = await beginSong(songFile, key); // random.mid's bytes
//   const utterance = await singUtterance(0);    // {index, samples, bytes}
//   const wav = await songWav();               // what songgen --wav writes
let g_worker = null;   // the singer's worker, from the first loadSinger
let g_loaded = null;   // the promise that loadSinger returned
let g_song = null;     // the song begun last: {id, info, utterances, failure}, each a deferred
let g_lastId = 0;      // the id of the song begun last

// Starts the worker and has it load the voice at voiceUrl; resolves once it
// can sing, rejects with the reason when it cannot; onProgress(bytes) as
// the voice's bytes arrive. Calls after the first return the first one's
// promise.
export function loadSinger(voiceUrl = new URL('voice.htsvoice', import.meta.url).href, onProgress = () => {}) {
  if (g_loaded !== null) return g_loaded;
  g_worker = new Worker(new URL('singer-worker.js', import.meta.url), { type: 'module' });
  g_loaded = new Promise((resolve, reject) => {
    g_worker.onmessage = ({ data }) => {
      if (data.type === 'progress') onProgress(data.received);
      else if (data.type === 'loaded') resolve();
      else if (data.type === 'failed' && data.id === undefined) reject(new Error(data.message));
      else takeSongMessage(data);
    };
    g_worker.onerror = (event) => reject(new Error(event.message || 'the singer could not start'));
  });
  g_worker.postMessage({ type: 'load', voiceUrl });
  return g_loaded;
}

// A promise with its settling functions at hand.
function deferred() {
  const d = {};
  d.promise = new Promise((resolve, reject) => Object.assign(d, { resolve, reject }));
  // A failure nobody waits for is no error of the page's.
  d.promise.catch(() => {});
  return d;
}

// The deferred utterance index of song, made when first asked for.
function utteranceOf(song, index) {
  if (!song.utterances.has(index)) {
    const d = deferred();
    if (song.failure !== null) d.reject(song.failure);
    song.utterances.set(index, d);
  }
  return song.utterances.get(index);
}

// A message of the worker about a song: only the last song's are kept.
function takeSongMessage(data) {
  const song = g_song;
  if (song === null || data.id !== song.id) return;
  if (data.type === 'song') song.info.resolve(data.song);
  if (data.type === 'utterance') utteranceOf(song, data.utterance.index).resolve(data.utterance);
  if (data.type === 'failed') failSong(song, new Error(data.message));
}

// Rejects what song has yet to give, and what is asked of it later.
function failSong(song, error) {
  song.failure = error;
  song.info.reject(error);
  for (const d of song.utterances.values()) d.reject(error);
}

// Has the worker sing songFile (random.mid's bytes) composed in key, octave
// octaves from the written pitch (the voice's default when left out), in
// place of any song before (whose promises yet to settle then reject).
// Resolves with the song's WAV header, its length in samples and its
// utterances ({firstNote, noteCount, sampleCount}).
export async function beginSong(songFile, key, octave = undefined) {
  await loadSinger();
  g_lastId += 1;
  const song = { id: g_lastId, info: deferred(), utterances: new Map(), failure: null };
  if (g_song !== null) failSong(g_song, new Error('another song was begun'));
  g_song = song;
  g_worker.postMessage({ type: 'song', id: song.id, songFile, key, octave });
  return song.info.promise;
}

// Utterance index of the song begun last, once sung: {index, samples (an
// Int16Array), bytes (the same as the WAV holds them)}.
export async function singUtterance(index) {
  const song = g_song;
  if (song === null) throw new Error('no song begun');
  const info = await song.info.promise;
  if (!Number.isInteger(index) || index < 0 || index >= info.utterances.length) {
    throw new RangeError(`no utterance ${index}`);
  }
  return utteranceOf(song, index).promise;
}

// The WAV of the song begun last in its parts, once every utterance is sung:
// the header, then each utterance's bytes. A Blob takes them as they are,
// with no copy of the whole song on the page's thread.
export async function songWavParts() {
  const song = g_song;
  if (song === null) throw new Error('no song begun');
  const info = await song.info.promise;
  const utterances = await Promise.all(info.utterances.map((_, i) => singUtterance(i)));
  return [info.header, ...utterances.map((utterance) => utterance.bytes)];
}

// The whole WAV of the song begun last, once every utterance is sung.
export async function songWav() {
  const [header, ...utteranceBytes] = await songWavParts();
  return joinWav(header, utteranceBytes);
}

// The WAV of a song from its header and its utterances' bytes, in order.
export function joinWav(header, utteranceBytes) {
  const size = utteranceBytes.reduce((sum, bytes) => sum + bytes.length, header.length);
  const wav = new Uint8Array(size);
  wav.set(header, 0);
  let at = header.length;
  for (const bytes of utteranceBytes) {
    wav.set(bytes, at);
    at += bytes.length;
  }
  return wav;
}
