// The page's one audio context, which the voice and the tone both play on.
// The first context a page makes is a long task on a slow phone: making it
// in 再生's press would hold up the answer, so it is made ahead, when the
// page is idle. It stays suspended until a press resumes it.
import { whenLongIdle } from './tasks.js';

const SAMPLE_RATE = 48000;

let g_context = null;  // the context, once made

// The context, made now if it has not been yet.
export function audioContext() {
  g_context ??= new AudioContext({ latencyHint: 'interactive', sampleRate: SAMPLE_RATE });
  return g_context;
}

// Makes the context in the page's next long idle period. A browser that
// cannot make one says so when 再生 asks for it.
export function prepareAudio() {
  return whenLongIdle().then(() => {
    try {
      audioContext();
    } catch {
      // 再生 tries again and says why.
    }
  });
}
