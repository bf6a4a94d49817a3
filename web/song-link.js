// The song's address: its fragment holds what makes the song again, the
// seed, the key and the source's bytes (left out for the bundled example),
// "#seed=1000&key=3&source=…" with the bytes in base64url, so that a link
// opened anywhere makes the same song. The last song made is kept in the
// browser as the same fragment.
const SONG_KEY = 'randomsong.song';
const SEED_LIMIT = 2 ** 32;
const AGAIN = 'リンクをもう一度コピーし直すか、このページの元の文から歌を作ってください。';

// The fragment of a song: seed (0 to 2^32 - 1), key (an index), bytes
// (the source, or null for the bundled example).
export function songFragment({ seed, key, bytes }) {
  const fields = new URLSearchParams({ seed: String(seed), key: String(key) });
  if (bytes) fields.set('source', toBase64Url(bytes));
  return `#${fields}`;
}

// The song a fragment names: { seed, key, bytes (null for the example) };
// { error } saying in Japanese why it names none that can be made; null
// for a fragment that names no song at all. keyCount and bytesLimit are
// the engine's.
export function readFragment(fragment, keyCount, bytesLimit) {
  const fields = new URLSearchParams(fragment.replace(/^#/, ''));
  if (!fields.has('seed') && !fields.has('key') && !fields.has('source')) return null;
  const seed = fields.get('seed') ?? '';
  if (!/^[0-9]{1,10}$/.test(seed) || Number(seed) >= SEED_LIMIT) {
    return { error: `リンクのシードが 0 から ${SEED_LIMIT - 1} までの整数ではありません。${AGAIN}` };
  }
  const key = fields.get('key') ?? '';
  if (!/^[0-9]{1,2}$/.test(key) || Number(key) >= keyCount) {
    return { error: `リンクの調が 0 から ${keyCount - 1} までの番号ではありません。${AGAIN}` };
  }
  const source = fields.get('source');
  const bytes = source === null ? null : fromBase64Url(source);
  if (source !== null && (bytes === null || bytes.length === 0)) {
    return { error: `リンクの元の文が読めません。リンクが途中で切れているのかもしれません。${AGAIN}` };
  }
  if (bytes && bytes.length > bytesLimit) {
    return { error: `リンクの元の文が ${bytesLimit} バイトを超えています。${AGAIN}` };
  }
  return { seed: Number(seed), key: Number(key), bytes };
}

// Keeps fragment as the last song made; storage full or off keeps none.
export function keepSong(fragment) {
  try {
    localStorage.setItem(SONG_KEY, fragment);
  } catch {
    // The song lasts for this visit, in the address.
  }
}

// The fragment of the last song made, or null.
export function keptSong() {
  try {
    return localStorage.getItem(SONG_KEY);
  } catch {
    return null;
  }
}

// Shares url through the system's share sheet where the browser has one,
// else copies it; says how it went through tell(title, text, detail), a
// copy through done(text).
export async function shareLink(url, { tell, done }) {
  try {
    if (typeof navigator.share === 'function') {
      await navigator.share({ title: document.title, url });
      return;
    }
    await navigator.clipboard.writeText(url);
    done('リンクをコピーしました。開くと同じ歌が作られます。');
  } catch (error) {
    // The user closed the share sheet.
    if (error?.name === 'AbortError') return;
    tell('リンクをコピーできませんでした', 'アドレス欄のアドレスをそのままコピーして送ってください。同じ歌が開きます。',
         String(error?.message ?? error));
  }
}

function toBase64Url(bytes) {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// The bytes of base64url text (padding optional), or null when it is none.
function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  try {
    return Uint8Array.from(atob(text.replaceAll('-', '+').replaceAll('_', '/')), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}
