// The source of the next song: either the text area's text, which counts
// as a UTF-8 file without a byte order mark, or the bytes of an opened file
// exactly as saved, or those of a link opened. Kept in localStorage between
// visits; a link's only once the user makes a song from it or edits it.
const STORAGE_KEY = 'randomsong.source';
const encoder = new TextEncoder();

// The source in use: { kind: 'text' }, { kind: 'file', name, size, bytes }
// or { kind: 'link', size, bytes, kept }: bytes holds at most the engine's
// sourceBytesNeeded of the file's size bytes, all it reads; a larger file it
// refuses by its size. kept: whether a link's bytes are saved yet.
let g_source = { kind: 'text' };

// The bytes to hand the engine and the size of the file they stand for.
export function sourceBytes(textArea) {
  if (g_source.kind !== 'text') return { bytes: g_source.bytes, size: g_source.size };
  const bytes = encoder.encode(textArea.value);
  return { bytes, size: bytes.length };
}

// The opened file's name and size, or null while the text is the source.
export function sourceFile() {
  return g_source.kind === 'file' ? { name: g_source.name, size: g_source.size } : null;
}

// Whether the source is a link's, and how many bytes it has; null for none.
export function sourceLink() {
  return g_source.kind === 'link' ? { size: g_source.size } : null;
}

// Makes a link's bytes the source, without saving them over the user's
// own; resolves to the text to show for them.
export function useLink(bytes) {
  g_source = { kind: 'link', size: bytes.length, bytes, kept: false };
  return textOf(bytes);
}

// Saves a link's source, once the user makes a song from it.
export function keepLink() {
  if (g_source.kind !== 'link' || g_source.kept) return;
  g_source.kept = true;
  save({ kind: 'link', bytes: toBase64(g_source.bytes) });
}

export function useText(text) {
  g_source = { kind: 'text' };
  save({ kind: 'text', text });
}

// Reads the head of file, at most bytesNeeded (the engine's
// sourceBytesNeeded), and makes it the source; resolves to the text to show
// for it.
export async function useFile(file, bytesNeeded) {
  const bytes = new Uint8Array(await file.slice(0, bytesNeeded).arrayBuffer());
  g_source = { kind: 'file', name: file.name, size: file.size, bytes };
  save({ kind: 'file', name: file.name, size: file.size, bytes: toBase64(bytes) });
  return textOf(bytes);
}

// The source kept from an earlier visit, with its text to show; null on a
// first visit or when storage is unavailable or holds something else.
export function restore() {
  let kept = null;
  try {
    kept = JSON.parse(localStorage.getItem(STORAGE_KEY));
  } catch {
    return null;
  }
  if (kept?.kind === 'text' && typeof kept.text === 'string') {
    g_source = { kind: 'text' };
    return kept.text;
  }
  if (kept?.kind === 'link' && typeof kept.bytes === 'string') {
    const bytes = fromBase64(kept.bytes);
    g_source = { kind: 'link', size: bytes.length, bytes, kept: true };
    return textOf(bytes);
  }
  if (kept?.kind === 'file' && typeof kept.bytes === 'string' && Number.isFinite(kept.size)) {
    const bytes = fromBase64(kept.bytes);
    g_source = { kind: 'file', name: String(kept.name), size: kept.size, bytes };
    return textOf(bytes);
  }
  return null;
}

function save(record) {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(record));
  } catch {
    // Storage full or switched off: the source lasts for this visit only.
  }
}

// The text a file's bytes show, for reading only: what the engine takes is
// the bytes. A byte order mark names the encoding; without one, valid UTF-8
// is taken as UTF-8 and anything else as CP932.
function textOf(bytes) {
  const marks = [
    [[0xef, 0xbb, 0xbf], 'utf-8'],
    [[0xff, 0xfe], 'utf-16le'],
    [[0xfe, 0xff], 'utf-16be'],
  ];
  for (const [mark, encoding] of marks) {
    if (mark.every((b, i) => bytes[i] === b)) {
      return new TextDecoder(encoding).decode(bytes.subarray(mark.length));
    }
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('shift_jis').decode(bytes);
  }
}

function toBase64(bytes) {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}
