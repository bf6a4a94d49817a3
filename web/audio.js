// The page's one audio context, which the voice and the tone both play on.
// The first context a page makes is a long task on a slow phone: making it
// in 再生's press would hold up the answer, so it is made ahead, when the
// page is idle. It stays suspended until a press resumes it.
import { whenLongIdle } from './tasks.js';

let g_context = null;     // the context, once made
let g_sampleRate = null;  // the rate it is made at: the voice's, from prepareAudio

// The context, made now if it has not been yet.
export function audioContext() {
  g_context ??= new AudioContext({ latencyHint: 'interactive', sampleRate: g_sampleRate ?? undefined });
  return g_context;
}

// Makes the context at sampleRate (the voice's: its samples then play as
// they are) in the page's next long idle period. A browser that cannot make
// one says so when 再生 asks for it.
export function prepareAudio(sampleRate) {
  g_sampleRate = sampleRate;
  return whenLongIdle().then(() => {
    try {
      audioContext();
    } catch {
      // 再生 tries again and says why.
    }
  });
}
